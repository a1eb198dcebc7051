/*
 * Frames one R7ScreenSetting page in a frameless window with its own title bar and hands the
 * screen calls straight on to that page, which holds the switches and talks to the meeting
 * controller. The dialog itself keeps no screen state. It listens for language changes from the
 * end of its constructor until its destructor.
 */
#include "devices/screens/extrascreensettingdialog.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPushButton>

#include "devices/screens/r7screensetting.h"
#include "shell/cvllanguagemanager.h"
#include "shell/guicommon.h"
#include "widgets/vllabel.h"
#include "widgets/vltitlebar.h"

ExtraScreenSettingDialog::ExtraScreenSettingDialog(QWidget* parent) : MeetingSubUI(parent) {
    setObjectName(QStringLiteral("ExtraScreenSettingDialog"));
    resize(600, 505);
    setWindowTitle(QCoreApplication::translate("ExtraScreenSettingDialog", "Dialog"));
    m_title = new VlTitleBar(this, true);
    m_title->setObjectName(QStringLiteral("extraScreen_setting_title"));
    m_title->setGeometry(1, 1, 598, 40);
    m_page = new R7ScreenSetting(this);
    m_page->setObjectName(QStringLiteral("extraScreen_settingwidget"));
    m_page->setGeometry(1, 40, 598, 410);
    m_ok = new QPushButton(this);
    m_ok->setObjectName(QStringLiteral("setting_okBtn"));
    m_ok->setGeometry(364, 452, 100, 28);
    m_ok->setProperty("type", QStringLiteral("left"));
    m_cancel = new QPushButton(this);
    m_cancel->setObjectName(QStringLiteral("setting_cachelBtn"));
    m_cancel->setGeometry(472, 452, 100, 28);
    m_cancel->setProperty("type", QStringLiteral("right"));

    setAttribute(Qt::WA_AlwaysShowToolTips);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    m_title->excludeSiblingButtons();
    m_title->clearHandlers();
    m_title->setVisibleItems(VlTitleBar::Logo | VlTitleBar::Title | VlTitleBar::Exit);
    // Set after clearHandlers(), so that clearing the title bar's handlers does not take this one
    // with it.
    m_title->setExitHandler([this] { return close(); });
    m_page->initPage();
    // The page keeps the default applyAllAtOnce(), so save() ends in applyPage(), which sends the
    // rows' choices to the controller again.
    connect(m_ok, &QPushButton::clicked, this, [this] {
        m_page->save();
        close();
    });
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        m_page->cancelChanges();
        close();
    });
    m_ok->hide();
    m_cancel->hide();
    GuiCommon::setWidgetQss(this, QStringLiteral("setting.qss"));
    // Sets the first texts directly; it dereferences the title bar and both buttons, so it has to
    // follow their creation.
    onLanguageChanged();
    CVLLanguageManager::getInstance()->addListener(this);
}

// Unregisters first, so the language manager is not left with a pointer to a destroyed dialog.
ExtraScreenSettingDialog::~ExtraScreenSettingDialog() { CVLLanguageManager::getInstance()->removeListener(this); }

bool ExtraScreenSettingDialog::isScreenEnabled(int index) const { return m_page->isScreenEnabled(index); }

void ExtraScreenSettingDialog::clearScreenEnabled(int index) { m_page->clearScreenEnabled(index); }

void ExtraScreenSettingDialog::setScreenEnabled(int index, bool on) { m_page->setScreenEnabled(index, on); }

void ExtraScreenSettingDialog::refresh() { m_page->refresh(); }

// The chooser is created without a parent, so closing this dialog would not take it along.
void ExtraScreenSettingDialog::closeWithChooser() {
    m_page->closeChooser();
    close();
}

void ExtraScreenSettingDialog::onLanguageChanged() {
    CVLLanguageManager* lan = CVLLanguageManager::getInstance();
    if (m_title->titleLabel())
        m_title->titleLabel()->setText(lan->text(QStringLiteral("VL10537"), QStringLiteral("分屏")));
    m_ok->setText(lan->text(QStringLiteral("VL10372"), QStringLiteral("确定")));
    m_cancel->setText(lan->text(QStringLiteral("VL10170"), QStringLiteral("取消")));
}

// Escape is accepted here and never reaches the base class; other keys do.
void ExtraScreenSettingDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        hide();
        event->accept();
        return;
    }
    MeetingSubUI::keyPressEvent(event);
}

/*
 * Presents the offered version and turns the user's choice into signals on singletonReciver.
 * Accepting emits sgl_upgradeBtnClk and leaves it to the receiver to hide the window; declining
 * emits sgl_upgradeCancelBtnClk and closes it, or quits the program when the update is mandatory.
 * m_closeAsCancel keeps a decline from being reported twice: it is set at each show, cleared once
 * a decline is handled and read in closeEvent. Version and notes are taken from the relay in
 * showEvent, so they have to be stored there before the window is shown.
 */
#include "upgrade/upgradepromptwdt.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include "database/cvelmoradb.h"
#include "database/upgradetable.h"
#include "shell/cvllanguagemanager.h"
#include "shell/singletonreciver.h"
#include "upgrade/upgradequit.h"
#include "widgets/vllabel.h"
#include "widgets/vltitlebar.h"

namespace {
QString vlText(const char* key, const char* text) {
    return CVLLanguageManager::getInstance()->text(QString::fromLatin1(key), QString::fromUtf8(text));
}
}  // namespace

upgradePromptWdt::upgradePromptWdt(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("upgradeWdt"));
    // A plain QWidget subclass does not paint a style sheet's background without this attribute.
    setAttribute(Qt::WA_StyledBackground, true);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setFixedSize(500, 300);

    m_titleBar = new VlTitleBar(this);
    m_titleBar->setFixedHeight(40);
    m_titleBar->setVisibleItems(VlTitleBar::Logo | VlTitleBar::Title | VlTitleBar::Exit);
    m_titleBar->clearHandlers();
    m_titleBar->setExitHandler([this] { return onCloseBtnClicked(); });
    m_titleBar->setMoveWidget(this);

    m_version = new QLabel(this);
    m_version->setObjectName(QStringLiteral("curVersionLbl"));
    m_notes = new QTextEdit(this);
    m_notes->setReadOnly(true);
    m_noPrompt = new QCheckBox(this);
    m_noPrompt->setObjectName(QStringLiteral("noPromptBox"));
    m_upgradeBtn = new QPushButton(this);
    m_upgradeBtn->setObjectName(QStringLiteral("upgradeBtn"));
    m_upgradeBtn->setFlat(true);
    m_upgradeBtn->setProperty("type", QStringLiteral("left"));
    m_upgradeBtn->setFixedSize(80, 30);
    m_cancelBtn = new QPushButton(this);
    m_cancelBtn->setObjectName(QStringLiteral("cancelBtn"));
    m_cancelBtn->setFlat(true);
    m_cancelBtn->setProperty("type", QStringLiteral("right"));
    m_cancelBtn->setFixedSize(80, 30);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(10, 10, 10, 10);
    body->addWidget(m_version, 0, Qt::AlignLeft);
    auto* notesRow = new QHBoxLayout;
    notesRow->setContentsMargins(0, 0, 0, 0);
    notesRow->setSpacing(0);
    notesRow->addWidget(m_notes);
    body->addLayout(notesRow);
    body->addWidget(m_noPrompt, 0, Qt::AlignLeft);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 10, 0);
    buttons->setSpacing(6);
    buttons->addStretch();
    buttons->addWidget(m_upgradeBtn);
    buttons->addWidget(m_cancelBtn, 0, Qt::AlignRight);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(1, 1, 1, 10);
    outer->setSpacing(0);
    outer->addWidget(m_titleBar);
    outer->addLayout(body);
    outer->addLayout(buttons);
    m_titleBar->excludeSiblingButtons();

    connect(m_upgradeBtn, &QPushButton::clicked, this,
            [] { emit singletonReciver::getInstance()->sgl_upgradeBtnClk(); });
    connect(m_cancelBtn, &QPushButton::clicked, this, &upgradePromptWdt::onCancelClicked);
    // clicked, unlike toggled, is not emitted by setChecked, so restoring the tick in showEvent
    // writes nothing to the database.
    connect(m_noPrompt, &QCheckBox::clicked, this, &upgradePromptWdt::onNoPromptClicked);
    retranslate();
}

upgradePromptWdt::~upgradePromptWdt() = default;

void upgradePromptWdt::setNoPromptVisible(bool visible) { m_noPrompt->setVisible(visible); }

void upgradePromptWdt::retranslate() {
    setWindowTitle(vlText("VL10041", "Velmora升级"));
    if (m_titleBar->titleLabel() != nullptr) m_titleBar->titleLabel()->setText(windowTitle());
    m_noPrompt->setText(vlText("VL10055", "不再提示升级到此版本"));
    m_cancelBtn->setText(vlText("VL10170", "取消"));
    m_upgradeBtn->setText(vlText("VL10158", "升级"));
}

void upgradePromptWdt::showEvent(QShowEvent* event) {
    // Set anew at each show, because the previous decline or the upgrade flow may have left it
    // cleared.
    m_closeAsCancel = true;
    const UpgradeData data = singletonReciver::getInstance()->upgradeData();
    m_notes->setPlainText(data.explains);
    m_version->setText(vlText("VL10558", "检测到新版本：") + data.versionNum);
    QString lastNoPrompt;
    bool prompt = false;
    bool ticked = false;
    // The database and both reads have to succeed; otherwise the box starts unticked.
    if (CVelmoraDb::getInstance()->open() && UpgradeTable::getInstance()->lastNoPromptVersion(lastNoPrompt) &&
        UpgradeTable::getInstance()->promptUpgrade(prompt)) {
        // A tick belongs to one version: stored for 2.1.0, it does not show when 2.2.0 is offered.
        ticked = prompt && lastNoPrompt == data.versionNum;
    }
    m_noPrompt->setChecked(ticked);
    // The window is not told of language changes, so it fetches its texts again whenever it is
    // shown.
    retranslate();
    QWidget::showEvent(event);
}

void upgradePromptWdt::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // Goes through the button so that Escape takes the same path as Cancel, including the quit
        // for a mandatory update.
        m_cancelBtn->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void upgradePromptWdt::onCancelClicked() {
    if (singletonReciver::getInstance()->mustUpdate()) {
        // Cleared before quitting, so that a close event during the shutdown is not handled as a
        // second decline.
        m_closeAsCancel = false;
        upgradequit::quitApp();
        return;
    }
    // Must precede the signal: UpgradeImpl::onCancel closes this window from within the emit, and
    // closeEvent would otherwise decline again.
    m_closeAsCancel = false;
    emit singletonReciver::getInstance()->sgl_upgradeCancelBtnClk();
    close();
}

// Takes the same steps as onCancelClicked, for the title bar's exit button and for a close that
// closeEvent finds undeclared.
bool upgradePromptWdt::onCloseBtnClicked() {
    if (singletonReciver::getInstance()->mustUpdate()) {
        m_closeAsCancel = false;
        upgradequit::quitApp();
        return true;
    }
    m_closeAsCancel = false;
    emit singletonReciver::getInstance()->sgl_upgradeCancelBtnClk();
    close();
    return true;
}

void upgradePromptWdt::closeEvent(QCloseEvent* event) {
    if (m_closeAsCancel) {
        // This clears m_closeAsCancel before calling close() itself, so a nested close event
        // cannot come back into this branch.
        onCloseBtnClicked();
        event->accept();
        return;
    }
    QWidget::closeEvent(event);
}

void upgradePromptWdt::onNoPromptClicked(bool checked) {
    if (!CVelmoraDb::getInstance()->open()) return;
    // Flag and version are written together, on unticking too. Unticking at 2.1.0 stores false
    // with 2.1.0, and the next check that finds 2.1.0 prompts again.
    UpgradeTable::getInstance()->setPromptUpgrade(checked);
    UpgradeTable::getInstance()->setLastNoPromptVersion(singletonReciver::getInstance()->upgradeData().versionNum);
}

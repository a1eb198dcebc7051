/*
 * Builds a menu of five actions and wires each to the part of the application that serves it. Both
 * constructors go through init, which creates the actions, fills in their texts and only then
 * registers with the language manager. From then on a language change rewrites the texts in place,
 * and the destructor ends the registration.
 */
#include "tools/moremenu.h"

#include <QDesktopServices>

#include "shell/cvllanguagemanager.h"
#include "shell/guicommon.h"
#include "shell/imeetingwindow.h"
#include "shell/meetingcontroller.h"
#include "shell/meetingside.h"
#include "shell/settingsside.h"
#include "shell/topside.h"

class MoreMenuPrivate {
public:
    virtual ~MoreMenuPrivate() = default;
    MoreMenu* q = nullptr;
    // The actions are children of the menu, so Qt's object tree deletes them; these pointers only
    // refer to them.
    QAction* meetingInfo = nullptr;
    QAction* documents = nullptr;
    QAction* support = nullptr;
    QAction* help = nullptr;
    QAction* settings = nullptr;
};

MoreMenu::MoreMenu(QWidget* parent) : MeetingMenu(parent), d(std::make_unique<MoreMenuPrivate>()) { init(); }

MoreMenu::MoreMenu(const QString& title, QWidget* parent)
    : MeetingMenu(title, parent), d(std::make_unique<MoreMenuPrivate>()) {
    init();
}

// The language manager holds a pointer to this menu, so it has to be withdrawn before the menu is
// gone.
MoreMenu::~MoreMenu() { CVLLanguageManager::getInstance()->removeListener(this); }

void MoreMenu::init() {
    d->q = this;
    setObjectName(QStringLiteral("MeetingMenu"));
    setAttribute(Qt::WA_AlwaysShowToolTips);
    d->meetingInfo = new QAction(this);
    d->documents = new QAction(this);
    d->support = new QAction(this);
    d->help = new QAction(this);
    d->settings = new QAction(this);
    // The order of these calls is the order on screen: settings comes third, although its action
    // is created last.
    addAction(d->meetingInfo);
    addAction(d->documents);
    addAction(d->settings);
    addAction(d->support);
    addAction(d->help);
    connect(d->meetingInfo, &QAction::triggered, this, [] {
        // Looked up at each click: with no controller or no meeting window the click does nothing.
        MeetingController* manager = MeetingSide::meetingManager();
        if (manager && manager->meetingWindow()) manager->meetingWindow()->showMeetingInfoWin();
    });
    connect(d->documents, &QAction::triggered, this, [] {
        if (IMeetingWindow* meeting = IMeetingWindow::current()) meeting->showDocumentsWin();
    });
    connect(d->settings, &QAction::triggered, this, [] {
        SettingsSide::showSettingsPage(QStringLiteral("Page_VideoSetting"), QStringLiteral("PhoneCallContent"));
    });
    connect(d->support, &QAction::triggered, this, [] { TopSide::showOnlineSupport(); });
    connect(d->help, &QAction::triggered, this, [] { QDesktopServices::openUrl(GuiCommon::supportUrl()); });
    // Needs the five actions to exist; without this call they would stay blank until the first
    // language change.
    onLanguageChanged();
    CVLLanguageManager::getInstance()->addListener(this);
}

void MoreMenu::onLanguageChanged() {
    CVLLanguageManager* lang = CVLLanguageManager::getInstance();
    d->meetingInfo->setText(lang->text(QStringLiteral("VL10082"), QString::fromUtf8("会议信息")));
    d->documents->setText(lang->text(QStringLiteral("VL90862"), QString::fromUtf8("会议文档")));
    d->settings->setText(lang->text(QStringLiteral("VL10432"), QString::fromUtf8("设置")));
    d->support->setText(lang->text(QStringLiteral("VL00831"), QString::fromUtf8("在线支持")));
    d->help->setText(lang->text(QStringLiteral("VL10209"), QString::fromUtf8("帮助")));
}

QAction* MoreMenu::meetingInfoAction() const { return d->meetingInfo; }
QAction* MoreMenu::documentsAction() const { return d->documents; }
QAction* MoreMenu::settingsAction() const { return d->settings; }
QAction* MoreMenu::supportAction() const { return d->support; }
QAction* MoreMenu::helpAction() const { return d->help; }

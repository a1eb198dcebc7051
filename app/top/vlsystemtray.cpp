/*
 * Builds the notification-area icon with its menu and turns menu choices into commands. Most
 * choices call the system object, while login is emitted as the tray's own signal and quit goes to
 * the VLSignaler hub. Two separate switches shape the menu: visibility follows the login state
 * given to setUiStatus, and enabling follows the hub's news of meetings and open windows. The
 * actions exist only after init, and until then these switches find nothing to change.
 */
#include "top/vlsystemtray.h"

#include <QAction>
#include <QCoreApplication>
#include <QIcon>
#include <QMenu>
#include <QPointer>
#include <QSystemTrayIcon>
#include <array>

#include "shell/cvllanguagemanager.h"
#include "shell/skinimages.h"
#include "shell/vlsignaler.h"
#include "shell/vlsignalerguard.h"
#include "top/systemimpl.h"
#include "top/velmoraapp.h"

// The icon is one of the pictures compiled into the static library.
static void InitTrayImages() { initSkinImages(); }

namespace {

// Rows are picked by the Action value, so a new Action needs its row at the same position. With a
// row too few, the last entry would hold null pointers.
struct ActionText {
    const char* key;
    const char* fallback;
};

// By VLSystemTray::Action.
constexpr std::array<ActionText, VLSystemTray::ActionCount> kTexts = {{
    {"VL10241", "我的设备"},
    {"VL10214", "开始会议"},
    {"VL10512", "预约会议"},
    {"VL10156", "加入会议"},
    {"VL10330", "注销"},
    {"VL10384", "系统设置"},
    {"VL00831", "在线支持"},
    {"VL10141", "关于Velmora"},
    {"VL10474", "退出"},
    {"VL10367", "登录"},
}};

QString Text(const char* key, const char* fallback) {
    return CVLLanguageManager::getInstance()->text(QString::fromLatin1(key), QString::fromUtf8(fallback));
}

// Runs a command of the system object; nothing when the application has none.
template <typename Command>
void RunCommand(Command command) {
    if (SystemImpl* system = VelmoraApp::systemImpl()) (system->*command)();
}

}  // namespace

class VLSystemTrayPrivate {
public:
    VLSystemTrayPrivate(VLSystemTray* owner, QObject* parent) : owner(owner), parent(parent) {
        normalMenu->setObjectName(QStringLiteral("NormalMenu"));
    }

    void buildActions();
    void showLoggedIn(bool loggedIn);
    QAction* at(VLSystemTray::Action which) const { return actions[which]; }

    VLSystemTray* owner;
    int uiStatus = 3;
    QObject* parent;
    // Both menus are declared before the icon, so the icon, which is given bare pointers to them,
    // is destroyed first.
    std::unique_ptr<QMenu> normalMenu = std::make_unique<QMenu>();
    std::unique_ptr<QMenu> emptyMenu = std::make_unique<QMenu>();
    std::unique_ptr<QSystemTrayIcon> trayIcon = std::make_unique<QSystemTrayIcon>();
    // Owned by the tray's parent, which may outlive or, at its end, precede it.
    std::array<QPointer<QAction>, VLSystemTray::ActionCount> actions{};
    VLSignalerGuard signalerGuard;
    bool connected = false;
};

void VLSystemTrayPrivate::buildActions() {
    // clear() deletes the separators, which the menu owns, but only detaches the commands, which
    // have another parent; hence the deletes that follow. A QPointer whose action went with its
    // parent reads as null, and deleting null does nothing.
    normalMenu->clear();
    for (QPointer<QAction>& action : actions) delete action.data();
    // The actions belong to the tray's parent, or to the tray without one.
    QObject* actionParent = parent ? parent : owner;
    for (int i = 0; i < VLSystemTray::ActionCount; ++i) actions[i] = new QAction(actionParent);

    using T = VLSystemTray;
    // The tray is the context object of each connection, so an action that outlives the tray no
    // longer runs its handler.
    const auto on = [this](T::Action which, auto handler) {
        QObject::connect(actions[which], &QAction::triggered, owner, handler);
    };
    on(T::MyDevices, [] { RunCommand(&SystemImpl::showBrambleDevices); });
    on(T::StartMeeting, [] { RunCommand(&SystemImpl::startMeeting); });
    on(T::ScheduleMeeting, [] { RunCommand(&SystemImpl::scheduleMeeting); });
    on(T::JoinMeeting, [] { RunCommand(&SystemImpl::joinMeeting); });
    on(T::Login, [this] { emit owner->login(); });
    on(T::SystemSettings, [] { RunCommand(&SystemImpl::showSystemSetting); });
    on(T::OnlineSupport, [] { RunCommand(&SystemImpl::showOnlineSupport); });
    on(T::About, [] { RunCommand(&SystemImpl::showAbout); });
    on(T::Logout, [] { RunCommand(&SystemImpl::logout); });
    on(T::Quit, [] { emit VLSignaler::getInstance()->sig_system_userQuitApp(); });

    for (T::Action which : {T::StartMeeting, T::ScheduleMeeting, T::JoinMeeting, T::MyDevices, T::Login}) {
        normalMenu->addAction(actions[which]);
    }
    normalMenu->addSeparator();
    for (T::Action which : {T::SystemSettings, T::OnlineSupport, T::About, T::Logout}) {
        normalMenu->addAction(actions[which]);
    }
    normalMenu->addSeparator();
    normalMenu->addAction(actions[T::Quit]);
}

void VLSystemTrayPrivate::showLoggedIn(bool loggedIn) {
    using T = VLSystemTray;
    // One check stands for the whole set, because buildActions makes the actions together.
    // JoinMeeting and the remaining commands are offered in both states and are not touched here.
    if (!actions[T::Login]) return;
    actions[T::StartMeeting]->setVisible(loggedIn);
    actions[T::ScheduleMeeting]->setVisible(loggedIn);
    actions[T::Logout]->setVisible(loggedIn);
    actions[T::Login]->setVisible(!loggedIn);
}

VLSystemTray::VLSystemTray(QObject* parent) : QObject(parent), d(std::make_unique<VLSystemTrayPrivate>(this, parent)) {
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &VLSystemTray::hideIcon);
    onLanguageChanged();
    CVLLanguageManager::getInstance()->addListener(this);
}

// The language manager was given a pointer to this object; left registered, it would be called
// after deletion at the next language switch.
VLSystemTray::~VLSystemTray() { CVLLanguageManager::getInstance()->removeListener(this); }

void VLSystemTray::init() {
    InitTrayImages();
    // The path leads into the compiled-in resources, so they have to be initialised by the call
    // above first.
    d->trayIcon->setIcon(QIcon(QStringLiteral(":/new/prefix1/image/skin/logo-smallSystemTray.png")));
    d->trayIcon->setToolTip(Text("VL10522", "Velmora"));
    d->trayIcon->setContextMenu(d->normalMenu.get());
    d->buildActions();
    // buildActions creates the actions without text; this call labels them.
    onLanguageChanged();
    d->showLoggedIn(false);
    // Calling init again rebuilds the menu and its actions, but the connections below join objects
    // that stay. A second set would make one click emit activedByClick twice.
    if (d->connected) return;
    d->connected = true;
    connect(d->trayIcon.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Trigger is a plain click. Other reasons, such as a double click or the request for the
        // context menu, emit nothing.
        if (reason == QSystemTrayIcon::Trigger) emit activedByClick();
    });
    VLSignaler* hub = VLSignaler::getInstance();
    d->signalerGuard.connect(hub, &VLSignaler::sig_r7DeviceShowed, this, &VLSystemTray::slot_r7DeviceShowed);
    d->signalerGuard.connect(hub, &VLSignaler::sig_systemSettingShowed, this, &VLSystemTray::slot_systemSettingShowed);
    d->signalerGuard.connect(hub, &VLSignaler::sig_meeting_begin, this, &VLSystemTray::slot_meetingBegin);
    d->signalerGuard.connect(hub, &VLSignaler::sig_meeting_end, this, &VLSystemTray::slot_meetingEnd);
}

void VLSystemTray::showIcon() { d->trayIcon->show(); }

void VLSystemTray::hideIcon() { d->trayIcon->hide(); }

void VLSystemTray::setUiStatus(int status) {
    d->uiStatus = status;
    if (status == 0) {
        d->showLoggedIn(true);
    } else if (status == 3) {
        d->showLoggedIn(false);
    }
}

int VLSystemTray::uiStatus() const { return d->uiStatus; }

void VLSystemTray::setMessageBoxCount(int count) {
    // showMenu sets the same context menu, so whichever of the two was called last decides what
    // the icon offers.
    d->trayIcon->setContextMenu(count > 0 ? d->emptyMenu.get() : d->normalMenu.get());
}

void VLSystemTray::showMenu(bool show) { d->trayIcon->setContextMenu(show ? d->normalMenu.get() : d->emptyMenu.get()); }

void VLSystemTray::onLanguageChanged() {
    for (int i = 0; i < ActionCount; ++i) {
        // Before init the pointers are null and the loop changes nothing, which is the case for
        // the constructor's call.
        if (d->actions[i]) d->actions[i]->setText(Text(kTexts[i].key, kTexts[i].fallback));
    }
}

QSystemTrayIcon* VLSystemTray::trayIcon() const { return d->trayIcon.get(); }
QMenu* VLSystemTray::normalMenu() const { return d->normalMenu.get(); }
QMenu* VLSystemTray::emptyMenu() const { return d->emptyMenu.get(); }
QAction* VLSystemTray::action(Action which) const { return d->at(which); }

void VLSystemTray::slot_r7DeviceShowed(bool bShow) {
    if (QAction* a = d->at(MyDevices)) a->setEnabled(!bShow);
}

void VLSystemTray::slot_systemSettingShowed(bool bShow) {
    // Like My devices: not offered again while its window shows.
    if (QAction* a = d->at(SystemSettings)) a->setEnabled(!bShow);
}

void VLSystemTray::slot_meetingBegin() {
    // ScheduleMeeting is left alone during a meeting. Enabling does not replace visibility: after
    // setUiStatus(0) a meeting leaves Logout visible but grey, while Login stays hidden.
    for (Action which : {StartMeeting, JoinMeeting, Logout, Login}) {
        if (QAction* a = d->at(which)) a->setEnabled(false);
    }
}

void VLSystemTray::slot_meetingEnd() {
    for (Action which : {StartMeeting, JoinMeeting, Logout, Login}) {
        if (QAction* a = d->at(which)) a->setEnabled(true);
    }
}

/*
 * Turns the main window's menu commands into calls on SystemImpl or into pages opened in the
 * browser, and keeps the meeting lists fresh. Page addresses come from the configuration; a blank
 * one shows a toast instead. Chat messages, schedule responses and refresh requests arrive as
 * signals, reload the lists through VlMeetingListMgr and end in signalNewMeetingMsg.
 */
#include "top/vlmainwinimpl.h"

#include <QDesktopServices>
#include <QUrl>

#include "home/recurringmeetinglistimpl.h"
#include "home/vlmeetinglisthistoricalimpl.h"
#include "home/vlmeetinglistmgr.h"
#include "home/vlmeetinglistscheduleimpl.h"
#include "im/imbizservice.h"
#include "im/meetingcall.h"
#include "im/vlmeetingstatus.h"
#include "shell/configmgr.h"
#include "shell/cvllanguagemanager.h"
#include "shell/loginusermgr.h"
#include "shell/omsurlconfig.h"
#include "shell/singletonreciver.h"
#include "shell/vlsignaler.h"
#include "top/systemimpl.h"
#include "top/velmoraapp.h"
#include "upgrade/updatewdt.h"

struct VlMainWinImpl::Private {
    explicit Private(VlMainWinImpl* q) : q(q) {}
    VlMainWinImpl* q;
    std::unique_ptr<meetingCall> call;
};

namespace {

QString noAddressText() {
    return CVLLanguageManager::getInstance()->text(QStringLiteral("VL90751"),
                                                   QString::fromUtf8("未配置此页面的地址。"));
}

// The account page with the user's key code in it. The key code is a
// credential: it goes only into an https address, and the address is never
// logged.
void openAccountPage(const QString& pattern) {
    LoginUserMgr* users = LoginUserMgr::getInstance();
    ConfigMgr* config = ConfigMgr::getInstance();
    // Opens nothing unless a user is signed in and the page configuration is there, even for an
    // address without the placeholder.
    if (users == nullptr || !users->isLogin() || config == nullptr || config->omsUrlConfig() == nullptr) return;
    static const QString kKeyCode = QStringLiteral("#keycode#");
    QString address = pattern;
    if (address.contains(kKeyCode)) {
        // The scheme is tested on the pattern, before the key code goes in. An http pattern with
        // the placeholder therefore opens nothing, while a pattern without it skips this test.
        const QUrl target(address, QUrl::TolerantMode);
        if (target.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0) return;
        address.replace(kKeyCode, users->loginUser()->keyCode());
    }
    QDesktopServices::openUrl(QUrl(address, QUrl::TolerantMode));
}

SystemImpl* systemImpl() { return VelmoraApp::systemImpl(); }

}  // namespace

// The message service has to exist by now: if getInstance() returns null, no connection is made
// and nothing here tries again later. The hub is used without a null check.
VlMainWinImpl::VlMainWinImpl(QObject* parent) : QObject(parent), m_d(new Private(this)) {
    if (ImBizService* im = ImBizService::getInstance())
        connect(im, &ImBizService::sgl_recvMeetingMsg, this, &VlMainWinImpl::slotRecvMeetingMsg);
    VLSignaler* hub = VLSignaler::getInstance();
    connect(hub, &VLSignaler::sig_meeting_scheduleResponse, this, &VlMainWinImpl::slotMeetingScheduleResponse);
    connect(hub, &VLSignaler::sig_meeting_listRefreshRequest, this, &VlMainWinImpl::slotNeedFlushMeetingList);
}

VlMainWinImpl::~VlMainWinImpl() = default;

OmsUrlConfig* VlMainWinImpl::configuredPages() {
    ConfigMgr* config = ConfigMgr::getInstance();
    return config != nullptr ? config->omsUrlConfig() : nullptr;
}

// Blank counts as missing, so "  " gives false just like an empty string. The toast is sent from
// here, so callers simply stop on false.
bool VlMainWinImpl::hasAddress(const QString& address) {
    if (!address.trimmed().isEmpty()) return true;
    emit sigToastMsg(noAddressText());
    return false;
}

// Without a configuration nothing happens; with one but no address the user sees the toast.
void VlMainWinImpl::myPlan() {
    if (OmsUrlConfig* oms = configuredPages())
        if (hasAddress(oms->plan())) openAccountPage(oms->plan());
}

void VlMainWinImpl::updatePlan() {
    if (OmsUrlConfig* oms = configuredPages())
        if (hasAddress(oms->updatePlan())) openAccountPage(oms->updatePlan());
}

void VlMainWinImpl::logout() {
    if (SystemImpl* system = systemImpl()) system->logout();
}

void VlMainWinImpl::brambleDevice() {
    if (SystemImpl* system = systemImpl()) system->showBrambleDevices();
}

void VlMainWinImpl::systemSetting() {
    if (SystemImpl* system = systemImpl()) system->showSystemSetting();
}

void VlMainWinImpl::onlineSupport() {
    if (SystemImpl* system = systemImpl()) system->showOnlineSupport();
}

// Opened directly rather than through openAccountPage(), so help works without a signed-in user
// and no key code is filled in.
void VlMainWinImpl::help() {
    OmsUrlConfig* oms = configuredPages();
    if (oms == nullptr || !hasAddress(oms->help())) return;
    QDesktopServices::openUrl(QUrl(oms->help(), QUrl::TolerantMode));
}

void VlMainWinImpl::checkUpdate() {
    VlMeetingStatus* status = VlMeetingStatus::getInstance();
    // A missing status object counts as no meeting, so the check goes ahead.
    if (status != nullptr && status->isInMeeting()) {
        emit sigToastMsg(CVLLanguageManager::getInstance()->text(QStringLiteral("VL10095"),
                                                                 QString::fromUtf8("会议正在进行中,暂不能升级")));
        return;
    }
    updateWdt dialog;
    // Set before exec() so that the mark is already there while the dialog runs.
    singletonReciver::getInstance()->setManualCheck(true);
    dialog.exec();
}

void VlMainWinImpl::about() {
    if (SystemImpl* system = systemImpl()) system->showAbout();
}

// Repeated calls keep the first object. Until the first call meetingCallObject() returns null;
// afterwards m_d still owns what it returns, so callers must not delete it.
void VlMainWinImpl::createMeetingCall() {
    if (!m_d->call) m_d->call = std::make_unique<meetingCall>();
}

meetingCall* VlMainWinImpl::meetingCallObject() const { return m_d->call.get(); }

// Reloads all three lists; the signal goes out even when there is no list manager.
void VlMainWinImpl::slotRecvMeetingMsg() {
    if (VlMeetingListMgr* lists = VlMeetingListMgr::getInstance()) {
        lists->getScheduleImpl()->load();
        lists->getHistoricalImpl()->load();
        lists->getRecurringImpl()->load();
    }
    emit signalNewMeetingMsg();
}

void VlMainWinImpl::slotMeetingScheduleResponse(bool success, bool /*reEdit*/, QString /*message*/, uint /*roomId*/,
                                                bool bRepeat) {
    // A failed request changed no meeting, so neither the lists nor the listeners are touched.
    if (!success) return;
    if (VlMeetingListMgr* lists = VlMeetingListMgr::getInstance()) {
        lists->getScheduleImpl()->load();
        // The recurring list is reloaded only for a repeating meeting; the historical list is left
        // alone.
        if (bRepeat) lists->getRecurringImpl()->load();
    }
    emit signalNewMeetingMsg();
}

// Handled like an incoming message, so a refresh request also emits signalNewMeetingMsg.
void VlMainWinImpl::slotNeedFlushMeetingList() { slotRecvMeetingMsg(); }

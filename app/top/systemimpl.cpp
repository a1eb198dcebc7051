/*
 * Carries out the user-level commands by passing them to the window managers, the signal hub or
 * the login object, and keeps no window of its own. Its one piece of state is a map of the windows
 * taken off the screen, keyed by HiddenWindow. hideQuickWindows() closes what is shown and fills
 * the map with what is needed to reopen it; restoreQuickWindows() shows windows again from the map
 * and removes their entries. The two are meant to be called as a pair, hide first.
 */
#include "top/systemimpl.h"

#include <QVariantMap>

#include "contacts/chatscontentwinmgr.h"
#include "contacts/vladdcontactswinmgr.h"
#include "contacts/vlcontactsdetailwinmgr.h"
#include "devices/vlbrambledevicewinmgr.h"
#include "home/recurringmeetingdetailwinmgr.h"
#include "home/vlhistoricalmeetinginfomgr.h"
#include "home/vlschedulemeetingdetailmgr.h"
#include "home/vlschedulemeetingwinmgr.h"
#include "invite/vlgooglecalendarwinmgr.h"
#include "invite/vllocalcalendarwinmgr.h"
#include "invite/vloutlookcalendarwinmgr.h"
#include "login/loginimpl.h"
#include "panels/qml/pollswinmgr.h"
#include "settings/vlsystemsettingmgr.h"
#include "shell/meetingrecords.h"
#include "shell/statuschange.h"
#include "shell/vlsignaler.h"
#include "top/velmoraapp.h"
#include "top/vlaboutwinmgr.h"
#include "top/vlmainwinmgr.h"
#include "upgrade/conversationspage.h"

struct SystemImpl::Private {
    explicit Private(SystemImpl* q) : q(q) {}
    SystemImpl* q;
    // Many windows need no data to reopen and are stored with an invalid QVariant, so test for the
    // key with contains(), not for a valid value.
    QMap<int, QVariant> hidden;
};

namespace {

// A manager without an instance counts as not shown. The code in hideQuickWindows() relies on
// this: after a true answer it uses getInstance() without another null test.
template <typename Mgr>
bool isShown() {
    Mgr* mgr = Mgr::getInstance();
    return mgr != nullptr && mgr->showState();
}

// Does nothing when the manager has no instance; it does not create one.
template <typename Mgr>
void showWindow() {
    if (Mgr* mgr = Mgr::getInstance()) mgr->show();
}

}  // namespace

SystemImpl::SystemImpl(QObject* parent) : QObject(parent), m_d(new Private(this)) {}

SystemImpl::~SystemImpl() = default;

// Emits a default MeetingRequest and returns at once; the start itself is the work of whoever is
// connected to the signal.
void SystemImpl::startMeeting() { emit VLSignaler::getInstance()->sig_meeting_startRequest(MeetingRequest()); }

void SystemImpl::scheduleMeeting() {
    VlScheduleMeetingWinMgr* mgr = VlScheduleMeetingWinMgr::getInstance();
    if (mgr == nullptr) return;
    // Replaces the room id that an earlier use of the window, such as a restore, may have left in
    // the manager.
    mgr->setRoomId(0);
    mgr->show();
}

// VelmoraApp::slot_ui_statusChange answers this status: a signed-in user gets the join dialog,
// anyone else the welcome window on its join page.
void SystemImpl::joinMeeting() { emit VLSignaler::getInstance()->sig_ui_statusChange(StatusChange(UiJoinMeeting)); }

void SystemImpl::addContacts() { showWindow<VlAddContactsWinMgr>(); }

void SystemImpl::showBrambleDevices() { showWindow<VlBrambleDeviceWinMgr>(); }

void SystemImpl::showSystemSetting() {
    VlSystemSettingMgr* mgr = VlSystemSettingMgr::getInstance();
    if (mgr == nullptr) return;
    // Both page keys are set before show(), because TopServices::showSettingsPage may have left
    // other pages in the same manager.
    mgr->setInitPageKey(QStringLiteral("Page_NormalSetting"));
    mgr->setAudioInitPageKey(QStringLiteral("PhoneCallContent"));
    mgr->show();
}

void SystemImpl::showOnlineSupport() { ConversationsPage::getInstance()->showConversation(); }

void SystemImpl::showAbout() { showWindow<VlAboutWinMgr>(); }

void SystemImpl::logout() {
    // The argument is the keepAutoLogin of TopServices::signOut, so this command signs out without
    // keeping the automatic login.
    if (LoginImpl* login = VelmoraApp::loginImpl()) login->logout(false);
}

// Windows that are not shown are skipped and their old entries stay. If About is hidden by a first
// call, a second call before the restore finds it closed and leaves entry 0 in the map, so it
// still comes back.
void SystemImpl::hideQuickWindows() {
    QMap<int, QVariant>& hidden = m_d->hidden;
    if (isShown<VlAboutWinMgr>()) {
        VlAboutWinMgr::getInstance()->immediateClose();
        hidden.insert(HiddenAbout, QVariant());
    }
    if (isShown<VlHistoricalMeetingInfoMgr>()) {
        VlHistoricalMeetingInfoMgr* mgr = VlHistoricalMeetingInfoMgr::getInstance();
        // These three values are what the restore puts back through the setters. The key strings
        // are repeated there and have to stay the same in both places.
        QVariantMap info;
        info.insert(QStringLiteral("roomId"), mgr->roomId());
        info.insert(QStringLiteral("roomNo"), mgr->roomNo());
        info.insert(QStringLiteral("chairman"), mgr->chairman());
        hidden.insert(HiddenHistoricalMeetingInfo, info);
        mgr->immediateClose();
    }
    if (isShown<VlScheduleMeetingDetailMgr>()) {
        VlScheduleMeetingDetailMgr* mgr = VlScheduleMeetingDetailMgr::getInstance();
        hidden.insert(HiddenScheduleMeetingDetail, mgr->roomId());
        mgr->immediateClose();
    }
    if (isShown<VlContactsDetailWinMgr>()) {
        VlContactsDetailWinMgr::getInstance()->immediateClose();
        hidden.insert(HiddenContactsDetail, QVariant());
    }
    if (isShown<VlAddContactsWinMgr>()) {
        VlAddContactsWinMgr::getInstance()->immediateClose();
        hidden.insert(HiddenAddContacts, QVariant());
    }
    // The support page is no window manager with a showState(), so it is tested by its own
    // visibility and reopened through showConversation().
    if (ConversationsPage* page = ConversationsPage::existingInstance(); page != nullptr && page->isVisible()) {
        page->close();
        hidden.insert(HiddenSupportPage, QVariant());
    }
    if (isShown<VlScheduleMeetingWinMgr>()) {
        VlScheduleMeetingWinMgr* mgr = VlScheduleMeetingWinMgr::getInstance();
        mgr->immediateClose();
        hidden.insert(HiddenScheduleMeeting, mgr->roomId());
    }
    if (isShown<VlMainWinMgr>()) {
        VlMainWinMgr::getInstance()->immediateClose();
        hidden.insert(HiddenMainWindow, QVariant());
    }
    if (isShown<VlLocalCalendarWinMgr>()) {
        VlLocalCalendarWinMgr::getInstance()->immediateClose();
        hidden.insert(HiddenLocalCalendar, QVariant());
    }
    if (isShown<VlOutlookCalendarWinMgr>()) {
        VlOutlookCalendarWinMgr::getInstance()->immediateClose();
        hidden.insert(HiddenOutlookCalendar, QVariant());
    }
    if (isShown<VlGoogleCalendarWinMgr>()) {
        VlGoogleCalendarWinMgr::getInstance()->immediateClose();
        hidden.insert(HiddenGoogleCalendar, QVariant());
    }
    // These last three leave no entry in the map, so the restore does not bring them back. Chats
    // and the recurring meeting details are minimized, not closed.
    if (isShown<PollsWinMgr>()) PollsWinMgr::getInstance()->immediateClose();
    if (isShown<ChatsContentWinMgr>()) ChatsContentWinMgr::getInstance()->minimize();
    if (isShown<RecurringMeetingDetailWinMgr>()) RecurringMeetingDetailWinMgr::getInstance()->minimize();
}

// Goes through the map in a fixed order, not in the order of hiding. An entry handled here is
// removed even when its manager is gone, so a second call does not open the same window again.
void SystemImpl::restoreQuickWindows() {
    QMap<int, QVariant>& hidden = m_d->hidden;
    if (hidden.contains(HiddenAddContacts)) {
        showWindow<VlAddContactsWinMgr>();
        hidden.remove(HiddenAddContacts);
    }
    if (hidden.contains(HiddenAbout)) {
        showWindow<VlAboutWinMgr>();
        hidden.remove(HiddenAbout);
    }
    if (hidden.contains(HiddenSupportPage)) {
        ConversationsPage::getInstance()->showConversation();
        hidden.remove(HiddenSupportPage);
    }
    if (hidden.contains(HiddenScheduleMeeting)) {
        if (VlScheduleMeetingWinMgr* mgr = VlScheduleMeetingWinMgr::getInstance()) {
            // The room id goes in before show(), so that the window opens for the same meeting as
            // before.
            mgr->setRoomId(hidden.value(HiddenScheduleMeeting).toULongLong());
            mgr->show();
        }
        hidden.remove(HiddenScheduleMeeting);
    }
    if (hidden.contains(HiddenMainWindow)) {
        showWindow<VlMainWinMgr>();
        hidden.remove(HiddenMainWindow);
    }
    if (hidden.contains(HiddenHistoricalMeetingInfo)) {
        if (VlHistoricalMeetingInfoMgr* mgr = VlHistoricalMeetingInfoMgr::getInstance()) {
            // A key that is missing from the map would give room id 0 and empty texts without any
            // error.
            const QVariantMap info = hidden.value(HiddenHistoricalMeetingInfo).toMap();
            mgr->setRoomId(info.value(QStringLiteral("roomId")).toUInt());
            mgr->setRoomNo(info.value(QStringLiteral("roomNo")).toString());
            mgr->setChairman(info.value(QStringLiteral("chairman")).toString());
            mgr->show();
        }
        hidden.remove(HiddenHistoricalMeetingInfo);
    }
    if (hidden.contains(HiddenScheduleMeetingDetail)) {
        if (VlScheduleMeetingDetailMgr* mgr = VlScheduleMeetingDetailMgr::getInstance()) {
            mgr->setRoomId(hidden.value(HiddenScheduleMeetingDetail).toUInt());
            mgr->show();
        }
        hidden.remove(HiddenScheduleMeetingDetail);
    }
    if (hidden.contains(HiddenContactsDetail)) {
        showWindow<VlContactsDetailWinMgr>();
        hidden.remove(HiddenContactsDetail);
    }
}

// Returns a snapshot by value: a later hide or restore does not change the map that the caller
// holds.
QMap<int, QVariant> SystemImpl::hiddenWindows() const { return m_d->hidden; }

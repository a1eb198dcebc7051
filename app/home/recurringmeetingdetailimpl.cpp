/*
 * Backs the detail window of a recurring meeting. A start is checked against the meeting status
 * and then handed to MeetingSide, while the calendar calls give the caller's meeting to a calendar
 * window manager and show it, or do nothing when that manager does not exist. The state sits in a
 * private object whose two QObjects are children of the public one, so Qt frees those and the
 * destructor frees only the private object.
 */
#include "home/recurringmeetingdetailimpl.h"

#include "home/historicalmeetinginfoimpl.h"
#include "im/meetinginfo.h"
#include "im/vlmeetingstatus.h"
#include "invite/vlgooglecalendarwinmgr.h"
#include "invite/vllocalcalendarwinmgr.h"
#include "invite/vloutlookcalendarwinmgr.h"
#include "shell/cvllanguagemanager.h"
#include "shell/meetingside.h"

class RecurringMeetingDetailImplPrivate {
public:
    explicit RecurringMeetingDetailImplPrivate(RecurringMeetingDetailImpl* owner)
        : occurrences(new HistoricalMeetingInfoImpl(owner)), meetingInfo(new MeetingInfo(owner)) {}

    bool loading = false;
    HistoricalMeetingInfoImpl* occurrences;  // child of the owner
    MeetingInfo* meetingInfo;                // child of the owner
};

RecurringMeetingDetailImpl::RecurringMeetingDetailImpl(QObject* parent)
    : QObject(parent), d(new RecurringMeetingDetailImplPrivate(this)) {}

RecurringMeetingDetailImpl::~RecurringMeetingDetailImpl() { delete d; }

bool RecurringMeetingDetailImpl::loading() const { return d->loading; }

void RecurringMeetingDetailImpl::setLoading(bool loading) {
    d->loading = loading;
    emit loadingChanged(loading);
}

HistoricalMeetingInfoImpl* RecurringMeetingDetailImpl::meetingInfoImpl() const { return d->occurrences; }

void RecurringMeetingDetailImpl::start(QString rum) {
    const VlMeetingStatus* status = VlMeetingStatus::getInstance();
    // A null status counts as not being in a meeting, so the start goes ahead.
    if (status != nullptr && status->isInMeeting()) {
        emit signLoadError(CVLLanguageManager::getInstance()->text(
            QStringLiteral("VL10099"), QStringLiteral(" The meeting is in progress, you can not do this now.")));
        return;
    }
    MeetingSide::startMeetingByNumber(rum);
}

void RecurringMeetingDetailImpl::syncGoogleCalendar(int nMinutes, MeetingInfo* meetingInfo) {
    VlGoogleCalendarWinMgr* mgr = VlGoogleCalendarWinMgr::getInstance();
    if (mgr == nullptr) return;
    // Reminder and meeting are both set before show, so that the window opens with the values of
    // this call.
    mgr->setReminderMinutes(nMinutes);
    mgr->setMeetingInfo(meetingInfo);
    mgr->show();
}

void RecurringMeetingDetailImpl::syncLocalCalendar(MeetingInfo* meetingInfo) {
    if (VlLocalCalendarWinMgr* mgr = VlLocalCalendarWinMgr::getInstance()) {
        mgr->setMeetingInfo(meetingInfo);
        mgr->show();
    }
}

void RecurringMeetingDetailImpl::syncOutlookCalendar(MeetingInfo* meetingInfo) {
    if (VlOutlookCalendarWinMgr* mgr = VlOutlookCalendarWinMgr::getInstance()) {
        mgr->setMeetingInfo(meetingInfo);
        mgr->show();
    }
}

/*
 * Fills and serves the detail view of one scheduled meeting. load resets the shown data and sends
 * two requests, one for the meeting and one for the first page of invited people. Two slots take
 * the answers, drop those that do not belong to the current login and the shown meeting, and count
 * down pendingRequests, which ends the loading state at zero. loadInviterMore adds one request for
 * a further page. Other calls open a window for the meeting or hand it to MeetingSide or a
 * calendar.
 */
#include "home/schedulemeetingdetailimpl.h"

#include <QDebug>
#include <memory>

#include "conference/iconfdatacontainer.h"
#include "home/inviterlistmodel.h"
#include "home/vlmeetingdetailhttp.h"
#include "home/vlmeetinginfomgr.h"
#include "home/vlmeetinginviterhttp.h"
#include "home/vlschedulemeetingwinmgr.h"
#include "im/homerestenv.h"
#include "im/meetinghttptypes.h"
#include "im/meetinginfo.h"
#include "invite/vlgooglecalendarwinmgr.h"
#include "invite/vlinvitationmgr.h"
#include "invite/vllocalcalendarwinmgr.h"
#include "invite/vloutlookcalendarwinmgr.h"
#include "shell/coreservices.h"
#include "shell/logcategories.h"
#include "shell/loginuser.h"
#include "shell/loginusermgr.h"
#include "shell/meetingnumbertext.h"
#include "shell/meetingside.h"
#include "shell/vlerrormessage.h"

namespace {

// remarkName, else the e-mail's part before "@" when both names are empty,
// else "first last" (the blank only after a first name).
QString inviterName(const HttpApiMeetingInviter& inviter) {
    const QString remark = QString::fromStdString(inviter.remarkName);
    if (!remark.isEmpty()) return remark;
    const QString first = QString::fromStdString(inviter.firstName);
    const QString last = QString::fromStdString(inviter.lastName);
    if (first.isEmpty() && last.isEmpty()) {
        const QString email = QString::fromStdString(inviter.email);
        const int at = email.indexOf(QLatin1Char('@'));
        // Text without "@" gives -1 and is used whole; text that starts with "@" gives an empty
        // name.
        return at < 0 ? email : email.left(at);
    }
    // "Ann" and "Lee" give "Ann Lee"; an empty first name gives just "Lee".
    return first.isEmpty() ? last : first + QLatin1Char(' ') + last;
}

// Hands a copy of the meeting, as one single occurrence, to a calendar window.
template <typename Mgr>
bool exportToCalendar(Mgr* mgr, const MeetingInfo* meeting) {
    if (mgr == nullptr) return false;
    // The repeat flag is cleared on a copy, so the meeting on display keeps its own.
    MeetingInfo copy(*meeting);
    copy.setIsRepeat(false);
    // The copy ends with this function, so setMeetingInfo has to take what it needs during the
    // call.
    mgr->setMeetingInfo(&copy);
    mgr->show();
    return true;
}

}  // namespace

// Holds the state and the request sequence. Changes to loading and the inviter count go through
// the owner's setters, because those emit the change signals.
class ScheduleMeetingDetailImplPrivate {
public:
    explicit ScheduleMeetingDetailImplPrivate(ScheduleMeetingDetailImpl* owner)
        : owner(owner),
          meetingInfo(new MeetingInfo(owner)),
          inviterModel(new InviterListModel(owner)),
          inviterHttp(new VlMeetingInviterHttp),
          detailHttp(new VlMeetingDetailHttp) {
        HomeRestEnv::addGcData(inviterHttp);
        HomeRestEnv::addGcData(detailHttp);
    }
    // The record and the model are left to the owner's child cleanup; the request objects have no
    // parent and are only marked for the collector.
    ~ScheduleMeetingDetailImplPrivate() {
        inviterHttp->setNeedDelete(true);
        detailHttp->setNeedDelete(true);
    }

    // True for an answer of this login about the meeting being shown.
    bool isCurrent(const HttpApiParam& param, uint roomId) const {
        // Both tests are needed: the key code drops answers from another login, the room id those
        // for a meeting shown before. After load(7) and then load(9), a late answer for 7 fails
        // because the record already holds 9.
        return param.keyCode == VlHomeHttp::currentKeyCode() && roomId == meetingInfo->roomId();
    }

    void load(uint roomId) {
        owner->setLoading(true);
        inviterModel->clear();
        owner->setInviterCount(0);
        // One for the detail and one for the inviters. Set, not added, because answers still due
        // for another room are dropped by isCurrent and do not count down.
        pendingRequests = 2;
        // The record is overwritten in place, so the pointer given out by meetingInfo() stays
        // valid. The id is set after the wipe, which would erase it, and before the requests,
        // because isCurrent compares answers with it.
        MeetingInfo blank;
        *meetingInfo = blank;
        meetingInfo->setRoomId(roomId);
        detailHttp->request(roomId);
        inviterHttp->setRoomId(roomId);
        inviterHttp->request(1);
    }

    void finishRequest() {
        // The two answers of a load take the count from 2 to 1 to 0, so loading ends at the second
        // one, whichever that is. The guard keeps the count from going negative.
        if (pendingRequests > 0) --pendingRequests;
        if (pendingRequests == 0) owner->setLoading(false);
    }

    void loadInviterMore() {
        if (!inviterHttp->paging().nextPage) return;
        // A call made while loading is dropped, so that the same next page is not requested twice.
        if (loading) return;
        owner->setLoading(true);
        // From 0 this goes to 1, so the answer to this one page ends the loading state again.
        ++pendingRequests;
        inviterHttp->request(inviterHttp->paging().pageNo + 1);
    }

    ScheduleMeetingDetailImpl* owner;
    MeetingInfo* meetingInfo;  // child of the owner
    int inviterCount = 0;
    bool loading = false;
    InviterListModel* inviterModel;     // child of the owner
    VlMeetingInviterHttp* inviterHttp;  // the collector's once marked
    VlMeetingDetailHttp* detailHttp;    // the collector's once marked
    int pendingRequests = 0;
};

ScheduleMeetingDetailImpl::ScheduleMeetingDetailImpl(QObject* parent)
    : QObject(parent), d(new ScheduleMeetingDetailImplPrivate(this)) {
    connect(d->inviterHttp, &VlPageHttp::httpApiActionResult, this,
            &ScheduleMeetingDetailImpl::slotInviterHttpActionResult);
    connect(d->detailHttp, &VlMeetingDetailHttp::httpApiActionResult, this,
            &ScheduleMeetingDetailImpl::slotMeetingDetailHttpActionResult);
}

ScheduleMeetingDetailImpl::~ScheduleMeetingDetailImpl() {
    // Both slots read d, so they are disconnected before it is deleted; deleting d then marks the
    // request objects.
    disconnect(d->inviterHttp, nullptr, this, nullptr);
    disconnect(d->detailHttp, nullptr, this, nullptr);
    delete d;
}

int ScheduleMeetingDetailImpl::inviterCount() const { return d->inviterCount; }

void ScheduleMeetingDetailImpl::setInviterCount(int count) {
    d->inviterCount = count;
    emit inviterCountChanged(count);
}

bool ScheduleMeetingDetailImpl::loading() const { return d->loading; }

// Emits even when the value stays the same, so a load started during another one announces true
// again.
void ScheduleMeetingDetailImpl::setLoading(bool loading) {
    d->loading = loading;
    emit loadingChanged(loading);
}

MeetingInfo* ScheduleMeetingDetailImpl::meetingInfo() const { return d->meetingInfo; }

void ScheduleMeetingDetailImpl::setMeetingInfo(MeetingInfo* meetingInfo) {
    // The values are copied into the model's own record, whose address does not change. Null or
    // the record itself copies nothing, yet the signal still goes out with the caller's pointer.
    if (meetingInfo != nullptr && meetingInfo != d->meetingInfo) *d->meetingInfo = *meetingInfo;
    emit meetingInfoChanged(meetingInfo);
}

void ScheduleMeetingDetailImpl::load(uint roomId) { d->load(roomId); }

void ScheduleMeetingDetailImpl::loadInviterMore() { d->loadInviterMore(); }

InviterListModel* ScheduleMeetingDetailImpl::inviterModel() const { return d->inviterModel; }

// Asks the conference core and not the loaded record, so the id need not be that of the meeting
// shown. Without a container, a meeting in progress or a current room the answer is false.
bool ScheduleMeetingDetailImpl::isProcessing(long roomId) const {
    IConfDataContainer* container = CoreServices::dataContainer();
    if (container == nullptr || !container->IsInMeeting()) return false;
    const RoomInfo* room = container->GetCurrentRoomInfo();
    return room != nullptr && room->RoomID == static_cast<uint>(roomId);
}

void ScheduleMeetingDetailImpl::start(QString rum) { MeetingSide::startMeetingByNumber(rum); }

void ScheduleMeetingDetailImpl::edit(long roomId) {
    qCDebug(lcHome) << "ScheduleMeetingDetailImplPrivate::edit::roomId= " << roomId;
    // Room ids are unsigned 32-bit: widened without their sign.
    const uint id = static_cast<uint>(roomId);
    // A running meeting gets the meeting-info window in place of the scheduling window, and the
    // call ends here even when there is no manager to show it.
    if (HomeRestEnv::isRunningMeetingShown(id)) {
        if (VlMeetingInfoMgr* info = VlMeetingInfoMgr::getInstance()) info->show();
        return;
    }
    if (VlScheduleMeetingWinMgr* mgr = VlScheduleMeetingWinMgr::getInstance()) {
        mgr->setRoomId(static_cast<qulonglong>(id));
        mgr->show();
    }
}

void ScheduleMeetingDetailImpl::join(QString num) {
    const LoginUserMgr* users = LoginUserMgr::getInstance();
    const LoginUser* user = users != nullptr ? users->loginUser() : nullptr;
    // num has to be plain digits: text that toLong cannot read, such as "12 34", becomes 0.
    // Without a logged-in user the name and e-mail go as empty strings.
    MeetingSide::joinMeetingByNumber(num.toLong(nullptr, 10), user ? user->displayName() : QString(),
                                     user ? user->email() : QString());
}

void ScheduleMeetingDetailImpl::invite(long roomId) {
    if (VlInvitationMgr* mgr = VlInvitationMgr::getInstance()) {
        mgr->setRoomId(static_cast<uint>(roomId));
        mgr->show();
    }
}

void ScheduleMeetingDetailImpl::syncGoogleCalendar(int nMinutes) {
    VlGoogleCalendarWinMgr* mgr = VlGoogleCalendarWinMgr::getInstance();
    // Checked here as well as in exportToCalendar, because the reminder is set on the manager
    // first.
    if (mgr == nullptr) return;
    mgr->setReminderMinutes(nMinutes);
    exportToCalendar(mgr, d->meetingInfo);
}

void ScheduleMeetingDetailImpl::syncLocalCalendar() {
    exportToCalendar(VlLocalCalendarWinMgr::getInstance(), d->meetingInfo);
}

void ScheduleMeetingDetailImpl::syncOutlookCalendar() {
    exportToCalendar(VlOutlookCalendarWinMgr::getInstance(), d->meetingInfo);
}

QString ScheduleMeetingDetailImpl::groupedNumber(QString num) const { return groupMeetingNumberText(num); }

void ScheduleMeetingDetailImpl::slotMeetingDetailHttpActionResult(int nResult, QVariant varInfo) {
    const VlMeetingDetail detail = varInfo.value<VlMeetingDetail>();
    if (!d->isCurrent(detail.param, detail.param.roomId)) return;
    // Counted before the result is looked at, so a failed answer also ends its share of the
    // loading state.
    d->finishRequest();
    if (nResult != 0) {
        emit signLoadError(VLErrorMessage::WebServiceResultToMsg(nResult));
        return;
    }
    d->meetingInfo->loadFromDetail(detail.response.meetingInfo);
}

void ScheduleMeetingDetailImpl::slotInviterHttpActionResult(int nResult, QVariant varInfo) {
    const VlMeetingInviter inviters = varInfo.value<VlMeetingInviter>();
    if (!d->isCurrent(inviters.param, inviters.param.roomId)) return;
    if (nResult != 0) {
        emit signLoadError(VLErrorMessage::WebServiceResultToMsg(nResult));
    } else {
        // loadInviterMore reads nextPage and pageNo from this: once page 1 is recorded, it asks
        // for page 2. A failed answer does not get here.
        d->inviterHttp->setPaging(inviters.response);
        if (inviters.response.pageNo == 1) {
            d->inviterModel->clear();
            // The count comes from dataTotal, not from the rows added, and only page 1 sets it.
            setInviterCount(inviters.response.dataTotal);
        }
        for (const HttpApiMeetingInviter& inviter : inviters.response.inviterList)
            d->inviterModel->append(InviterInfo{inviterName(inviter), QString::fromStdString(inviter.email)});
    }
    // Comes last so that the new rows are in the model before loading can turn false; a failed
    // answer gets here too.
    d->finishRequest();
}

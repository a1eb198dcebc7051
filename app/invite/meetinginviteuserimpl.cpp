/*
 * Invites to a meeting over two independent paths: addresses through the REST service and user ids
 * through IM messages. inviteUsers() resets the shared state and starts both; each path sends one
 * batch at a time and its answer triggers the next. The paths treat failure differently: a failed
 * REST batch is reported and the next one follows, while a failed or unanswered IM batch ends the
 * IM path without a message. checkFinished() emits sigInviteFinished once both are done.
 */
#include "invite/meetinginviteuserimpl.h"

#include <QPointer>
#include <cstring>

#include "conference/confrecords.h"
#include "conference/iconfdatacontainer.h"
#include "database/timezonetables.h"
#include "im/homerestenv.h"
#include "im/imbizservice.h"
#include "im/imsenddata.h"
#include "im/vlmeetingstatus.h"
#include "invite/meetinginviteemailimpl.h"
#include "invite/vlmeetinginviteuserhttp.h"
#include "shell/coreservices.h"
#include "shell/guicommon.h"
#include "shell/loginusermgr.h"
#include "shell/vlerrormessage.h"
#include "vlclock/vldelaytimer.h"

struct MeetingInviteUserImpl::Private {
    VlMeetingInviteUserHttp* http = nullptr;  // owned by the collector
    IConfDataContainer* container = nullptr;
    int imTimeoutMs = kDefaultImTimeoutMs;
    quint64 run = 0;  // numbers each invitation, so that late IM answers find theirs
    qint64 roomId = 0;
    quint64 roomNumber = 0;
    QStringList addresses;
    QList<quint64> userIds;
    QString startText;
    QString zoneId;
    int nextAddress = 0;
    int nextId = 0;
    // All three start as true, which is the idle state: answers are dropped until inviteUsers()
    // clears them.
    bool restDone = true;
    bool imDone = true;
    bool finished = true;
    QStringList awaited;   // the REST batch whose answer is waited for
    VLDelayTimer imTimer;  // on the manual clock in tests
};

MeetingInviteUserImpl::MeetingInviteUserImpl(QObject* parent) : QObject(parent), d(std::make_unique<Private>()) {
    d->http = new VlMeetingInviteUserHttp;
    HomeRestEnv::addGcData(d->http);
    connect(d->http, &VlMeetingInviteUserHttp::httpApiActionResult, this,
            &MeetingInviteUserImpl::slotMeetingInviteUserHttpActionResult);
    d->imTimer.setSingleShot(true);
    // Silence counts as a failed answer. The run is read when the timer fires, not when it was
    // started, so inviteUsers() has to stop the timer of the run before.
    connect(&d->imTimer, &VLDelayTimer::timeout, this, [this] { imBatchAnswered(d->run, false); });
}

MeetingInviteUserImpl::~MeetingInviteUserImpl() {
    // Cut off first, then left to the collector, which owns the object and deletes it once it is
    // marked.
    disconnect(d->http, nullptr, this, nullptr);
    d->http->setNeedDelete(true);
}

void MeetingInviteUserImpl::setContainer(IConfDataContainer* container) { d->container = container; }

void MeetingInviteUserImpl::setImTimeoutMs(int timeoutMs) { d->imTimeoutMs = timeoutMs; }

void MeetingInviteUserImpl::inviteUsers(uint roomId, const QStringList& addresses, const QList<quint64>& userIds,
                                        const QDateTime& start, const QString& timeZoneKey) {
    // The new number makes IM answers of the previous run fail the check in imBatchAnswered().
    ++d->run;
    d->imTimer.stop();
    d->zoneId = ianaIdForTimeZone(timeZoneKey);
    d->startText = MeetingInviteEmailImpl::startText(start, d->zoneId);
    IConfDataContainer* container = d->container != nullptr ? d->container : CoreServices::dataContainer();
    const RoomInfo* room = container != nullptr ? container->GetCurrentRoomInfo() : nullptr;
    VlMeetingStatus* status = VlMeetingStatus::getInstance();
    const bool inThatMeeting = status != nullptr && status->isInMeeting() && status->curRoomId() == roomId;
    // IM invitations go out only while the user is in this very meeting; otherwise that path is
    // done from the start and userIds go unused.
    d->imDone = !inThatMeeting;
    d->roomNumber = inThatMeeting && room != nullptr && room->RoomID != 0
                        ? static_cast<quint64>(static_cast<qint64>(room->LoginRoomNo))
                        : 0;
    d->roomId = static_cast<qint64>(static_cast<quint64>(roomId));
    d->addresses = addresses;
    d->userIds = userIds;
    d->nextAddress = 0;
    d->nextId = 0;
    d->restDone = false;
    // Every flag is set before the first send. With no addresses sendNextRestBatch() reaches
    // checkFinished() at once, and imDone must already tell whether IM work is still to come.
    d->finished = false;
    d->awaited.clear();
    sendNextRestBatch();
    sendNextImBatch();
}

void MeetingInviteUserImpl::sendNextRestBatch() {
    while (d->nextAddress < d->addresses.size()) {
        const QStringList batch = d->addresses.mid(d->nextAddress, kBatchSize);
        // Moves on whether or not the request starts, so the loop ends and no batch is sent twice.
        d->nextAddress += batch.size();
        if (d->http->inviteUsers(static_cast<int>(d->roomId), batch, d->startText, d->zoneId)) {
            d->awaited = batch;
            return;
        }
        emit sigErrorMsg(VLErrorMessage::WebServiceResultToMsg(-1));
    }
    d->restDone = true;
    checkFinished();
}

void MeetingInviteUserImpl::slotMeetingInviteUserHttpActionResult(int nResult, QVariant varInfo) {
    if (d->restDone || !varInfo.canConvert<VlMeetingInviteUser>()) return;
    const VlMeetingInviteUser info = varInfo.value<VlMeetingInviteUser>();
    // Answers for another room or another batch, such as those of a replaced run, are ignored and
    // the wait goes on.
    if (info.param.roomId != d->roomId || info.param.users.toList() != d->awaited) return;
    d->awaited.clear();
    // The error is only passed on; the remaining addresses are still tried.
    if (nResult != 0) emit sigErrorMsg(VLErrorMessage::WebServiceResultToMsg(nResult));
    sendNextRestBatch();
}

void MeetingInviteUserImpl::sendNextImBatch() {
    if (d->imDone) return;
    IConfDataContainer* container = d->container != nullptr ? d->container : CoreServices::dataContainer();
    const RoomInfo* room = container != nullptr ? container->GetCurrentRoomInfo() : nullptr;
    LoginUserMgr* users = LoginUserMgr::getInstance();
    // The room and the login are looked up again for each batch, as either can be gone since the
    // last one. That ends the IM path early, just as running out of ids ends it normally.
    if (d->nextId >= d->userIds.size() || room == nullptr || room->RoomID == 0 || users == nullptr) {
        d->imDone = true;
        checkFinished();
        return;
    }
    const LoginUser* user = users->loginUser();
    ImMeetingInviteData data;
    data.msgType = 256;
    data.srcUserId = user->userId();
    data.srcUserDeviceType = 3;
    data.msgSource = 2;
    data.meetingId = d->roomNumber;
    data.inviterName = user->displayName();
    data.inviterEmail = user->email();
    const QList<quint64> batch = d->userIds.mid(d->nextId, kBatchSize);
    data.inviteeIds = batch.toVector();
    data.meetingTopic = GuiCommon::wstringToQString(room->Name);
    data.inviterId = user->userId();
    data.startTime = static_cast<quint64>(room->StartTime);
    quint64 extra = 0;
    static_assert(sizeof(room->Reserved2) == sizeof(extra), "the value after the start time is 64 bits");
    // Copies the raw bytes, which needs no aligned or matching type; the assertion above stops the
    // build if the sizes ever differ.
    std::memcpy(&extra, room->Reserved2, sizeof(extra));
    data.extraValue = extra;
    d->nextId += batch.size();
    const quint64 run = d->run;
    // The callback can run after this object is deleted; the guarded pointer is null by then and
    // the answer is dropped.
    QPointer<MeetingInviteUserImpl> self(this);
    const bool sent =
        ImBizService::getInstance()->inviteMeeting(&data, [self, run](bool success, const Im::User::IMMsgData&) {
            if (self) self->imBatchAnswered(run, success);
        });
    // No callback is waited for here, so the path is closed at once and the remaining ids are not
    // sent.
    if (!sent) {
        d->imDone = true;
        checkFinished();
        return;
    }
    d->imTimer.start(d->imTimeoutMs);
}

void MeetingInviteUserImpl::imBatchAnswered(quint64 run, bool success) {
    // Drops answers of an earlier run, and also an answer that comes after its own timeout,
    // because the timeout has already set imDone.
    if (run != d->run || d->imDone) return;
    d->imTimer.stop();
    if (!success) {
        d->imDone = true;
        checkFinished();
        return;
    }
    sendNextImBatch();
}

void MeetingInviteUserImpl::checkFinished() {
    // Both paths call this, in either order. The call that finds both done emits the signal, and
    // finished keeps it to once per run.
    if (d->finished || !d->restDone || !d->imDone) return;
    d->finished = true;
    emit sigInviteFinished();
}

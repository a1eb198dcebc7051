/*
 * Sends the address list as a chain of requests. sendEmail() resets the state in Private and sends
 * the first batch; each matching answer arrives in slotSendEmailActionResult(), which calls
 * sendNextBatch() again until the list is used up and finish() reports. The state is shared by all
 * steps, so a new sendEmail() simply overwrites the run before it.
 */
#include "invite/meetinginviteemailimpl.h"

#include <QTimeZone>

#include "database/timezonetables.h"
#include "im/homerestenv.h"
#include "invite/vlmeetinginviteemailhttp.h"
#include "shell/guicommon.h"
#include "shell/loginusermgr.h"
#include "shell/vlerrormessage.h"

struct MeetingInviteEmailImpl::Private {
    VlMeetingInviteEmailHttp* http = nullptr;  // owned by the collector
    qint64 roomId = 0;
    QStringList emails;
    QString startText;
    QString zoneId;
    int nextIndex = 0;
    bool anySuccess = false;
    bool sending = false;
    QStringList awaited;  // the batch whose result is waited for
};

MeetingInviteEmailImpl::MeetingInviteEmailImpl(QObject* parent) : QObject(parent), d(std::make_unique<Private>()) {
    d->http = new VlMeetingInviteEmailHttp;
    HomeRestEnv::addGcData(d->http);
    connect(d->http, &VlMeetingInviteEmailHttp::sigSendEmailActionResult, this,
            &MeetingInviteEmailImpl::slotSendEmailActionResult);
}

MeetingInviteEmailImpl::~MeetingInviteEmailImpl() {
    // The http object belongs to the collector, so it is not deleted here: it is cut off from this
    // object first and then marked as ready for deletion.
    disconnect(d->http, nullptr, this, nullptr);
    d->http->setNeedDelete(true);
}

bool MeetingInviteEmailImpl::isSending() const { return d->sending; }

QString MeetingInviteEmailImpl::startText(const QDateTime& startTime, const QString& zoneId) {
    return startTime.toTimeZone(GuiCommon::timeZoneById(zoneId)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

void MeetingInviteEmailImpl::sendEmail(uint roomId, const QStringList& emails, const QDateTime& startTime,
                                       const QString& timeZoneCode) {
    d->roomId = static_cast<qint64>(static_cast<quint64>(roomId));
    d->emails = emails;
    // Resolved first, since the start text below is written in this zone.
    d->zoneId = ianaIdForTimeZone(timeZoneCode);
    d->startText = startText(startTime, d->zoneId);
    d->nextIndex = 0;
    d->anySuccess = false;
    d->sending = true;
    d->awaited.clear();
    sendNextBatch();
}

void MeetingInviteEmailImpl::sendNextBatch() {
    // Loops only past batches that could not be started; a started one returns and the slot
    // continues later. With 250 addresses the batches hold 100, 100 and 50.
    while (d->nextIndex < d->emails.size()) {
        const QStringList batch = d->emails.mid(d->nextIndex, kBatchSize);
        // Advanced before the request, so a failed batch is skipped and not tried again.
        d->nextIndex += batch.size();
        if (d->http->sendInviteEmail(d->roomId, batch, d->startText, d->zoneId)) {
            d->awaited = batch;
            return;
        }
        // Not sent at all (no REST pool): a failed batch.
        emit sigErrorMsg(VLErrorMessage::WebServiceResultToMsg(-1));
    }
    finish(d->anySuccess);
}

void MeetingInviteEmailImpl::finish(bool success) {
    d->sending = false;
    d->awaited.clear();
    emit sigInviteFinished(success);
}

void MeetingInviteEmailImpl::slotSendEmailActionResult(int nResult, QVariant varInfo) {
    if (!d->sending || !varInfo.canConvert<VlMeetingInviteEmail>()) return;
    const VlMeetingInviteEmail info = varInfo.value<VlMeetingInviteEmail>();
    // Only the awaited batch of this run counts; others are left behind.
    if (info.param.roomId != d->roomId || info.param.users.toList() != d->awaited) return;
    LoginUserMgr* users = LoginUserMgr::getInstance();
    if (users == nullptr || !users->isLogin()) {
        // Signed out meanwhile: nothing more is sent for this user.
        finish(false);
        return;
    }
    d->awaited.clear();
    if (nResult != 0) {
        emit sigErrorMsg(VLErrorMessage::WebServiceResultToMsg(nResult));
    } else {
        // One good batch is enough: if the first of three succeeds and the others fail, the run
        // still finishes with true.
        d->anySuccess = true;
    }
    sendNextBatch();
}

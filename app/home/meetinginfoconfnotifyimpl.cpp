/*
 * Picks the meeting-update results out of the REST answers and carries their values to the
 * receiver's own thread. A result with another type number, or whose parameter record is of
 * another class, is dropped without a signal.
 */
#include "home/meetinginfoconfnotifyimpl.h"

#include <QMetaObject>

#include "im/homerestenv.h"
#include "rest/meetingaddhttpapiaction.h"

namespace {
constexpr int kUpdateApiType = 17;
}

MeetingInfoConfNotifyImpl::MeetingInfoConfNotifyImpl() = default;

MeetingInfoConfNotifyImpl::~MeetingInfoConfNotifyImpl() = default;

void MeetingInfoConfNotifyImpl::OnHttpApiActionResult(int nResult, const HttpApiParam& param,
                                                      const HttpApiResponse& /*resp*/) {
    if (param.apiType != kUpdateApiType) return;
    const auto* update = dynamic_cast<const MeetingUpdateHttpApiParam*>(&param);
    if (update == nullptr) return;
    // Copies only: the records live for this call, and the meeting they name
    // is looked at on the UI thread.
    const uint roomId = update->roomId;
    const QString name = update->roomName;
    const QString desc = update->roomDesc;
    const QString keyCode = update->keyCode;
    // Queued even if the caller is already on that thread; Qt drops the pending call if this
    // receiver is deleted first.
    QMetaObject::invokeMethod(
        this, [this, nResult, roomId, name, desc, keyCode] { emit updateResult(nResult, roomId, name, desc, keyCode); },
        Qt::QueuedConnection);
}

int64_t MeetingInfoConfNotifyImpl::currentTime() const { return HomeRestEnv::now(); }

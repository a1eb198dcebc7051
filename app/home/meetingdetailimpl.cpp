/*
 * Loads one meeting's details into a MeetingInfo object that lives as long as its owner. load
 * stores the room id there and sends the request; the slot accepts a reply only if its login key
 * and room id still match, then ends the loading state and either fills the object or reports an
 * error text.
 */
#include "home/meetingdetailimpl.h"

#include "home/vlmeetingdetailhttp.h"
#include "im/homerestenv.h"
#include "im/meetinghttptypes.h"
#include "im/meetinginfo.h"
#include "shell/vlerrormessage.h"

class MeetingDetailImplPrivate {
public:
    explicit MeetingDetailImplPrivate(MeetingDetailImpl* owner)
        : detailHttp(new VlMeetingDetailHttp), meetingInfo(new MeetingInfo(owner)) {
        HomeRestEnv::addGcData(detailHttp);
    }

    bool loading = false;
    VlMeetingDetailHttp* detailHttp;  // the collector's once marked
    MeetingInfo* meetingInfo;         // child of the owner
};

MeetingDetailImpl::MeetingDetailImpl(QObject* parent) : QObject(parent), d(new MeetingDetailImplPrivate(this)) {
    connect(d->detailHttp, &VlMeetingDetailHttp::httpApiActionResult, this,
            &MeetingDetailImpl::slotMeetingDetailHttpActionResult);
}

MeetingDetailImpl::~MeetingDetailImpl() {
    // Disconnected first, so a late reply cannot reach this object while the wrapper, only marked
    // here, awaits collection.
    disconnect(d->detailHttp, nullptr, this, nullptr);
    d->detailHttp->setNeedDelete(true);
    delete d;
}

bool MeetingDetailImpl::loading() const { return d->loading; }

void MeetingDetailImpl::setLoading(bool loading) {
    d->loading = loading;
    emit loadingChanged(loading);
}

MeetingInfo* MeetingDetailImpl::meetingInfo() const { return d->meetingInfo; }

void MeetingDetailImpl::setMeetingInfo(MeetingInfo* meetingInfo) {
    // Copies into the owned object, so pointers from meetingInfo() stay valid. Null or the same
    // object copies nothing, but the signal still goes out.
    if (meetingInfo != nullptr && meetingInfo != d->meetingInfo) *d->meetingInfo = *meetingInfo;
    emit meetingInfoChanged(meetingInfo);
}

void MeetingDetailImpl::load(long roomId) {
    setLoading(true);
    // Set before the request, since the slot compares against it: after load(5) and load(7), the
    // reply for 5 is dropped and loading stays on.
    d->meetingInfo->setRoomId(static_cast<uint>(roomId));
    d->detailHttp->request(static_cast<uint>(roomId));
}

void MeetingDetailImpl::slotMeetingDetailHttpActionResult(int nResult, QVariant varInfo) {
    const VlMeetingDetail detail = varInfo.value<VlMeetingDetail>();
    // Only the answer to the latest load, of the current login, counts.
    if (detail.param.keyCode != VlHomeHttp::currentKeyCode() || detail.param.roomId != d->meetingInfo->roomId()) return;
    setLoading(false);
    if (nResult != 0) {
        emit signLoadError(VLErrorMessage::WebServiceResultToMsg(nResult));
        return;
    }
    d->meetingInfo->loadFromDetail(detail.response.meetingInfo);
    emit loadSuccessed();
}

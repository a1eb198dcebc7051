/*
 * Turns the list's commands into requests, windows or signals, and the replies into rows of the
 * group model. The first load creates the three HTTP wrappers, so paging, cancelling and declining
 * send nothing before it. A list reply goes into the model, while an agreed cancel or decline
 * fetches page 1 again and then announces the room. The wrappers belong to the collector and not
 * to this object, so they are cut off from it when it is destroyed.
 */
#include "home/vlmeetinglistscheduleimpl.h"

#include <QDebug>
#include <QPointer>

#include "home/meetinglistactions.h"
#include "home/vlcancelmeetinghttp.h"
#include "home/vlmeetinginfomgr.h"
#include "home/vlmeetinglistgroupmodel.h"
#include "home/vlmeetinglisthttp.h"
#include "home/vlrefusemeetinghttp.h"
#include "home/vlschedulemeetingdetailmgr.h"
#include "home/vlschedulemeetingwinmgr.h"
#include "im/homerestenv.h"
#include "im/meetinghttptypes.h"
#include "im/meetinginfo.h"
#include "invite/vlinvitationmgr.h"
#include "shell/homeactions.h"
#include "shell/logcategories.h"
#include "shell/loginuser.h"
#include "shell/loginusermgr.h"
#include "shell/meetingrecords.h"
#include "shell/vlsignaler.h"

class VlMeetingListScheduleImplPrivate {
public:
    // Runs inside the owner's constructor, after its QObject base is ready, so the owner can
    // already serve as the model's parent.
    explicit VlMeetingListScheduleImplPrivate(VlMeetingListScheduleImpl* owner)
        : q(owner), groupModel(new VlMeetingListGroupModel(owner)) {
        groupModel->setGroupBy(VlMeetingListGroupModel::ByPlannedStart);
    }
    ~VlMeetingListScheduleImplPrivate() {
        // The collector frees them once late results can no longer reach them.
        for (VlHomeHttp* wrapper : {static_cast<VlHomeHttp*>(listHttp), static_cast<VlHomeHttp*>(cancelHttp),
                                    static_cast<VlHomeHttp*>(refuseHttp)}) {
            if (wrapper == nullptr) continue;
            // Without this, a late result would call a slot of an owner whose private data is
            // being deleted. It has to come before the wrapper is handed over for deletion.
            QObject::disconnect(wrapper, nullptr, q, nullptr);
            wrapper->setNeedDelete(true);
        }
    }

    // Safe to repeat: a wrapper that exists is kept, so its signal is connected once and its
    // paging state survives later loads.
    void createWrappers() {
        if (listHttp == nullptr) {
            listHttp = new VlMeetingListHttp(1);
            // The wrapper is created without a parent, so the collector is what frees it.
            HomeRestEnv::addGcData(listHttp);
            QObject::connect(listHttp, &VlMeetingListHttp::httpApiActionResult, q,
                             &VlMeetingListScheduleImpl::slotMeetingListHttpActionResult);
        }
        if (cancelHttp == nullptr) {
            cancelHttp = new VlCancelMeetingHttp;
            HomeRestEnv::addGcData(cancelHttp);
            QObject::connect(cancelHttp, &VlCancelMeetingHttp::httpApiActionResult, q,
                             &VlMeetingListScheduleImpl::slotCancelMeetingHttpActionResult);
        }
        if (refuseHttp == nullptr) {
            refuseHttp = new VlRefuseMeetingHttp;
            HomeRestEnv::addGcData(refuseHttp);
            QObject::connect(refuseHttp, &VlRefuseMeetingHttp::httpApiActionResult, q,
                             &VlMeetingListScheduleImpl::slotRefuseMeetingHttpActionResult);
        }
    }

    VlMeetingListScheduleImpl* q;
    VlMeetingListGroupModel* groupModel;  // child of q
    VlMeetingListHttp* listHttp = nullptr;
    VlCancelMeetingHttp* cancelHttp = nullptr;
    VlRefuseMeetingHttp* refuseHttp = nullptr;
};

VlMeetingListScheduleImpl::VlMeetingListScheduleImpl(QObject* parent)
    : QObject(parent), d(new VlMeetingListScheduleImplPrivate(this)) {}

// The private object goes first, while the group model still exists; the QObject base deletes the
// model afterwards as a child.
VlMeetingListScheduleImpl::~VlMeetingListScheduleImpl() { delete d; }

VlMeetingListGroupModel* VlMeetingListScheduleImpl::getScheduleGroupModel() const { return d->groupModel; }

bool VlMeetingListScheduleImpl::load() {
    d->createWrappers();
    // The result is ignored: if a request is already in flight this one is refused, and loaded is
    // emitted all the same.
    d->listHttp->request(1);
    emit loaded();
    return true;
}

bool VlMeetingListScheduleImpl::loadMore() {
    // Counts from the last good reply, so a failed page is asked for again. After page 1 this
    // requests 2; if that fails, pageNo stays 1 and the next call requests 2 once more.
    if (d->listHttp != nullptr) d->listHttp->request(d->listHttp->paging().pageNo + 1);
    return true;
}

bool VlMeetingListScheduleImpl::loadMoreEnable() const {
    return d->listHttp != nullptr && d->listHttp->paging().nextPage;
}

void VlMeetingListScheduleImpl::clearAll() {
    // Drops an outstanding reply, which would otherwise fill the emptied model again, and lets the
    // next load go out at once.
    if (d->listHttp != nullptr) d->listHttp->clearInFlight();
    d->groupModel->clear();
}

void VlMeetingListScheduleImpl::slotMeetingListHttpActionResult(int nResult, QVariant varInfo) {
    const MeetingRecordsHttpApiResponse reply = varInfo.value<MeetingRecordsHttpApiResponse>();
    // A failed load leaves the meetings already shown in place.
    if (nResult != 0 || d->listHttp == nullptr) return;
    // The wrapper has recorded the requested page by now, so pageNo tells which page this reply
    // answers. Page 1 replaces the whole model; page 2 and later are added to it.
    const bool firstPage = d->listHttp->paging().pageNo == 1;
    if (firstPage) d->groupModel->clear();
    for (const HttpApiRoomInfo& meeting : reply.pageData) d->groupModel->addMeeting(meeting);
    // Only a replaced list calls for this; added pages do not repeat the search.
    if (firstPage) MeetingListActions::researchAll();
}

void VlMeetingListScheduleImpl::slotCancelMeetingHttpActionResult(int nResult, QVariant varParam,
                                                                  QVariant /*varInfo*/) {
    qCDebug(lcHome) << "VlMeetingListScheduleImplPrivate::ancelMeetingHttpActionResult nResult=" << nResult;
    if (nResult != 0) {
        MeetingListActions::showFailure(nResult);
        return;
    }
    if (d->listHttp != nullptr) d->listHttp->request(1);
    // The room id is taken from the request record, because the reply record is empty.
    emit signalCancelMeeting(static_cast<uint>(varParam.value<MeetingCancelHttpApiParam>().roomId));
}

void VlMeetingListScheduleImpl::slotRefuseMeetingHttpActionResult(int nResult, QVariant varParam,
                                                                  QVariant /*varInfo*/) {
    qCDebug(lcHome) << "VlMeetingListScheduleImplPrivate::refuseMeetingHttpActionResult nResult=" << nResult;
    if (nResult != 0) {
        MeetingListActions::showFailure(nResult);
        return;
    }
    // Starts again at page 1, whose reply replaces the model, so further pages have to be loaded
    // anew.
    if (d->listHttp != nullptr) d->listHttp->request(1);
    emit signalRefuseMeeting(static_cast<uint>(varParam.value<MeetingRefuseHttpApiParam>().roomId));
}

bool VlMeetingListScheduleImpl::guideScheduleMeeting() {
    HomeActions::scheduleMeeting();
    return true;
}

bool VlMeetingListScheduleImpl::startMeeting(QString strLoginRoomNo) {
    qCDebug(lcHome) << "VlMeetingListScheduleImplPrivate::startMeeting::strLoginRoomNo= " << strLoginRoomNo;
    if (MeetingListActions::refuseWhileInMeeting()) return false;
    MeetingListActions::startByNumber(strLoginRoomNo);
    return true;
}

// Only emits the join request; whoever handles the signal does the joining. With no signed-in
// user, the name and email are empty. Base 10 is fixed, so leading zeros do not matter: "0123"
// gives 123.
bool VlMeetingListScheduleImpl::join(QString strLoginRoomNo) {
    const LoginUserMgr* users = LoginUserMgr::getInstance();
    const LoginUser* user = users != nullptr ? users->loginUser() : nullptr;
    const MeetingRequest request(strLoginRoomNo.toInt(nullptr, 10), user ? user->displayName() : QString(),
                                 user ? user->email() : QString());
    emit VLSignaler::getInstance()->sig_meeting_joinRequest(request);
    return true;
}

bool VlMeetingListScheduleImpl::details(uint nRoomId) {
    if (VlScheduleMeetingDetailMgr* mgr = VlScheduleMeetingDetailMgr::getInstance()) {
        mgr->setRoomId(nRoomId);
        mgr->show();
    }
    return true;
}

bool VlMeetingListScheduleImpl::invite(uint nRoomId) {
    qCDebug(lcHome) << "VlMeetingListScheduleImplPrivate::invite::nRoomId= " << nRoomId;
    if (VlInvitationMgr* mgr = VlInvitationMgr::getInstance()) {
        mgr->setRoomId(nRoomId);
        mgr->show();
    }
    return true;
}

bool VlMeetingListScheduleImpl::edit(uint nRoomId) {
    qCDebug(lcHome) << "VlMeetingListScheduleImplPrivate::edit::nRoomId= " << nRoomId;
    // Checked before the model is searched: a running meeting gets the info window instead of the
    // edit window.
    if (HomeRestEnv::isRunningMeetingShown(nRoomId)) {
        if (VlMeetingInfoMgr* info = VlMeetingInfoMgr::getInstance()) info->show();
        return true;
    }
    MeetingInfo found;
    // Only tests that the meeting is in the loaded list; the details copied to found are not used.
    // An unknown room opens nothing, yet the call returns true.
    if (!d->groupModel->findGroupItemInfo(nRoomId, &found)) return true;
    if (VlScheduleMeetingWinMgr* mgr = VlScheduleMeetingWinMgr::getInstance()) {
        mgr->setRoomId(nRoomId);
        mgr->show();
    }
    return true;
}

bool VlMeetingListScheduleImpl::cancel(uint nRoomId) {
    qCDebug(lcHome) << "VlMeetingListScheduleImplPrivate::cancel::nRoomId= " << nRoomId;
    // The confirmation may be answered after this object is gone. The guarded pointer is then null
    // and the callback does nothing, where a plain this would dangle.
    QPointer<VlMeetingListScheduleImpl> self(this);
    MeetingListActions::confirm("VL00811", QString::fromUtf8("确定取消预约会议？"), [self, nRoomId] {
        if (self && self->d->cancelHttp != nullptr) self->d->cancelHttp->request(nRoomId);
    });
    // True says only that the question was put, not that the user agreed or that a request was
    // sent.
    return true;
}

// Works as cancel does, with the refuse wrapper: the request goes out on confirmation, and the
// result arrives in slotRefuseMeetingHttpActionResult.
bool VlMeetingListScheduleImpl::decline(uint nRoomId) {
    qCDebug(lcHome) << "VlMeetingListScheduleImplPrivate::decline::nRoomId= " << nRoomId;
    QPointer<VlMeetingListScheduleImpl> self(this);
    MeetingListActions::confirm("VL00813", QString::fromUtf8("确定放弃参加会议？"), [self, nRoomId] {
        if (self && self->d->refuseHttp != nullptr) self->d->refuseHttp->request(nRoomId);
    });
    return true;
}

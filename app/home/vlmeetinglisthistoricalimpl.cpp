/*
 * Runs the past-meetings list: it fetches pages from the server into a group model and handles the
 * user's actions on a meeting. load creates the two request wrappers and asks for page 1, loadMore
 * asks for the page after the last one received, and the result slot fills the model. A confirmed
 * removal goes to the server first; on success the list is fetched again and
 * signalHistoricalMeetingRemove tells others, such as the history window, about it.
 */
#include "home/vlmeetinglisthistoricalimpl.h"

#include <QDebug>
#include <QPointer>

#include "home/meetinglistactions.h"
#include "home/vlhistoricalmeetinginfomgr.h"
#include "home/vlmeetinglistgroupmodel.h"
#include "home/vlmeetinglisthttp.h"
#include "home/vlremovemeetinghttp.h"
#include "im/homerestenv.h"
#include "im/meetinghttptypes.h"
#include "im/meetinginfo.h"
#include "shell/homeactions.h"
#include "shell/logcategories.h"

class VlMeetingListHistoricalImplPrivate {
public:
    explicit VlMeetingListHistoricalImplPrivate(VlMeetingListHistoricalImpl* owner)
        : q(owner), groupModel(new VlMeetingListGroupModel(owner)) {
        groupModel->setGroupBy(VlMeetingListGroupModel::ByRealStart);
    }
    ~VlMeetingListHistoricalImplPrivate() {
        // The wrappers are registered with HomeRestEnv, so they are marked for deletion instead of
        // deleted here. Disconnecting first keeps a late result from reaching q, which is being
        // destroyed. The casts give both pointers one type for the loop.
        for (VlHomeHttp* wrapper : {static_cast<VlHomeHttp*>(listHttp), static_cast<VlHomeHttp*>(removeHttp)}) {
            if (wrapper == nullptr) continue;
            QObject::disconnect(wrapper, nullptr, q, nullptr);
            wrapper->setNeedDelete(true);
        }
    }

    // Runs on each load but creates a wrapper only once, so the connections are not doubled. Until
    // the first load both pointers are null, which is why the other methods test them.
    void createWrappers() {
        if (listHttp == nullptr) {
            listHttp = new VlMeetingListHttp(2);
            HomeRestEnv::addGcData(listHttp);
            QObject::connect(listHttp, &VlMeetingListHttp::httpApiActionResult, q,
                             &VlMeetingListHistoricalImpl::slotMeetingListHttpActionResult);
        }
        if (removeHttp == nullptr) {
            removeHttp = new VlRemoveMeetingHttp;
            HomeRestEnv::addGcData(removeHttp);
            QObject::connect(removeHttp, &VlRemoveMeetingHttp::httpApiActionResult, q,
                             &VlMeetingListHistoricalImpl::slotRemoveMeetingHttpActionResult);
        }
    }

    VlMeetingListHistoricalImpl* q;
    VlMeetingListGroupModel* groupModel;  // child of q
    VlMeetingListHttp* listHttp = nullptr;
    VlRemoveMeetingHttp* removeHttp = nullptr;
};

VlMeetingListHistoricalImpl::VlMeetingListHistoricalImpl(QObject* parent)
    : QObject(parent), d(new VlMeetingListHistoricalImplPrivate(this)) {}

VlMeetingListHistoricalImpl::~VlMeetingListHistoricalImpl() { delete d; }

VlMeetingListGroupModel* VlMeetingListHistoricalImpl::getHistoricalGroupModel() const { return d->groupModel; }

bool VlMeetingListHistoricalImpl::load() {
    d->createWrappers();
    d->listHttp->request(1);
    emit loaded();
    return true;
}

bool VlMeetingListHistoricalImpl::loadMore() {
    // pageNo advances only when a page arrives successfully: after page 2 this asks for 3, and
    // after a failure it asks for 3 again. The wrapper refuses a call while another request is in
    // flight.
    if (d->listHttp != nullptr) d->listHttp->request(d->listHttp->paging().pageNo + 1);
    return true;
}

bool VlMeetingListHistoricalImpl::loadMoreEnable() const {
    return d->listHttp != nullptr && d->listHttp->paging().nextPage;
}

void VlMeetingListHistoricalImpl::clearAll() {
    // Forgetting the running request comes first; its late answer no longer matches the wrapper's
    // current id and cannot refill the emptied list.
    if (d->listHttp != nullptr) d->listHttp->clearInFlight();
    d->groupModel->clear();
}

void VlMeetingListHistoricalImpl::slotMeetingListHttpActionResult(int nResult, QVariant varInfo) {
    const MeetingRecordsHttpApiResponse reply = varInfo.value<MeetingRecordsHttpApiResponse>();
    // A failed request leaves the meetings already shown in place.
    if (nResult != 0 || d->listHttp == nullptr) return;
    // The wrapper updates its paging before it emits, so pageNo is the page this reply belongs to.
    // Page 1 replaces the list; later pages are added to it.
    const bool firstPage = d->listHttp->paging().pageNo == 1;
    if (firstPage) d->groupModel->clear();
    for (const HttpApiRoomInfo& meeting : reply.pageData) d->groupModel->addMeeting(meeting);
    if (firstPage) MeetingListActions::researchAll();
}

void VlMeetingListHistoricalImpl::slotRemoveMeetingHttpActionResult(int nResult, QVariant varInfo) {
    qCDebug(lcHome) << "VlMeetingListHistoricalImplPrivate::removeMeetingHttpActionResult nResult=" << nResult;
    // The user confirmed the removal; a silent failure would look like it was ignored.
    if (nResult != 0) {
        MeetingListActions::showFailure(nResult);
        return;
    }
    // The row is not taken out locally: the arrival of a fresh page 1 rebuilds the whole list.
    if (d->listHttp != nullptr) d->listHttp->request(1);
    const MeetingRemoveHttpApiParam request = varInfo.value<MeetingRemoveHttpApiParam>();
    // The room number and id come from the request, which the remove wrapper sends back as
    // varInfo.
    emit signalHistoricalMeetingRemove(QString::fromStdString(request.loginRoomNo), static_cast<uint>(request.roomId));
}

bool VlMeetingListHistoricalImpl::guideStartMeeting() {
    HomeActions::startMeeting();
    return true;
}

bool VlMeetingListHistoricalImpl::startMeeting(QString strLoginRoomNo) {
    // False means the start was refused because of a current meeting; true means it was passed on,
    // not that the meeting began.
    if (MeetingListActions::refuseWhileInMeeting()) return false;
    MeetingListActions::startByNumber(strLoginRoomNo);
    return true;
}

bool VlMeetingListHistoricalImpl::details(uint nRoomId) {
    MeetingInfo found;
    if (!d->groupModel->findGroupItemInfo(nRoomId, &found)) {
        qCDebug(lcHome) << "VlMeetingListHistoricalImplPrivate::details::findGroupItemInfo failed,nRoomId=" << nRoomId;
        // True is returned even when the room is not in the loaded pages, so callers cannot use it
        // to detect a miss.
        return true;
    }
    if (VlHistoricalMeetingInfoMgr* mgr = VlHistoricalMeetingInfoMgr::getInstance()) {
        // The manager copies the record, so found may go out of scope. Filling comes before show
        // so that the window opens with this meeting's data.
        mgr->setMeetingInfo(&found);
        mgr->show();
    }
    return true;
}

bool VlMeetingListHistoricalImpl::delHistorical(QString strLoginNo, uint nRoomId) {
    // The list may be destroyed while the question is open; the QPointer then turns null and the
    // answer is dropped. Number and id are captured by value because the callback can outlive this
    // call.
    QPointer<VlMeetingListHistoricalImpl> self(this);
    MeetingListActions::confirm("VL10113", QString::fromUtf8("确定要删除该会议吗？"), [self, strLoginNo, nRoomId] {
        if (self && self->d->removeHttp != nullptr) self->d->removeHttp->request(strLoginNo, nRoomId);
    });
    return true;
}

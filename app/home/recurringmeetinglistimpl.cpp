/*
 * Loads the recurring meetings page by page into a list model and carries out the actions on a
 * row. load asks for page 1 and loadMore for the page after the current one; the answers reach
 * slotMeetingListHttpActionResult, which fills the model. cancel sends an update whose answer
 * reaches slotCancelRepeatResult and ends in a success or a failure signal. The request objects
 * are not deleted here: they are registered with HomeRestEnv and the destructor only marks them as
 * no longer needed.
 */
#include "home/recurringmeetinglistimpl.h"

#include <QDateTime>
#include <QDebug>

#include "home/meetinglistmodel.h"
#include "home/recurringmeetingdetailwinmgr.h"
#include "home/vlmeetinginfomgr.h"
#include "home/vlmeetinglisthttp.h"
#include "home/vlmeetingupdatehttp.h"
#include "home/vlschedulemeetingwinmgr.h"
#include "im/homerestenv.h"
#include "im/meetinghttptypes.h"
#include "im/meetinginfo.h"
#include "im/vlmeetingstatus.h"
#include "shell/logcategories.h"
#include "shell/vlerrormessage.h"

namespace {
constexpr int kRecurringList = 3;

// The seconds are the fixed text "00", so a time is cut down to its minute: 90 gives "1970-01-01
// 00:01:00".
QString utcText(qlonglong seconds) {
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd HH:mm:00"));
}
}  // namespace

class RecurringMeetingListImplPrivate {
public:
    explicit RecurringMeetingListImplPrivate(RecurringMeetingListImpl* owner)
        : model(new MeetingListModel(owner)), updateHttp(new VlMeetingUpdateHttp) {
        HomeRestEnv::addGcData(updateHttp);
    }

    MeetingListModel* model;                // child of the owner
    VlMeetingListHttp* listHttp = nullptr;  // made by the first load; the collector's once marked
    VlMeetingUpdateHttp* updateHttp;        // the collector's once marked
};

RecurringMeetingListImpl::RecurringMeetingListImpl(QObject* parent)
    : QObject(parent), d(new RecurringMeetingListImplPrivate(this)) {
    connect(d->updateHttp, &VlMeetingUpdateHttp::sigMeetingUpdateResult, this,
            &RecurringMeetingListImpl::slotCancelRepeatResult);
}

RecurringMeetingListImpl::~RecurringMeetingListImpl() {
    // The request objects can outlive this one and the slots read d, so the connections are cut
    // before d is deleted.
    disconnect(d->updateHttp, nullptr, this, nullptr);
    if (d->listHttp != nullptr) {
        disconnect(d->listHttp, nullptr, this, nullptr);
        d->listHttp->setNeedDelete(true);
    }
    d->updateHttp->setNeedDelete(true);
    delete d;
}

MeetingListModel* RecurringMeetingListImpl::getRecurringMeetingListModel() const { return d->model; }

bool RecurringMeetingListImpl::load() {
    // Made once and then reused, so the slot is connected once; a second connection would add the
    // rows of each later page twice.
    if (d->listHttp == nullptr) {
        d->listHttp = new VlMeetingListHttp(kRecurringList);
        HomeRestEnv::addGcData(d->listHttp);
        connect(d->listHttp, &VlMeetingListHttp::httpApiActionResult, this,
                &RecurringMeetingListImpl::slotMeetingListHttpActionResult);
    }
    d->listHttp->request(1);
    emit loaded();
    return true;
}

bool RecurringMeetingListImpl::loadMore() {
    if (d->listHttp == nullptr) return true;
    // With pageNo at 2 this asks for page 3. Whether there is a next page is not checked here;
    // loadMoreEnable tells that.
    d->listHttp->request(d->listHttp->paging().pageNo + 1);
    return true;
}

bool RecurringMeetingListImpl::loadMoreEnable() const {
    return d->listHttp != nullptr && d->listHttp->paging().nextPage;
}

bool RecurringMeetingListImpl::details(uint nRoomId) {
    MeetingInfo found;
    // Only rows already loaded can be found. An unknown id opens nothing and still returns true.
    if (!d->model->findByRoomId(nRoomId, &found)) return true;
    if (RecurringMeetingDetailWinMgr* mgr = RecurringMeetingDetailWinMgr::getInstance()) {
        mgr->setMeeting(found.num(), found.roomId(), found.host());
        mgr->show();
    }
    return true;
}

bool RecurringMeetingListImpl::edit(uint nRoomId) {
    qCDebug(lcHome) << "RecurringMeetingListImplPrivate::edit::nRoomId= " << nRoomId;
    const VlMeetingStatus* status = VlMeetingStatus::getInstance();
    // The meeting-info window is meant for the meeting the user is in right now, and only if
    // HomeRestEnv reports it as shown. Any other case goes on to the scheduling window.
    const bool running = status != nullptr && status->isInMeeting() && status->curRoomId() == nRoomId;
    if (running && HomeRestEnv::isRunningMeetingShown(nRoomId)) {
        if (VlMeetingInfoMgr* info = VlMeetingInfoMgr::getInstance()) info->show();
        return true;
    }
    if (VlScheduleMeetingWinMgr* mgr = VlScheduleMeetingWinMgr::getInstance()) {
        mgr->setRoomId(static_cast<qulonglong>(nRoomId));
        mgr->show();
    }
    return true;
}

bool RecurringMeetingListImpl::cancel(uint nRoomId, QString strMeetingName, qlonglong tStartTime, qlonglong tEndTime,
                                      QString strTimeZoneIana, QString strMeetingDesc) {
    qCDebug(lcHome) << "RecurringMeetingListImplPrivate::cancel::nRoomId= " << nRoomId;
    // Only the repeat flag is set on this blank record; the name, times, zone and description go
    // as separate arguments.
    MeetingInfo single;
    single.setIsRepeat(false);
    d->updateHttp->request(nRoomId, strMeetingName, utcText(tStartTime), utcText(tEndTime), strTimeZoneIana,
                           strMeetingDesc, &single);
    return true;
}

bool RecurringMeetingListImpl::clear() {
    if (d->listHttp != nullptr) d->listHttp->clearInFlight();
    d->model->clear();
    return true;
}

void RecurringMeetingListImpl::slotMeetingListHttpActionResult(int nResult, QVariant varInfo) {
    if (nResult != 0 || d->listHttp == nullptr) return;
    const MeetingRecordsHttpApiResponse reply = varInfo.value<MeetingRecordsHttpApiResponse>();
    // Page 1 replaces the list and later pages add to it. A failed answer has already returned
    // above, so the rows loaded so far stay.
    if (d->listHttp->paging().pageNo == 1) d->model->clear();
    for (const HttpApiRoomInfo& room : reply.pageData) {
        MeetingInfo info;
        info.loadFromDetail(room);
        d->model->append(&info);
    }
}

void RecurringMeetingListImpl::slotCancelRepeatResult(int nResult, QVariant varInfo) {
    const VlMeetingUpdate update = varInfo.value<VlMeetingUpdate>();
    // A different key code means that the request was made under another login; its answer is
    // dropped without either signal.
    if (update.param.keyCode != VlHomeHttp::currentKeyCode()) return;
    const uint roomId = update.param.roomId;
    // Only a cancel the server took counts; a refused one leaves the meeting repeating.
    if (nResult != 0) {
        emit signalCancelRepeatFailed(roomId, VLErrorMessage::WebServiceResultToMsg(nResult));
        return;
    }
    emit signalCancelRepeat(roomId);
}

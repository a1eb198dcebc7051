/*
 * Drives the past-meeting window. loadEx starts the meeting list; its reply fills the list model,
 * picks a meeting and calls loadContent, which copies the record and asks for the first page of
 * attendees, invited users and messages. Those three replies share pageResult, which fills the
 * models and ends the loading state. Replies come later through the event loop, so each is checked
 * against the current user and room before it is used.
 */
#include "home/historicalmeetinginfoimpl.h"

#include <QDebug>
#include <QPointer>
#include <functional>

#include "home/attendeeslistmodel.h"
#include "home/historicalmeetingattendeeshttpimpl.h"
#include "home/historicalmeetingcontent.h"
#include "home/historicalmeetinginviterhttpimpl.h"
#include "home/historicalmeetinglisthttpimpl.h"
#include "home/historicalmeetingmsghttpimpl.h"
#include "home/inviterlistmodel.h"
#include "home/meetinglistmodel.h"
#include "home/msglistmodel.h"
#include "im/homerestenv.h"
#include "im/meetinghttptypes.h"
#include "im/meetinginfo.h"
#include "shell/logcategories.h"
#include "shell/uithread.h"
#include "shell/vlerrormessage.h"

// Holds the REST wrappers and the loading state. The three page wrappers are created once and
// reused for each meeting, while the list wrapper is replaced on each load.
class HistoricalMeetingInfoImplPrivate {
public:
    explicit HistoricalMeetingInfoImplPrivate(HistoricalMeetingInfoImpl* owner)
        : q(owner),
          attendeesHttp(new HistoricalMeetingAttendeesHttpImpl),
          inviterHttp(new HistoricalMeetingInviterHttpImpl),
          msgHttp(new HistoricalMeetingMsgHttpImpl) {
        // From here on the collector owns the wrappers, which is why they have no parent and are
        // not deleted in this class.
        HomeRestEnv::addGcData(attendeesHttp);
        HomeRestEnv::addGcData(inviterHttp);
        HomeRestEnv::addGcData(msgHttp);
        // The signal is emitted on a pool thread and the receiver lives on the UI thread, so the
        // slots run queued on the UI thread.
        QObject::connect(attendeesHttp, &HistoricalMeetingHttp::httpApiActionResult, q,
                         &HistoricalMeetingInfoImpl::slotAttendeeHttpActionResult);
        QObject::connect(inviterHttp, &HistoricalMeetingHttp::httpApiActionResult, q,
                         &HistoricalMeetingInfoImpl::slotInviterHttpActionResult);
        QObject::connect(msgHttp, &HistoricalMeetingHttp::httpApiActionResult, q,
                         &HistoricalMeetingInfoImpl::slotMsgHttpActionResult);
    }

    ~HistoricalMeetingInfoImplPrivate() {
        // The collector owns the wrappers; late results reach nobody once
        // the view-model is gone.
        if (listHttp != nullptr) {
            listHttp->cancel();
            listHttp->setNeedDelete(true);
        }
        // The list type is spelled out because the three pointers have different types, from which
        // a plain braced list could not be deduced.
        for (HistoricalMeetingHttp* http :
             std::initializer_list<HistoricalMeetingHttp*>{attendeesHttp, inviterHttp, msgHttp}) {
            QObject::disconnect(http, nullptr, q, nullptr);
            http->setNeedDelete(true);
        }
    }

    // Shared steps of the three page results. False: dropped.
    bool acceptPage(HistoricalMeetingHttp* http, const QVariant& varReqParam) const {
        const MeetingGetHttpApiParam param = varReqParam.value<MeetingGetHttpApiParam>();
        // The request was made for another user, so its rows must not show up for this one.
        if (param.keyCode != HistoricalMeetingHttp::currentKeyCode()) return false;
        // The wrapper is reused, so its room id is that of the latest loadContent. A reply for
        // room 41 that arrives after a switch to room 42 fails this comparison.
        return http->roomId().toUInt() == param.roomId;
    }

    // Row has to be the element type that the wrapper's rows() packs, and Model needs clear() and
    // an append() that takes a Row.
    template <typename Row, typename Model>
    void pageResult(HistoricalMeetingHttp* http, Model* model, const std::function<void(int)>& setTotal,
                    const char* name, int nResult, const QVariant& varInfo, const QVariant& varReqParam) {
        qCDebug(lcHome) << "HistoricalMeetingInfoImplPrivate::" << name << "HttpActionResult::nResult=" << nResult
                        << "  varInfo=" << varInfo;
        // A dropped reply leaves the rows, the loading state and pendingFirstPages alone, as they
        // now belong to another load.
        if (!acceptPage(http, varReqParam)) return;
        // A failed page keeps the rows that are already shown.
        if (nResult != 0) {
            const QString text = VLErrorMessage::WebServiceResultToMsg(nResult);
            qCDebug(lcHome) << name << "HttpActionResult::strError=" << text;
            emit q->signLoadError(text);
            q->setLoading(http->busy());
            return;
        }
        const QVector<Row> rows = varInfo.value<QVector<Row>>();
        // Old rows are cleared only now that their replacement is here, not when the request
        // starts. Later pages skip this and are added below the existing rows.
        if (varReqParam.value<MeetingGetHttpApiParam>().pageNo == 1) {
            model->clear();
            setTotal(http->dataTotal());
            // Three first pages are awaited after loadContent, so the count runs 3, 2, 1, 0 and
            // loading ends with the last one, whichever tab that is. The check keeps a further
            // first page from taking the count below 0.
            if (pendingFirstPages > 0) --pendingFirstPages;
            if (pendingFirstPages == 0) q->setLoading(false);
        } else {
            q->setLoading(http->busy());
        }
        if (std::is_same<Row, AttendeesInfo>::value)
            qCDebug(lcHome) << "attendeeHttpActionResult vecInfo.size=" << rows.size();
        for (const Row& row : rows) model->append(row);
    }

    // Drops the current list wrapper (if any) and starts a fresh one.
    void restartList() {
        if (listHttp != nullptr) {
            listHttp->cancel();
            listHttp->setNeedDelete(true);
            QObject::disconnect(listHttp, &HistoricalMeetingHttp::httpApiActionResult, q,
                                &HistoricalMeetingInfoImpl::slotMeetingListHttpActionResult);
        }
        // A new wrapper also starts with fresh paging values: page 1, and a next page assumed
        // until a reply says otherwise.
        listHttp = new HistoricalMeetingListHttpImpl;
        HomeRestEnv::addGcData(listHttp);
        QObject::connect(listHttp, &HistoricalMeetingHttp::httpApiActionResult, q,
                         &HistoricalMeetingInfoImpl::slotMeetingListHttpActionResult);
    }

    bool loadMorePage(HistoricalMeetingHttp* http, const char* name) {
        qCDebug(lcHome) << "HistoricalMeetingInfoImplPrivate::" << name << "::strRoomNo=" << http->roomNo()
                        << " strRoomId=" << http->roomId();
        // Counts from the last page that was stored, so after page 2 this asks for page 3. Whether
        // the request was accepted shows in the busy flag, not in the return value.
        http->request(http->pageNo() + 1);
        q->setLoading(http->busy());
        return true;
    }

    HistoricalMeetingInfoImpl* q;
    // Null until the first load, so users outside loadEx have to check it.
    HistoricalMeetingListHttpImpl* listHttp = nullptr;
    HistoricalMeetingAttendeesHttpImpl* attendeesHttp;
    HistoricalMeetingInviterHttpImpl* inviterHttp;
    HistoricalMeetingMsgHttpImpl* msgHttp;
    // First pages still awaited for the meeting on display.
    int pendingFirstPages = 3;
    // Before the list arrives, the id of the meeting to select; afterwards, the id of the one
    // shown.
    QString realLoadRoomId;
    // Row of the shown meeting in the list model.
    int curIndex = 0;
};

HistoricalMeetingInfoImpl::HistoricalMeetingInfoImpl(QObject* parent)
    : QObject(parent), m_list(new MeetingListModel(this)), m_content(new HistoricalMeetingContent(this)) {
    // Created last, since the slots it connects use the list and content models.
    d = std::make_unique<HistoricalMeetingInfoImplPrivate>(this);
}

// Destroying d releases the wrappers first; the two models follow later as children of this
// object.
HistoricalMeetingInfoImpl::~HistoricalMeetingInfoImpl() = default;

void HistoricalMeetingInfoImpl::setLoading(bool bol) {
    m_loading = bol;
    // Sent even when the value is unchanged, so receivers may see the same state several times in
    // a row.
    emit loadingChanged(bol);
}

QString HistoricalMeetingInfoImpl::realLoadRoomId() const { return d->realLoadRoomId; }

void HistoricalMeetingInfoImpl::setRealLoadRoomId(const QString& roomId) {
    d->realLoadRoomId = roomId;
    emit realLoadRoomIdChanged(roomId);
}

int HistoricalMeetingInfoImpl::curIndex() const { return d->curIndex; }

void HistoricalMeetingInfoImpl::setCurIndex(int index) {
    d->curIndex = index;
    emit curIndexChanged(index);
}

HistoricalMeetingListHttpImpl* HistoricalMeetingInfoImpl::listHttp() const { return d->listHttp; }
HistoricalMeetingAttendeesHttpImpl* HistoricalMeetingInfoImpl::attendeesHttp() const { return d->attendeesHttp; }
HistoricalMeetingInviterHttpImpl* HistoricalMeetingInfoImpl::inviterHttp() const { return d->inviterHttp; }
HistoricalMeetingMsgHttpImpl* HistoricalMeetingInfoImpl::msgHttp() const { return d->msgHttp; }

bool HistoricalMeetingInfoImpl::load(QString strRoomNo, QString strRoomId) {
    return loadEx(nullptr, strRoomNo, strRoomId);
}

bool HistoricalMeetingInfoImpl::loadEx(MeetingInfo* info, QString strRoomNo, QString strRoomId) {
    // Comes first, so that the request below goes to a wrapper without any earlier state.
    d->restartList();
    m_list->clear();
    // Put in before any reply, so this meeting takes row 0 and the past ones follow. Other status
    // values are left out of the list.
    if (info != nullptr && (info->meetingStatus() == 0 || info->meetingStatus() == 1)) m_list->append(info);
    // Set without its change signal: this is only a wish until the list arrives, and loadContent
    // announces the meeting that is really shown.
    d->realLoadRoomId = strRoomId;
    d->listHttp->setRoomNo(strRoomNo);
    d->listHttp->request(1);
    setLoading(d->listHttp->busy());
    return true;
}

bool HistoricalMeetingInfoImpl::loadMore() {
    // There is nothing to continue before the first load.
    if (d->listHttp == nullptr) return false;
    d->listHttp->request(d->listHttp->pageNo() + 1);
    setLoading(d->listHttp->busy());
    return true;
}

// Already true between load and the first reply, because a new wrapper assumes a next page.
bool HistoricalMeetingInfoImpl::loadMoreEnable() { return d->listHttp != nullptr && d->listHttp->nextPage(); }

bool HistoricalMeetingInfoImpl::loadContent(QString strRoomNo, QString strRoomId) {
    qCDebug(lcHome) << "HistoricalMeetingInfoImplPrivate::loadContent::strRoomNo=" << strRoomNo
                    << " strRoomId=" << strRoomId;
    bool ok = false;
    const uint roomId = strRoomId.toUInt(&ok);
    // toUInt gives 0 for text that is not a number; without the ok check such an id could match a
    // meeting with id 0.
    const int row = ok ? m_list->rowOfRoomId(roomId) : -1;
    MeetingInfo* info = row >= 0 ? m_list->at(row) : nullptr;
    // A meeting that is not in the list changes nothing, and the caller still gets true.
    if (info == nullptr) return true;
    m_content->setMeetingInfo(info);
    for (HistoricalMeetingHttp* http :
         std::initializer_list<HistoricalMeetingHttp*>{d->attendeesHttp, d->inviterHttp, d->msgHttp}) {
        // Both ids are set before the request: acceptPage later compares the reply with this room
        // id.
        http->setRoomNo(strRoomNo);
        http->setRoomId(strRoomId);
        http->request(1);
    }
    // Setting this after the requests is early enough, as their replies are queued and cannot be
    // handled before this method returns to the event loop.
    d->pendingFirstPages = 3;
    setRealLoadRoomId(strRoomId);
    setCurIndex(row);
    // Switched on whatever the busy flags say; pageResult switches it off.
    setLoading(true);
    return true;
}

bool HistoricalMeetingInfoImpl::loadAttendeesMore() { return d->loadMorePage(d->attendeesHttp, "loadAttendeesMore"); }
bool HistoricalMeetingInfoImpl::loadInviterIMore() { return d->loadMorePage(d->inviterHttp, "loadInviterIMore"); }
bool HistoricalMeetingInfoImpl::loadMsgMore() { return d->loadMorePage(d->msgHttp, "loadMsgMore"); }
bool HistoricalMeetingInfoImpl::loadAttendeesMoreEnable() { return d->attendeesHttp->nextPage(); }
bool HistoricalMeetingInfoImpl::loadInviterIMoreEnable() { return d->inviterHttp->nextPage(); }
bool HistoricalMeetingInfoImpl::loadMsgMoreEnable() { return d->msgHttp->nextPage(); }

void HistoricalMeetingInfoImpl::slotMeetingListHttpActionResult(int nResult, QVariant varInfo, QVariant varReqParam) {
    VL_ASSERT_UI_THREAD();
    qCDebug(lcHome) << "HistoricalMeetingInfoImplPrivate::meetingListHttpActionResult::nResult=" << nResult
                    << "  varInfo=" << varInfo.typeName();
    // A call without such a sender goes on and is judged by the user and the room number alone.
    if (auto* from = qobject_cast<HistoricalMeetingListHttpImpl*>(sender()); from != nullptr && from != d->listHttp) {
        // Sent just before its load was replaced.
        qCDebug(lcHome)
            << "HistoricalMeetingInfoImplPrivate::meetingListHttpActionResult late result of a replaced load";
        return;
    }
    const MeetingRecordsHttpApiParam param = varReqParam.value<MeetingRecordsHttpApiParam>();
    if (param.keyCode != HistoricalMeetingHttp::currentKeyCode()) return;
    // The reply belongs to a load for another room.
    if (d->listHttp != nullptr && d->listHttp->roomNo() != param.loginRoomNo) return;
    const bool busy = d->listHttp != nullptr && d->listHttp->busy();
    if (nResult != 0) {
        const QString text = VLErrorMessage::WebServiceResultToMsg(nResult);
        qCDebug(lcHome) << "meetingListHttpActionResult::strError=" << text;
        emit signLoadError(text);
        setLoading(busy);
        return;
    }
    const QVector<HttpApiRoomInfo> records = varInfo.value<QVector<HttpApiRoomInfo>>();
    for (const HttpApiRoomInfo& record : records) {
        // The record is freed at the end of each turn, so the list must not hold on to this
        // pointer.
        const std::unique_ptr<MeetingInfo> info = meetingInfoFromDetail(record);
        m_list->append(info.get());
    }
    // Counts the whole list, so a meeting that loadEx put in beforehand is enough to suppress the
    // signal.
    if (m_list->rowCount() == 0) {
        emit signalNoMeetingHisRecord();
        setLoading(busy);
        return;
    }
    bool ok = false;
    // Looks for the wanted meeting among all rows loaded so far. If id 42 sits in row 3, row 3 is
    // chosen; an unknown id or one that is not a number falls back to row 0, which exists because
    // the list is not empty.
    const uint wanted = d->realLoadRoomId.toUInt(&ok);
    int row = ok ? m_list->rowOfRoomId(wanted) : -1;
    if (row < 0) row = 0;
    const MeetingInfo* chosen = m_list->at(row);
    // This stores the chosen id, so when loadMore brings another page the same meeting is picked
    // again instead of row 0.
    loadContent(chosen->num(), QString::number(chosen->roomId()));
}

void HistoricalMeetingInfoImpl::slotAttendeeHttpActionResult(int nResult, QVariant varInfo, QVariant varReqParam) {
    VL_ASSERT_UI_THREAD();
    // Row is named because it cannot be deduced from the arguments; it decides how the reply is
    // unpacked. The lambda directs the total to this tab's counter.
    d->pageResult<AttendeesInfo>(
        d->attendeesHttp, m_content->attendeesModel(), [this](int total) { m_content->setAttendeesCount(total); },
        "attendee", nResult, varInfo, varReqParam);
}

void HistoricalMeetingInfoImpl::slotInviterHttpActionResult(int nResult, QVariant varInfo, QVariant varReqParam) {
    VL_ASSERT_UI_THREAD();
    // The wrapper, row type, model and counter have to belong to the same tab; a row type that
    // does not match the reply would unpack to no rows.
    d->pageResult<InviterInfo>(
        d->inviterHttp, m_content->inviterModel(), [this](int total) { m_content->setInviterCount(total); }, "inviter",
        nResult, varInfo, varReqParam);
}

void HistoricalMeetingInfoImpl::slotMsgHttpActionResult(int nResult, QVariant varInfo, QVariant varReqParam) {
    VL_ASSERT_UI_THREAD();
    // Chat messages take the same path, so their first page also counts towards the end of
    // loading.
    d->pageResult<MsgInfo>(
        d->msgHttp, m_content->msgModel(), [this](int total) { m_content->setMsgCount(total); }, "msg", nResult,
        varInfo, varReqParam);
}

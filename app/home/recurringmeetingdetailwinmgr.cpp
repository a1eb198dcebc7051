/*
 * Keeps the single manager of the recurring-meeting detail window and filters outside notices for
 * it. The constructor subscribes to the IM service, the signaler and two meeting lists. Their
 * slots compare a notice with the stored room number where they need to and then signal the window
 * to reload. getInstance gives null before createInstance and after destroyInstance.
 */
#include "home/recurringmeetingdetailwinmgr.h"

#include <QDebug>

#include "home/recurringmeetinglistimpl.h"
#include "home/vlmeetinglisthistoricalimpl.h"
#include "home/vlmeetinglistmgr.h"
#include "im/imbizservice.h"
#include "shell/logcategories.h"
#include "shell/vlsignaler.h"

namespace {
RecurringMeetingDetailWinMgr* g_instance = nullptr;
}

RecurringMeetingDetailWinMgr* RecurringMeetingDetailWinMgr::createInstance() {
    if (g_instance == nullptr) g_instance = new RecurringMeetingDetailWinMgr;
    return g_instance;
}

RecurringMeetingDetailWinMgr* RecurringMeetingDetailWinMgr::getInstance() { return g_instance; }

void RecurringMeetingDetailWinMgr::destroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

RecurringMeetingDetailWinMgr::RecurringMeetingDetailWinMgr(QObject* parent) : VlQuickWinMgr(parent) {
    // A service that does not exist at this moment is skipped and not connected later, so it has
    // to be created before this manager for its notices to arrive.
    if (ImBizService* im = ImBizService::getInstance())
        connect(im, &ImBizService::sgl_recvMeetingMsg, this, &RecurringMeetingDetailWinMgr::refreshEx);
    connect(VLSignaler::getInstance(), &VLSignaler::sig_meeting_stopResponse, this,
            &RecurringMeetingDetailWinMgr::refresh);
    if (VlMeetingListMgr* lists = VlMeetingListMgr::getInstance()) {
        connect(lists->getHistoricalImpl(), &VlMeetingListHistoricalImpl::signalHistoricalMeetingRemove, this,
                &RecurringMeetingDetailWinMgr::forceRefresh);
        connect(lists->getRecurringImpl(), &RecurringMeetingListImpl::signalCancelRepeat, this,
                &RecurringMeetingDetailWinMgr::slotCancelRepeateMeeting);
    }
}

RecurringMeetingDetailWinMgr::~RecurringMeetingDetailWinMgr() {
    // Looked up again instead of being kept as a pointer, since the service may be gone by now.
    if (ImBizService* im = ImBizService::getInstance()) disconnect(im, nullptr, this, nullptr);
    disconnect(VLSignaler::getInstance(), nullptr, this, nullptr);
}

void RecurringMeetingDetailWinMgr::createWindow() {
    loadDocument(
        QUrl(QStringLiteral("qrc:/VlQml/VlQml/RecurringMeeting/RecurringMeeting/RecurringMeetingDetailWin.qml")));
}

void RecurringMeetingDetailWinMgr::setRoomNo(const QString& roomNo) {
    if (roomNo == m_roomNo) return;
    m_roomNo = roomNo;
    emit roomNoChanged(roomNo);
}

void RecurringMeetingDetailWinMgr::setChairman(const QString& chairman) {
    m_chairman = chairman;
    emit chairmanChanged(chairman);
}

void RecurringMeetingDetailWinMgr::setRoomId(uint roomId) {
    m_roomId = roomId;
    emit roomIdChanged(roomId);
}

void RecurringMeetingDetailWinMgr::setMeeting(const QString& roomNo, uint roomId, const QString& chairman) {
    // The number goes last because a listener on roomNoChanged can then already read the new host
    // and id.
    setChairman(chairman);
    setRoomId(roomId);
    setRoomNo(roomNo);
}

// Cleared quietly, so that opening the same meeting again announces it.
void RecurringMeetingDetailWinMgr::onHidden() {
    // The room id keeps its last value; setRoomId announces every call, so it needs no clearing
    // for that.
    m_roomNo.clear();
    m_chairman.clear();
}

void RecurringMeetingDetailWinMgr::refresh(MeetingStopResponse resp) {
    if (!showState()) return;
    // The notice carries a number and m_roomNo is text, so 123456 matches only "123456", without
    // blanks or leading zeros.
    if (QString::number(resp.roomNo) == m_roomNo) emit signalRefresh(m_roomNo);
}

void RecurringMeetingDetailWinMgr::refreshEx(bool sucess, Im::Base::MsgType /*msgType*/,
                                             Im::User::Meeting2Info meeting2Info) {
    if (!showState() || !sucess) return;
    // The meeting_id of this message is matched against the room number, not against m_roomId.
    const QString meetingId = QString::number(meeting2Info.meeting_id());
    if (meetingId != m_roomNo) return;
    qCDebug(lcHome) << "------------------refreshEx meetingid=" << meetingId;
    emit signalRefresh(m_roomNo);
}

// The result is true even when nothing was signalled, so it does not tell whether the window was
// asked to reload.
bool RecurringMeetingDetailWinMgr::forceRefresh(QString strRoomNo, uint /*nRoomId*/) {
    if (showState() && strRoomNo == m_roomNo) emit signalRefresh(m_roomNo);
    return true;
}

// The id is passed on without being compared with m_roomId, so the receiver decides whether it
// concerns the meeting it shows.
void RecurringMeetingDetailWinMgr::slotCancelRepeateMeeting(uint nRoomId) {
    if (showState()) emit signalCancelRepeat(nRoomId);
}

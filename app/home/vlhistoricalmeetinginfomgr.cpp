/*
 * Keeps the room number, chairman, room id and a copied record for the past-meeting window, and
 * emits signalRefresh while that window is shown. Reload triggers arrive from the message service,
 * from the past-meetings list and through the refresh slot. A caller fills the data with
 * setMeetingInfo and then shows the window; hiding it empties the room number and chairman. The
 * single instance connects to its sources in the constructor, so they have to exist before
 * createInstance.
 */
#include "home/vlhistoricalmeetinginfomgr.h"

#include <QDebug>

#include "home/vlmeetinglisthistoricalimpl.h"
#include "home/vlmeetinglistmgr.h"
#include "im/imbizservice.h"
#include "im/meetinginfo.h"
#include "shell/logcategories.h"

namespace {
VlHistoricalMeetingInfoMgr* g_instance = nullptr;
constexpr int kMeetingEndedNotice = 1027;
}  // namespace

VlHistoricalMeetingInfoMgr* VlHistoricalMeetingInfoMgr::createInstance() {
    if (g_instance == nullptr) g_instance = new VlHistoricalMeetingInfoMgr;
    return g_instance;
}

VlHistoricalMeetingInfoMgr* VlHistoricalMeetingInfoMgr::getInstance() { return g_instance; }

void VlHistoricalMeetingInfoMgr::destroyInstance() {
    delete g_instance;
    // Resetting the pointer makes getInstance return null and lets createInstance build a new
    // object later.
    g_instance = nullptr;
}

VlHistoricalMeetingInfoMgr::VlHistoricalMeetingInfoMgr(QObject* parent)
    : VlQuickWinMgr(parent), m_meetingInfo(new MeetingInfo(this)) {
    // A source that does not exist yet is skipped, and nothing here tries the connection again
    // later.
    if (ImBizService* im = ImBizService::getInstance())
        connect(im, &ImBizService::sgl_recvMeetingMsg, this, &VlHistoricalMeetingInfoMgr::refreshEx);
    if (VlMeetingListMgr* lists = VlMeetingListMgr::getInstance())
        if (VlMeetingListHistoricalImpl* historical = lists->getHistoricalImpl())
            connect(historical, &VlMeetingListHistoricalImpl::signalHistoricalMeetingRemove, this,
                    &VlHistoricalMeetingInfoMgr::forceRefresh);
}

VlHistoricalMeetingInfoMgr::~VlHistoricalMeetingInfoMgr() {}

void VlHistoricalMeetingInfoMgr::createWindow() {
    loadDocument(
        QUrl(QStringLiteral("qrc:/VlQml/VlQml/HistoricalMeeting/HistoricalMeeting/HistoricalMeetingInfoWin.qml")));
}

void VlHistoricalMeetingInfoMgr::setRoomNo(const QString& roomNo) {
    if (m_roomNo == roomNo) return;
    m_roomNo = roomNo;
    emit roomNoChanged(roomNo);
}

void VlHistoricalMeetingInfoMgr::setChairman(const QString& chairman) {
    m_chairman = chairman;
    emit chairmanChanged(chairman);
}

void VlHistoricalMeetingInfoMgr::setRoomId(uint roomId) {
    m_roomId = roomId;
    emit roomIdChanged(roomId);
}

void VlHistoricalMeetingInfoMgr::setMeetingInfo(MeetingInfo* info) {
    if (info == nullptr) return;
    *m_meetingInfo = *info;
    setChairman(m_meetingInfo->host());
    setRoomId(m_meetingInfo->roomId());
    // roomNo goes last, so a direct handler of roomNoChanged already reads the new chairman and
    // roomId.
    setRoomNo(m_meetingInfo->num());
}

void VlHistoricalMeetingInfoMgr::onHidden() {
    // Cleared without a signal, so that the next opening always changes roomNo.
    m_roomNo.clear();
    // m_roomId and the copied record keep their last values.
    m_chairman.clear();
}

void VlHistoricalMeetingInfoMgr::refresh(MeetingStopResponse resp) {
    // The numbers are compared as text: 12345 matches "12345" but not "012345".
    if (showState() && QString::number(resp.roomNo) == m_roomNo) emit signalRefresh(m_roomNo);
}

void VlHistoricalMeetingInfoMgr::refreshEx(bool sucess, Im::Base::MsgType msgType,
                                           Im::User::Meeting2Info meeting2Info) {
    // A successful notice of this type reloads the shown window whichever meeting it names; the id
    // is only logged.
    if (!sucess || static_cast<int>(msgType) != kMeetingEndedNotice || !showState()) return;
    qCDebug(lcHome) << "------------------refreshEx meetingid=" << meeting2Info.meeting_id();
    emit signalRefresh(m_roomNo);
}

bool VlHistoricalMeetingInfoMgr::forceRefresh(QString strRoomNo, uint /*nRoomId*/) {
    // The return value is true even when the window is hidden or shows another room, so it does
    // not tell whether a reload was signalled.
    if (showState() && strRoomNo == m_roomNo) emit signalRefresh(m_roomNo);
    return true;
}

#include "home/vlschedulemeetingwinmgr.h"

#include "database/timezonedata.h"
#include "database/timezonetables.h"
#include "home/schedulemeetingtimemodel.h"
#include "im/imbizservice.h"

namespace {
VlScheduleMeetingWinMgr* g_instance = nullptr;

QString twoDigits(int n) { return QString::number(n).rightJustified(2, QLatin1Char('0')); }
}  // namespace

VlScheduleMeetingWinMgr* VlScheduleMeetingWinMgr::createInstance() {
    if (g_instance == nullptr) g_instance = new VlScheduleMeetingWinMgr;
    return g_instance;
}

VlScheduleMeetingWinMgr* VlScheduleMeetingWinMgr::getInstance() { return g_instance; }

void VlScheduleMeetingWinMgr::destroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

VlScheduleMeetingWinMgr::VlScheduleMeetingWinMgr(QObject* parent)
    : VlQuickWinMgr(parent),
      m_timeZoneModel(new ScheduleMeetingTimeModel(this)),
      m_hourModel(new ScheduleMeetingTimeModel(this)),
      m_minutesModel(new ScheduleMeetingTimeModel(this)) {
    connect(ImBizService::getInstance(), &ImBizService::sgl_recvMeetingMsg, this,
            &VlScheduleMeetingWinMgr::slotRecvMeetingMsg);
}

VlScheduleMeetingWinMgr::~VlScheduleMeetingWinMgr() {
    disconnect(ImBizService::getInstance(), &ImBizService::sgl_recvMeetingMsg, this,
               &VlScheduleMeetingWinMgr::slotRecvMeetingMsg);
}

void VlScheduleMeetingWinMgr::createWindow() {
    loadDocument(QUrl(QStringLiteral("qrc:/VlQml/VlQml/ScheduleMeeting/ScheduleMeeting/VlScheduleMeetingWin.qml")));
}

void VlScheduleMeetingWinMgr::setRoomId(qulonglong roomId) {
    if (m_roomId == roomId) return;
    m_roomId = roomId;
    emit roomIdChanged(roomId);
}

void VlScheduleMeetingWinMgr::fillModels() {
    const QList<TimeZoneInfo>& zones = TimeZoneData::getInstance()->allTimeZones();
    m_timeZoneModel->reserve(zones.size());
    for (const TimeZoneInfo& zone : zones)
        if (isAvailableTimeZoneId(zone.iana_id)) m_timeZoneModel->append(zone.iana_id);
    m_hourModel->reserve(24);
    for (int h = 0; h < 24; ++h) m_hourModel->append(twoDigits(h));
    m_minutesModel->reserve(60);
    for (int m = 0; m < 60; ++m) m_minutesModel->append(twoDigits(m));
}

void VlScheduleMeetingWinMgr::slotRecvMeetingMsg(bool sucess, Im::Base::MsgType msgType,
                                                 Im::User::Meeting2Info meeting2Info) {
    // A new meeting has no id yet: a notice without one is not about it.
    if (!sucess || m_roomId == 0 || meeting2Info.room_id() != m_roomId) return;
    switch (msgType) {
        case Im::Base::MSG_TYPE_MEETING_1025:
            emit meetingInfoChanged(m_roomId);
            break;
        case Im::Base::MSG_TYPE_MEETING_1027:
        case Im::Base::MSG_TYPE_MEETING_1028:
        case Im::Base::MSG_TYPE_MEETING_1030:
            close();
            break;
        default:
            break;
    }
}

#include "im/meetinginfo.h"

#include "im/meetingrepeatinfo.h"
#include "shell/loginuser.h"
#include "shell/loginusermgr.h"

namespace {

template <class T, class Signal>
void store(MeetingInfo* self, T& field, const T& value, Signal signal) {
    if (field == value) return;
    field = value;
    emit(self->*signal)(value);
}

QDateTime fromUnixSeconds(uint64_t seconds) {
    return QDateTime::fromSecsSinceEpoch(static_cast<qint64>(seconds & 0x7fffffffffffffffULL));
}

}  // namespace

MeetingInfo::MeetingInfo(QObject* parent) : QObject(parent), m_repeatRule(new MeetingRepeatInfo(this)) {}

MeetingInfo::MeetingInfo(const MeetingInfo& other)
    : QObject(nullptr),
      m_roomId(other.m_roomId),
      m_userId(other.m_userId),
      m_meetingStatus(other.m_meetingStatus),
      m_num(other.m_num),
      m_title(other.m_title),
      m_desc(other.m_desc),
      m_host(other.m_host),
      m_url(other.m_url),
      m_timeZone(other.m_timeZone),
      m_hopeStartTime(other.m_hopeStartTime),
      m_hopeEndTime(other.m_hopeEndTime),
      m_startTime(other.m_startTime),
      m_endTime(other.m_endTime),
      m_isRepeat(other.m_isRepeat),
      m_repeatRule(new MeetingRepeatInfo(this)),
      m_isHostMeeting(other.m_isHostMeeting),
      m_groupByStatus(other.m_groupByStatus) {
    *m_repeatRule = *other.m_repeatRule;
}

MeetingInfo& MeetingInfo::operator=(const MeetingInfo& other) {
    if (this == &other) return *this;
    setRoomId(other.m_roomId);
    setUserId(other.m_userId);
    setMeetingStatus(other.m_meetingStatus);
    setNum(other.m_num);
    setTitle(other.m_title);
    setDesc(other.m_desc);
    setHost(other.m_host);
    setUrl(other.m_url);
    setTimeZone(other.m_timeZone);
    setHopeStartTime(other.m_hopeStartTime);
    setHopeEndTime(other.m_hopeEndTime);
    setStartTime(other.m_startTime);
    setEndTime(other.m_endTime);
    setIsRepeat(other.m_isRepeat);
    setRepeatRule(other.m_repeatRule);
    setIsHostMeeting(other.m_isHostMeeting);
    setGroupByStatus(other.m_groupByStatus);
    return *this;
}

MeetingInfo::~MeetingInfo() = default;

void MeetingInfo::setRoomId(uint roomId) { store(this, m_roomId, roomId, &MeetingInfo::roomIdChanged); }
void MeetingInfo::setUserId(qulonglong userId) { store(this, m_userId, userId, &MeetingInfo::userIdChanged); }
void MeetingInfo::setMeetingStatus(int meetingStatus) {
    store(this, m_meetingStatus, meetingStatus, &MeetingInfo::meetingStatusChanged);
}
void MeetingInfo::setNum(const QString& num) { store(this, m_num, num, &MeetingInfo::numChanged); }
void MeetingInfo::setTitle(const QString& title) { store(this, m_title, title, &MeetingInfo::titleChanged); }
void MeetingInfo::setDesc(const QString& desc) { store(this, m_desc, desc, &MeetingInfo::descChanged); }
void MeetingInfo::setHost(const QString& host) { store(this, m_host, host, &MeetingInfo::hostChanged); }
void MeetingInfo::setUrl(const QString& url) { store(this, m_url, url, &MeetingInfo::urlChanged); }
void MeetingInfo::setTimeZone(const QString& timeZone) {
    store(this, m_timeZone, timeZone, &MeetingInfo::timeZoneChanged);
}
void MeetingInfo::setHopeStartTime(const QDateTime& time) {
    store(this, m_hopeStartTime, time, &MeetingInfo::hopeStartTimeChanged);
}
void MeetingInfo::setHopeEndTime(const QDateTime& time) {
    store(this, m_hopeEndTime, time, &MeetingInfo::hopeEndTimeChanged);
}
void MeetingInfo::setStartTime(const QDateTime& time) {
    store(this, m_startTime, time, &MeetingInfo::startTimeChanged);
}
void MeetingInfo::setEndTime(const QDateTime& time) { store(this, m_endTime, time, &MeetingInfo::endTimeChanged); }
void MeetingInfo::setIsRepeat(bool isRepeat) { store(this, m_isRepeat, isRepeat, &MeetingInfo::isRepeatChanged); }
void MeetingInfo::setRepeatRule(MeetingRepeatInfo* repeatRule) {
    if (repeatRule != nullptr) *m_repeatRule = *repeatRule;
    emit repeatRuleChanged(m_repeatRule);
}
void MeetingInfo::setIsHostMeeting(bool isHostMeeting) {
    m_isHostMeeting = isHostMeeting;
    emit isHostMeetingChanged(m_isHostMeeting);
}
void MeetingInfo::setGroupByStatus(GroupByStatus groupByStatus) {
    m_groupByStatus = groupByStatus;
    emit groupByStatusChanged(m_groupByStatus);
}

void MeetingInfo::loadFromDetail(const HttpApiRoomInfo& detail) {
    setRoomId(detail.roomId);
    setUserId(detail.owner);
    setMeetingStatus(detail.status);
    setNum(detail.loginRoomNo);
    setTitle(detail.roomName);
    setDesc(detail.roomDesc);
    setHost(detail.ownerDisplayName);
    setUrl(detail.attendUrl);
    setTimeZone(detail.timeZoneCode);
    setHopeStartTime(fromUnixSeconds(detail.hopeStartTime));
    setHopeEndTime(fromUnixSeconds(detail.hopeEndTime));
    setStartTime(fromUnixSeconds(detail.realStartTime));
    setEndTime(fromUnixSeconds(detail.realEndTime));
    setIsRepeat(detail.isRepeat);
    if (detail.isRepeat) m_repeatRule->fromRepeatRule(detail.repeatRule);
    const LoginUserMgr* users = LoginUserMgr::getInstance();
    if (users != nullptr && users->isLogin()) setIsHostMeeting(detail.owner == users->loginUser()->userId());
    switch (detail.status) {
        case 0:
            setGroupByStatus(GBS_Schedule);
            break;
        case 1:
            setGroupByStatus(GBS_Ongoing);
            break;
        case 2:
        case 3:
            setGroupByStatus(GBS_Historial);
            break;
        default:
            break;
    }
}

qulonglong MeetingInfo::unixSeconds(const QDateTime& time) {
    if (!time.isValid()) return 0;
    const qint64 seconds = time.toSecsSinceEpoch();
    return seconds > 0 ? static_cast<qulonglong>(seconds) : 0;
}

std::unique_ptr<MeetingInfo> meetingInfoFromDetail(const HttpApiRoomInfo& detail) {
    auto info = std::make_unique<MeetingInfo>();
    info->loadFromDetail(detail);
    return info;
}

/*
 * Fills in the start and end of the schedule form, checks what the user entered and sends it as an
 * add or update request. initMeetingTime stores the room id, which later decides which request
 * commit sends and which update answers count. Shown times are wall-clock fields looked up as rows
 * in the window manager's lists, while commit turns the entered texts into UTC instants before
 * comparing or sending them. commit raises loading, and the two result slots lower it before they
 * judge the answer. The request wrappers pass to a collector once the destructor has marked them.
 */
#include "home/schedulemeetingimpl.h"

#include <QRegularExpression>
#include <QTimeZone>
#include <QVector>

#include "database/timezonetables.h"
#include "home/schedulemeetingnotificationmodel.h"
#include "home/schedulemeetingtimemodel.h"
#include "home/vlmeetingaddhttp.h"
#include "home/vlmeetingupdatehttp.h"
#include "home/vlschedulemeetingdetailmgr.h"
#include "home/vlschedulemeetingwinmgr.h"
#include "im/homerestenv.h"
#include "im/meetinginfo.h"
#include "shell/cvllanguagemanager.h"
#include "shell/vlerrormessage.h"
#include "shell/vlsignaler.h"

namespace {

const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
// Padded to two digits, so nine o'clock gives "09"; rowOf finds a row only when the list holds
// exactly this text.
const QString kHourFormat = QStringLiteral("HH");
const QString kMinuteFormat = QStringLiteral("mm");
// The seconds are a literal 00, not taken from the time being formatted.
const QString kRequestFormat = QStringLiteral("yyyy-MM-dd HH:mm:00");
// Counted in UTF-8 bytes: 40 Chinese characters of 3 bytes each make 120 and pass, 41 make 123 and
// are refused.
constexpr int kMaxTopicBytes = 120;
// Counted in UTF-16 units, so a character outside the Basic Multilingual Plane takes two.
constexpr int kMaxDescChars = 300;

QString text(const char* key, const char* fallback) {
    return CVLLanguageManager::getInstance()->text(QString::fromLatin1(key), QString::fromUtf8(fallback));
}

// An empty or unknown id gives UTC, so callers get a valid zone without a check of their own.
QTimeZone zoneOf(const QString& ianaId) {
    const QByteArray id = ianaId.toUtf8();
    if (!id.isEmpty() && QTimeZone::isTimeZoneIdAvailable(id)) return QTimeZone(id);
    return QTimeZone(QTimeZone::utc());
}

// The instant a wall-clock time in the zone stands for: invalid inside a
// daylight-saving gap, the earlier one when the time occurs twice.
QDateTime instantOfWallClock(const QDate& date, const QTime& time, const QTimeZone& zone) {
    if (!date.isValid() || !time.isValid()) return {};
    // Labelled UTC only to allow arithmetic on the fields; the real instant is found below.
    const QDateTime wall(date, time, Qt::UTC);
    QVector<int> offsets;
    // Samples the offset two days before, at and two days after the time, to collect both sides of
    // a nearby clock change. The margin is larger than any UTC offset, so the false UTC label
    // cannot move an outer probe across the change.
    for (const qint64 probe : {-2 * 86400LL, 0LL, 2 * 86400LL}) {
        const int offset = zone.offsetFromUtc(wall.addSecs(probe));
        if (!offsets.contains(offset)) offsets.append(offset);
    }
    QDateTime best;
    for (const int offset : offsets) {
        const QDateTime candidate = wall.addSecs(-offset);
        // An offset counts only if the zone uses it at the instant it leads to. On the night New
        // York skips from 02:00 to 03:00, 02:30 with -5 h gives 07:30 UTC, where -4 h already
        // holds, and with -4 h gives 06:30 UTC, where -5 h still holds. Neither survives and the
        // result stays invalid.
        if (zone.offsetFromUtc(candidate) != offset) continue;
        // On the night New York sets its clocks back, 01:30 matches both 05:30 and 06:30 UTC; the
        // earlier wins whatever the order of the offsets.
        if (!best.isValid() || candidate < best) best = candidate;
    }
    return best;
}

// "yyyy-MM-dd HH:mm" as a date and a time; both invalid when it is not one.
bool parseEntry(const QString& entry, QDate* date, QTime* time) {
    // Anchored, so text before or after the entry fails, and the fixed widths make the character
    // positions below valid. Month 00 or 30 February still match; they give an invalid QDate,
    // which instantOfWallClock turns into an invalid instant.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral("(\\d{4})-(0\\d{1}|1[0-2])-(0\\d{1}|[12]\\d{1}|3[01])\\s(0\\d{1}|1\\d{1}|2[0-3]):[0-5]\\d{1}")));
    if (!pattern.match(entry).hasMatch()) return false;
    *date = QDate(entry.mid(0, 4).toInt(), entry.mid(5, 2).toInt(), entry.mid(8, 2).toInt());
    *time = QTime(entry.mid(11, 2).toInt(), entry.right(2).toInt(), 0);
    return true;
}

}  // namespace

// Changes the shown times through the owner's setters instead of writing its own fields, so that
// the change signals reach the form.
class ScheduleMeetingImplPrivate {
public:
    explicit ScheduleMeetingImplPrivate(ScheduleMeetingImpl* owner)
        : q(owner),
          addHttp(new VlMeetingAddHttp),
          updateHttp(new VlMeetingUpdateHttp),
          notificationModel(new ScheduleMeetingNotificationModel(owner)) {
        HomeRestEnv::addGcData(addHttp);
        HomeRestEnv::addGcData(updateHttp);
    }

    static ScheduleMeetingTimeModel* timeZoneModel() {
        VlScheduleMeetingWinMgr* mgr = VlScheduleMeetingWinMgr::getInstance();
        return mgr != nullptr ? mgr->timeZoneModel() : nullptr;
    }
    // Takes the manager's getter as a parameter, so one lookup serves both hours and minutes.
    // Gives -1 without a manager or when the list lacks the text.
    static int rowOf(ScheduleMeetingTimeModel* (VlScheduleMeetingWinMgr::*list)() const, const QString& text) {
        VlScheduleMeetingWinMgr* mgr = VlScheduleMeetingWinMgr::getInstance();
        return mgr != nullptr ? (mgr->*list)()->indexOf(text) : -1;
    }

    // The wall clock of now in the zone.
    static QDateTime nowIn(const QString& ianaId) {
        const QDateTime now = QDateTime::fromSecsSinceEpoch(HomeRestEnv::now(), Qt::UTC);
        const QDateTime local = now.toTimeZone(zoneOf(ianaId));
        // Keeps the zone's date and time but labels them UTC, so that adding minutes later is
        // plain clock arithmetic. This is not a real instant and must not be compared with one.
        return QDateTime(local.date(), local.time(), Qt::UTC);
    }

    // Prints the fields as they stand, without converting, so both times must already read as the
    // wall clock of the wanted zone.
    void showStart(const QDateTime& start, const QDateTime& end) {
        q->setStartDate(start.toString(kDateFormat));
        q->setStartHourIndex(rowOf(&VlScheduleMeetingWinMgr::hourModel, start.toString(kHourFormat)));
        q->setStartMinutesIndex(rowOf(&VlScheduleMeetingWinMgr::minutesModel, start.toString(kMinuteFormat)));
        q->setEndDate(end.toString(kDateFormat));
        q->setEndHourIndex(rowOf(&VlScheduleMeetingWinMgr::hourModel, end.toString(kHourFormat)));
        q->setEndMinutesIndex(rowOf(&VlScheduleMeetingWinMgr::minutesModel, end.toString(kMinuteFormat)));
    }

    // The next half hour after now (a full half hour when now is on one).
    void defaultStartIn(const QString& ianaId) {
        const QDateTime wall = nowIn(ianaId);
        const int minute = wall.time().minute();
        // At 10:10 this adds 30 - 10 = 20 minutes and gives 10:30; at 10:30 it adds 30 and gives
        // 11:00; at 23:45 it gives 00:00 of the next day. Leftover seconds do no harm, as only
        // hour and minute are shown.
        const QDateTime start = wall.addSecs(60 * (30 - minute % 30));
        showStart(start, start.addSecs(30 * 60));
    }

    ScheduleMeetingImpl* q;
    QString startDate;
    QString endDate;
    int startHourIndex = -1;
    int startMinutesIndex = -1;
    int endHourIndex = -1;
    int endMinutesIndex = -1;
    int ianaIdIndex = -1;
    // 0 stands for a new meeting; set by initMeetingTime alone.
    qulonglong roomId = 0;
    bool loading = false;
    int addToCalendarType = 0;
    int notificationIndex = 0;
    int durationMin = 60;
    VlMeetingAddHttp* addHttp;                            // the collector's once marked
    VlMeetingUpdateHttp* updateHttp;                      // the collector's once marked
    ScheduleMeetingNotificationModel* notificationModel;  // child of the owner
};

// The QObject base is complete before d is built, so the private part can already use this object
// as the parent of its notification model.
ScheduleMeetingImpl::ScheduleMeetingImpl(QObject* parent) : QObject(parent), d(new ScheduleMeetingImplPrivate(this)) {
    connect(d->addHttp, &VlMeetingAddHttp::sigScheduleMeetingResult, this,
            &ScheduleMeetingImpl::slotScheduleMeetingResult);
    connect(d->updateHttp, &VlMeetingUpdateHttp::sigMeetingUpdateResult, this,
            &ScheduleMeetingImpl::slotMeetingUpdateResult);
}

ScheduleMeetingImpl::~ScheduleMeetingImpl() {
    // A result still on its way finds a live wrapper and no receiver.
    disconnect(d->addHttp, nullptr, this, nullptr);
    disconnect(d->updateHttp, nullptr, this, nullptr);
    // Marking comes after the disconnects, because from here on the wrappers are the collector's
    // and must not be touched.
    d->addHttp->setNeedDelete(true);
    d->updateHttp->setNeedDelete(true);
    delete d;
}

QString ScheduleMeetingImpl::startDate() const { return d->startDate; }
QString ScheduleMeetingImpl::endDate() const { return d->endDate; }
int ScheduleMeetingImpl::startHourIndex() const { return d->startHourIndex; }
int ScheduleMeetingImpl::startMinutesIndex() const { return d->startMinutesIndex; }
int ScheduleMeetingImpl::endHourIndex() const { return d->endHourIndex; }
int ScheduleMeetingImpl::endMinutesIndex() const { return d->endMinutesIndex; }
int ScheduleMeetingImpl::ianaIdIndex() const { return d->ianaIdIndex; }
bool ScheduleMeetingImpl::loading() const { return d->loading; }
int ScheduleMeetingImpl::addToCalendarType() const { return d->addToCalendarType; }
int ScheduleMeetingImpl::notificationIndex() const { return d->notificationIndex; }
int ScheduleMeetingImpl::durationMin() const { return d->durationMin; }

// A null and an empty QString compare equal, so clearing a date that was never set emits nothing.
void ScheduleMeetingImpl::setStartDate(const QString& startDate) {
    if (d->startDate == startDate) return;
    d->startDate = startDate;
    emit startDateChanged(startDate);
}

void ScheduleMeetingImpl::setEndDate(const QString& endDate) {
    if (d->endDate == endDate) return;
    d->endDate = endDate;
    emit endDateChanged(endDate);
}

void ScheduleMeetingImpl::setStartHourIndex(int index) {
    if (d->startHourIndex == index) return;
    d->startHourIndex = index;
    emit startHourIndexChanged(index);
}

void ScheduleMeetingImpl::setStartMinutesIndex(int index) {
    if (d->startMinutesIndex == index) return;
    d->startMinutesIndex = index;
    emit startMinutesIndexChanged(index);
}

void ScheduleMeetingImpl::setEndHourIndex(int index) {
    if (d->endHourIndex == index) return;
    d->endHourIndex = index;
    emit endHourIndexChanged(index);
}

void ScheduleMeetingImpl::setEndMinutesIndex(int index) {
    if (d->endMinutesIndex == index) return;
    d->endMinutesIndex = index;
    emit endMinutesIndexChanged(index);
}

void ScheduleMeetingImpl::setIanaIdIndex(int ianaIdIndex) {
    if (d->ianaIdIndex == ianaIdIndex) return;
    d->ianaIdIndex = ianaIdIndex;
    emit ianaIdIndexChanged(ianaIdIndex);
}

void ScheduleMeetingImpl::setLoading(bool loading) {
    if (d->loading == loading) return;
    d->loading = loading;
    emit loadingChanged(loading);
}

void ScheduleMeetingImpl::setAddToCalendarType(int nType) {
    d->addToCalendarType = nType;
    emit addToCalendarTypeChanged(nType);
}

void ScheduleMeetingImpl::setNotificationIndex(int nIndex) {
    d->notificationIndex = nIndex;
    emit notificationIndexChanged(nIndex);
}

void ScheduleMeetingImpl::setDurationMin(int min) {
    d->durationMin = min;
    emit durationMinChanged(min);
}

bool ScheduleMeetingImpl::initMeetingTime(qulonglong nRoomId, const QString& strTimeZoneCode,
                                          const QDateTime& dtStartTime, const QDateTime& dtEndTime) {
    d->roomId = nRoomId;
    QString ianaId;
    if (nRoomId != 0) {
        ianaId = ianaIdForTimeZone(strTimeZoneCode);
        // A code that leads to no available zone falls back to the default id, so the times and
        // the selected row below use the same zone.
        if (!isAvailableTimeZoneId(ianaId)) ianaId = defaultIanaTimeZoneId();
        const QTimeZone zone = zoneOf(ianaId);
        // toTimeZone keeps the instant and changes only how it reads, so the given times must
        // carry their own correct time spec: 01:00 UTC shows as 09:00 in Asia/Shanghai.
        const QDateTime start = dtStartTime.toTimeZone(zone);
        const QDateTime end = dtEndTime.toTimeZone(zone);
        d->showStart(start, end);
        // Measured between instants in whole minutes, the rest cut off: 09:00 to 10:30 is 5400 s,
        // so 90.
        setDurationMin(static_cast<int>(start.secsTo(end) / 60));
    } else {
        ianaId = currentIanaTimeZoneId();
        if (!isAvailableTimeZoneId(ianaId)) ianaId = defaultIanaTimeZoneId();
        d->defaultStartIn(ianaId);
    }
    ScheduleMeetingTimeModel* zones = ScheduleMeetingImplPrivate::timeZoneModel();
    setIanaIdIndex(zones != nullptr ? zones->indexOf(ianaId) : -1);
    return true;
}

// Replaces the shown times of an existing meeting too. A row out of range or a missing manager
// gives an empty id and therefore UTC. ianaIdIndex is left as it is.
bool ScheduleMeetingImpl::updateTimeToTimeZone(int nIndex) {
    ScheduleMeetingTimeModel* zones = ScheduleMeetingImplPrivate::timeZoneModel();
    d->defaultStartIn(zones != nullptr ? zones->textAt(nIndex) : QString());
    return true;
}

// The checks run from the form of the entry to its meaning, and the first failure ends them, so at
// most one message appears. True only means that the request went out; its outcome arrives in one
// of the result slots.
bool ScheduleMeetingImpl::commit(const QString& strMeetingName, const QString& strStartTime, const QString& strEndTime,
                                 const QString& strTimeZoneIana, const QString& strMeetingDesc,
                                 MeetingInfo* meetingInfo) {
    QDate startDay, endDay;
    QTime startClock, endClock;
    const bool startRead = parseEntry(strStartTime, &startDay, &startClock);
    if (!startRead) {
        emit sigErrorMsg(text("VL10456", "请输入正确的开始时间"));
        return false;
    }
    if (!parseEntry(strEndTime, &endDay, &endClock)) {
        emit sigErrorMsg(text("VL10457", "请输入正确的结束时间"));
        return false;
    }
    // A day the month lacks, or a time the clocks skip, is no start either.
    const QTimeZone zone = zoneOf(strTimeZoneIana);
    const QDateTime start = instantOfWallClock(startDay, startClock, zone);
    if (!start.isValid()) {
        emit sigErrorMsg(text("VL10456", "请输入正确的开始时间"));
        return false;
    }
    const QDateTime end = instantOfWallClock(endDay, endClock, zone);
    if (!end.isValid()) {
        emit sigErrorMsg(text("VL10457", "请输入正确的结束时间"));
        return false;
    }
    if (strMeetingName.toUtf8().size() > kMaxTopicBytes) {
        emit sigErrorMsg(text("VL10080", "会议主题名称过长"));
        return false;
    }
    // The form never lets the description grow this long.
    if (strMeetingDesc.size() > kMaxDescChars) return false;
    // Compared in whole seconds, while the entry has none: at 10:30:20 an entry of 10:30 is
    // already past.
    if (start.toSecsSinceEpoch() < HomeRestEnv::now()) {
        emit sigErrorMsg(text("VL10216", "开始时间必须大于当前时间"));
        return false;
    }
    // Compares instants, not clock texts, so the order is right across a clock change; equal times
    // are refused.
    if (end <= start) {
        emit sigErrorMsg(text("VL10388", "结束时间必须大于开始时间"));
        return false;
    }

    const QString code = timeZoneCodeForIanaId(strTimeZoneIana);
    // The request carries UTC beside the zone code: 09:00 in Asia/Shanghai is sent as 01:00:00.
    const QString startText = start.toUTC().toString(kRequestFormat);
    const QString endText = end.toUTC().toString(kRequestFormat);
    setLoading(true);
    const bool sent = d->roomId != 0
                          ? d->updateHttp->request(static_cast<uint>(d->roomId), strMeetingName, startText, endText,
                                                   code, strMeetingDesc, meetingInfo)
                          : d->addHttp->request(strMeetingName, startText, endText, code, strMeetingDesc, meetingInfo);
    // A request that was not sent brings no answer to lower loading, so it has to be lowered here
    // or the form would stay blocked.
    if (!sent) setLoading(false);
    return sent;
}

ScheduleMeetingNotificationModel* ScheduleMeetingImpl::notificatioModel() const { return d->notificationModel; }

void ScheduleMeetingImpl::slotScheduleMeetingResult(int nResult, QVariant varInfo) {
    const VlMeetingAdd record = varInfo.value<VlMeetingAdd>();
    // Only one request is in flight; whatever answers it unblocks the form.
    setLoading(false);
    // An answer to a request made under another login is dropped without a message, after the form
    // has been unblocked.
    if (record.param.keyCode != VlHomeHttp::currentKeyCode()) return;
    if (nResult != 0) {
        emit sigErrorMsg(VLErrorMessage::WebServiceResultToMsg(nResult));
        return;
    }
    // The form hears of the success first, then the rest of the application, and last the detail
    // window, which gets its room before it is shown.
    emit sigHttpSuccessed();
    emit VLSignaler::getInstance()->sig_meeting_scheduleResponse(true, true, QString(), record.response.roomId,
                                                                 record.param.isRepeatRule);
    if (VlScheduleMeetingDetailMgr* detail = VlScheduleMeetingDetailMgr::getInstance()) {
        detail->setRoomId(record.response.roomId);
        detail->show();
    }
}

void ScheduleMeetingImpl::slotMeetingUpdateResult(int nResult, QVariant varInfo) {
    const VlMeetingUpdate record = varInfo.value<VlMeetingUpdate>();
    setLoading(false);
    // The form may have moved to another room through initMeetingTime since the request; such an
    // answer lowers loading but reports neither success nor error.
    if (record.param.keyCode != VlHomeHttp::currentKeyCode() || record.param.roomId != d->roomId) return;
    if (nResult != 0) {
        emit sigErrorMsg(VLErrorMessage::WebServiceResultToMsg(nResult));
        return;
    }
    emit sigHttpSuccessed();
}

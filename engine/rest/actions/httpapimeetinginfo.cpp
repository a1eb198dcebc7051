/*
 * Turns JSON meeting records and pages of them into plain structures, and converts repeat rules
 * between text and fields. ReadHttpApiMeetingPage reads the paging values and calls
 * ReadHttpApiMeetingInfo for each item, which in turn parses the repeat rule of a repeating
 * meeting. Missing members leave the defaults in place, so the readers report no errors. The
 * weekday and frequency numbering used by Parse must match that used by Format.
 */
#include "rest/httpapimeetinginfo.h"

#include <QStringList>

#include "rest/httpapijson.h"

namespace {

int ToIntOrZero(const QString& text) {
    int value = 0;
    return ParseDecimalInt(text, value) ? value : 0;
}

// Anything but an object is read as an object without members, so callers can look up keys without
// testing the type. The fallback is static because a reference to it is returned.
const rapidjson::Value& AsObject(const rapidjson::Value& v) {
    static const rapidjson::Value empty(rapidjson::kObjectType);
    return v.IsObject() ? v : empty;
}

}  // namespace

// Stores the word's position, so WEEKLY gives 1, the number FormatFreq switches on. The whole part
// has to equal the word, which is also how Format writes it, with no key in front.
bool HttpApiRepeatRule::ParseFreq(const QString& part) {
    static const char* const kWords[] = {"DAILY", "WEEKLY", "MONTHLY", "YEARLY"};
    for (int i = 0; i < 4; ++i) {
        if (part == QLatin1String(kWords[i])) {
            freq = i;
            return true;
        }
    }
    return false;
}

// Maps weekday numbers, Sunday 0 to Saturday 6, to an ordinal where 0 means none: BYDAY=2MO,FR
// gives byDay[1] = 2 and byDay[5] = 0. Unknown codes are skipped and a repeated day keeps its last
// ordinal. True means the key was found, even if no day was usable.
bool HttpApiRepeatRule::ParseByDay(const QString& part) {
    static const char* const kDays[] = {"SU", "MO", "TU", "WE", "TH", "FR", "SA"};
    const QString key = QStringLiteral("BYDAY=");
    const int at = part.indexOf(key);
    if (at < 0) return false;
    const QStringList items = part.mid(at + key.size()).split(QLatin1Char(','));
    for (const QString& item : items) {
        if (item.size() < 2) continue;
        const QString code = item.right(2);
        const int ordinal = item.size() == 2 ? 0 : ToIntOrZero(item.left(item.size() - 2));
        for (int day = 0; day < 7; ++day) {
            if (code == QLatin1String(kDays[day])) {
                byDay[day] = ordinal;
                break;
            }
        }
    }
    return true;
}

// Fields the rule does not mention keep their values and byDay is not cleared, so a second call on
// the same object merges into the first. Upper-casing lets lower-case rules match the fixed words.
void HttpApiRepeatRule::Parse(const QString& rule) {
    if (rule.isEmpty()) return;
    const QStringList parts = rule.toUpper().split(QLatin1Char(';'));
    const QString interval = QStringLiteral("INTERVAL=");
    const QString monthDay = QStringLiteral("BYMONTHDAY=");
    const QString month = QStringLiteral("BYMONTH=");
    // The field holds a single number, so a list such as 1,15 is reduced to its last item, 15.
    auto lastOfList = [](const QString& text) {
        int value = 0;
        for (const QString& item : text.split(QLatin1Char(','))) value = ToIntOrZero(item);
        return value;
    };
    for (const QString& part : parts) {
        if (ParseFreq(part)) continue;
        int at = part.indexOf(interval);
        if (at >= 0) {
            this->interval = ToIntOrZero(part.mid(at + interval.size()));
            continue;
        }
        if (ParseByDay(part)) continue;
        // The equals sign in each key keeps BYMONTH= from matching inside BYMONTHDAY=, so the two
        // tests do not depend on their order.
        at = part.indexOf(monthDay);
        if (at >= 0) {
            byMonthDay = lastOfList(part.mid(at + monthDay.size()));
            continue;
        }
        at = part.indexOf(month);
        if (at >= 0) byMonth = lastOfList(part.mid(at + month.size()));
    }
}

QString HttpApiRepeatRule::FormatFreq() const {
    switch (freq) {
        case 1:
            return QStringLiteral("WEEKLY");
        case 2:
            return QStringLiteral("MONTHLY");
        case 3:
            return QStringLiteral("YEARLY");
        // Covers 0 as well as a value outside the known range.
        default:
            return QStringLiteral("DAILY");
    }
}

QString HttpApiRepeatRule::FormatByDay() const {
    static const char* const kDays[] = {"SU", "MO", "TU", "WE", "TH", "FR", "SA"};
    QStringList entries;
    for (auto it = byDay.constBegin(); it != byDay.constEnd(); ++it) {
        // Keys outside 0 to 6 would index past kDays.
        if (it.key() < 0 || it.key() > 6) continue;
        const QString code = QLatin1String(kDays[it.key()]);
        entries.append(it.value() == 0 ? code : QString::number(it.value()) + code);
    }
    if (entries.isEmpty()) return QString();
    return QStringLiteral("BYDAY=") + entries.join(QLatin1Char(','));
}

// Frequency and interval are always written, the others only when set. With freq 1, interval 2 and
// byDay[1] = 0 the result is WEEKLY;INTERVAL=2;BYDAY=MO.
QString HttpApiRepeatRule::Format() const {
    QStringList parts;
    parts.append(FormatFreq());
    parts.append(QStringLiteral("INTERVAL=") + QString::number(interval));
    const QString days = FormatByDay();
    if (!days.isEmpty()) parts.append(days);
    if (byMonth != 0) parts.append(QStringLiteral("BYMONTH=") + QString::number(byMonth));
    if (byMonthDay != 0) parts.append(QStringLiteral("BYMONTHDAY=") + QString::number(byMonthDay));
    return parts.join(QLatin1Char(';'));
}

HttpApiMeetingInfo ReadHttpApiMeetingInfo(const rapidjson::Value& value) {
    const rapidjson::Value& item = AsObject(value);
    HttpApiMeetingInfo info;
    GetJsonMemberUInt(item, "roomId", info.roomId);
    GetJsonMemberUInt64(item, "owner", info.owner);
    QString status;
    GetJsonMemberString(item, "status", status);
    info.status = ToIntOrZero(status);
    GetJsonMemberString(item, "loginRoomNo", info.loginRoomNo);
    GetJsonMemberString(item, "roomName", info.roomName);
    GetJsonMemberString(item, "roomDesc", info.roomDesc);
    GetJsonMemberString(item, "timeZoneCode", info.timeZoneCode);
    GetJsonMemberString(item, "attendUrl", info.attendUrl);
    GetJsonMemberString(item, "ownerDisplayName", info.ownerDisplayName);
    const std::pair<const char*, uint64_t*> times[] = {{"hopeStartTime", &info.hopeStartTime},
                                                       {"hopeEndTime", &info.hopeEndTime},
                                                       {"realStartTime", &info.realStartTime},
                                                       {"realEndTime", &info.realEndTime}};
    for (const auto& [key, field] : times) {
        // The reply's times are divided down by a thousand, so 1700000000500 is stored as
        // 1700000000. A field that was not read keeps its default unscaled.
        if (GetJsonMemberUInt64(item, key, *field)) *field /= 1000;
    }
    QString repeat;
    GetJsonMemberString(item, "isRepeat", repeat);
    // Only the text 2 marks a repeating meeting; otherwise a repeatRule in the reply is ignored.
    info.isRepeat = repeat == QLatin1String("2");
    if (info.isRepeat) {
        QString rule;
        GetJsonMemberString(item, "repeatRule", rule);
        info.repeatRule.Parse(rule);
    }
    return info;
}

void ReadHttpApiMeetingPage(const rapidjson::Value& value, HttpApiMeetingPage& page) {
    const rapidjson::Value& data = AsObject(value);
    GetJsonMemberInt(data, "pageNo", page.pageNo);
    GetJsonMemberInt(data, "pageSize", page.pageSize);
    GetJsonMemberInt(data, "dataTotal", page.dataTotal);
    GetJsonMemberInt(data, "pageTotal", page.pageTotal);
    GetJsonMemberBool(data, "prevPage", page.prevPage);
    GetJsonMemberBool(data, "nextPage", page.nextPage);
    const rapidjson::Value* items = FindJsonMember(data, "pageData");
    if (items == nullptr || !items->IsArray()) return;
    page.pageData.reserve(items->Size());
    // An element that is not an object still adds a default entry, so the entries added match the
    // array's length.
    for (const rapidjson::Value& item : items->GetArray()) page.pageData.push_back(ReadHttpApiMeetingInfo(item));
}

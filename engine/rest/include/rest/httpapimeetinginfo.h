// One meeting as the REST service lists it, its repeat rule, and the paged
// envelope of list replies. Plain values and stateless readers: any thread.
#pragma once

#include <rapidjson/document.h>

#include <QMap>
#include <QString>
#include <cstdint>
#include <vector>

struct HttpApiRepeatRule {
    int freq = 2;  // 0 daily, 1 weekly, 2 monthly, 3 yearly
    int interval = 1;
    QMap<int, int> byDay;  // day (0 Sunday .. 6 Saturday) -> ordinal, 0 when none
    int byMonth = 0;
    int byMonthDay = 0;

    // Fills the record from rule text such as "WEEKLY;INTERVAL=2;BYDAY=MO,WE";
    // an empty text changes nothing, unknown parts are ignored.
    void Parse(const QString& rule);
    bool ParseFreq(const QString& part);
    bool ParseByDay(const QString& part);

    // Writes the rule text that Parse reads back: the frequency word, the
    // interval, then BYDAY, BYMONTH and BYMONTHDAY when set. Weekdays outside
    // 0 to 6 are not written.
    QString Format() const;
    QString FormatFreq() const;
    QString FormatByDay() const;

    bool operator==(const HttpApiRepeatRule& other) const {
        return freq == other.freq && interval == other.interval && byDay == other.byDay && byMonth == other.byMonth &&
               byMonthDay == other.byMonthDay;
    }
    bool operator!=(const HttpApiRepeatRule& other) const { return !(*this == other); }
};

struct HttpApiMeetingInfo {
    uint32_t roomId = 0;
    uint64_t owner = 0;
    int status = 0;
    QString loginRoomNo;
    QString roomName;
    QString roomDesc;
    QString timeZoneCode;
    QString attendUrl;
    QString ownerDisplayName;
    uint64_t hopeStartTime = 0;  // seconds; replies give milliseconds
    uint64_t hopeEndTime = 0;
    uint64_t realStartTime = 0;
    uint64_t realEndTime = 0;
    bool isRepeat = false;
    HttpApiRepeatRule repeatRule;
};

// The paged envelope under a reply's "data".
struct HttpApiMeetingPage {
    int pageNo = 0;
    int pageSize = 0;
    int dataTotal = 0;
    int pageTotal = 0;
    bool prevPage = false;
    bool nextPage = false;
    std::vector<HttpApiMeetingInfo> pageData;
};

// Reads one item object (any other value reads as an empty object).
HttpApiMeetingInfo ReadHttpApiMeetingInfo(const rapidjson::Value& item);
// Reads the envelope from a "data" object into `page`.
void ReadHttpApiMeetingPage(const rapidjson::Value& data, HttpApiMeetingPage& page);

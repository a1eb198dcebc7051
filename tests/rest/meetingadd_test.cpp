// Meeting add and update: the repeat rule writer, exact bodies, the add
// reply's reader, and scheduling a repeating meeting on the local REST
// server and reading it back from the list.
#include <gtest/gtest.h>

#include <string>

#include "meetingfixture.h"
#include "rest/httpapijson.h"
#include "rest/meetingaddhttpapiaction.h"
#include "rest/meetingdetailhttpapiaction.h"
#include "rest/meetinglisthttpapiaction.h"

namespace {

// freq runs from 0 for daily to 3 for yearly. byDay maps a weekday, 0 for Sunday to 6 for
// Saturday, to its place in the month: 0 for none, 2 for the second, -1 for the last. A byMonth or
// byMonthDay of 0 is left out of the text.
HttpApiRepeatRule Rule(int freq, int interval, QMap<int, int> byDay, int byMonth = 0, int byMonthDay = 0) {
    HttpApiRepeatRule rule;
    rule.freq = freq;
    rule.interval = interval;
    rule.byDay = byDay;
    rule.byMonth = byMonth;
    rule.byMonthDay = byMonthDay;
    return rule;
}

// The last column is false where the writer had to drop or replace something. Rule(7, 1) is
// written as DAILY and reads back with freq 0, so it no longer equals its source. Weekdays outside
// 0 to 6 are skipped, and if none is left the BYDAY part goes too. Intervals are written
// unchecked, even 0 and -2. Days follow the map's key order, so {6, 0}, {0, 0} gives SU,SA.
TEST(RepeatRuleWriter, KnownTextsAndRoundTrip) {
    const struct {
        HttpApiRepeatRule rule;
        const char* text;
        bool roundTrips;
    } cases[] = {
        {Rule(1, 2, {{1, 0}, {3, 0}}), "WEEKLY;INTERVAL=2;BYDAY=MO,WE", true},
        {Rule(2, 1, {{2, 2}}), "MONTHLY;INTERVAL=1;BYDAY=2TU", true},
        {Rule(3, 1, {}, 12, 25), "YEARLY;INTERVAL=1;BYMONTH=12;BYMONTHDAY=25", true},
        {Rule(0, 3, {}), "DAILY;INTERVAL=3", true},
        {Rule(7, 1, {}), "DAILY;INTERVAL=1", false},
        {Rule(-1, 1, {}), "DAILY;INTERVAL=1", false},
        {Rule(1, 0, {}), "WEEKLY;INTERVAL=0", true},
        {Rule(1, -2, {}), "WEEKLY;INTERVAL=-2", true},
        {Rule(2, 1, {{5, -1}}), "MONTHLY;INTERVAL=1;BYDAY=-1FR", true},
        {Rule(1, 1, {{6, 0}, {0, 0}}), "WEEKLY;INTERVAL=1;BYDAY=SU,SA", true},
        {Rule(1, 1, {{7, 0}, {-1, 2}, {4, 0}}), "WEEKLY;INTERVAL=1;BYDAY=TH", false},
        {Rule(1, 1, {{9, 0}}), "WEEKLY;INTERVAL=1", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.rule.Format(), QString::fromLatin1(c.text));
        HttpApiRepeatRule back;
        back.Parse(c.rule.Format());
        // Compares with the expected outcome, so a lossy row that suddenly survives the trip fails
        // as well.
        EXPECT_EQ(back == c.rule, c.roundTrips) << c.text;
    }
    EXPECT_EQ(Rule(3, 1, {}).FormatFreq(), QStringLiteral("YEARLY"));
    // Without days the result is empty, not a bare "BYDAY=", which lets Format leave the part out.
    EXPECT_TRUE(Rule(3, 1, {}).FormatByDay().isEmpty());
}

TEST(MeetingAddBodies, AddKnownAnswers) {
    MeetingAddHttpApiParam add;
    // Quotes, the backslash and, in the next field, a line break check the JSON escaping.
    add.roomName = QStringLiteral("Plan \"Q3\" \\ review");
    add.roomDesc = QStringLiteral("line\nbreak");
    add.roomType = 2;
    add.startTime = QStringLiteral("2024-05-06 09:00:00");
    add.endTime = QStringLiteral("2024-05-06 10:00:00");
    add.timeZoneCode = QStringLiteral("085");
    add.isRepeatRule = true;
    add.repeatRule = Rule(1, 2, {{1, 0}, {3, 0}});
    // Compared as a whole text, so key order, indent and final line break count. The flag goes out
    // as "2" for repeating and "1" for not, and the room type is text too, not a number.
    EXPECT_EQ(MeetingAddRequestBody(add),
              "{\n"
              "    \"endTime\": \"2024-05-06 10:00:00\",\n"
              "    \"isRepeatRule\": \"2\",\n"
              "    \"repeatRule\": \"WEEKLY;INTERVAL=2;BYDAY=MO,WE\",\n"
              "    \"roomDesc\": \"line\\nbreak\",\n"
              "    \"roomName\": \"Plan \\\"Q3\\\" \\\\ review\",\n"
              "    \"roomType\": \"2\",\n"
              "    \"startTime\": \"2024-05-06 09:00:00\",\n"
              "    \"timeZoneCode\": \"085\"\n"
              "}\n");

    // Type 1 leaves out both times even when one is set, hence the value "ignored". An empty time
    // zone and the rule of a meeting that does not repeat are left out as well.
    MeetingAddHttpApiParam instant;
    instant.roomName = QStringLiteral("Now");
    instant.roomType = 1;
    instant.startTime = QStringLiteral("ignored");
    EXPECT_EQ(MeetingAddRequestBody(instant),
              "{\n    \"isRepeatRule\": \"1\",\n    \"roomDesc\": \"\",\n    \"roomName\": \"Now\",\n"
              "    \"roomType\": \"1\"\n}\n");

    // The counterpart: with type 0 the empty times are written, so it is the type and not the
    // emptiness that drops them above.
    MeetingAddHttpApiParam single;
    EXPECT_EQ(MeetingAddRequestBody(single),
              "{\n    \"endTime\": \"\",\n    \"isRepeatRule\": \"1\",\n    \"roomDesc\": \"\",\n"
              "    \"roomName\": \"\",\n    \"roomType\": \"0\",\n    \"startTime\": \"\"\n}\n");
}

// The update body follows other rules than the add body: repeatRule is present even when empty,
// roomId is a number, and name, times and time zone are left out when empty. roomDesc is written
// even when empty, so a caller who wants to keep the text has to send it again.
TEST(MeetingAddBodies, UpdateKnownAnswers) {
    MeetingUpdateHttpApiParam bare;
    bare.roomId = 7001;
    EXPECT_EQ(MeetingUpdateRequestBody(bare),
              "{\n    \"isRepeatRule\": \"1\",\n    \"repeatRule\": \"\",\n    \"roomDesc\": \"\",\n"
              "    \"roomId\": 7001\n}\n");
    // Starts from bare, so the differences between the two bodies come only from the fields set
    // here. The times "1" and "2" show that they are passed on without being parsed.
    MeetingUpdateHttpApiParam full = bare;
    full.roomName = QStringLiteral("N");
    full.startTime = QStringLiteral("1");
    full.endTime = QStringLiteral("2");
    full.timeZoneCode = QStringLiteral("085");
    full.isRepeatRule = true;
    full.repeatRule = Rule(3, 1, {}, 12, 25);
    EXPECT_EQ(MeetingUpdateRequestBody(full),
              "{\n    \"endTime\": \"2\",\n    \"isRepeatRule\": \"2\",\n"
              "    \"repeatRule\": \"YEARLY;INTERVAL=1;BYMONTH=12;BYMONTHDAY=25\",\n    \"roomDesc\": \"\",\n"
              "    \"roomId\": 7001,\n    \"roomName\": \"N\",\n    \"startTime\": \"1\",\n"
              "    \"timeZoneCode\": \"085\"\n}\n");
    // Room ids are unsigned: the top half of the range goes out as it is.
    MeetingUpdateHttpApiParam high;
    // Above 2147483647, the largest signed 32-bit value. Written through a signed int it would
    // appear as -1294967296.
    high.roomId = 3000000000u;
    EXPECT_EQ(MeetingUpdateRequestBody(high),
              "{\n    \"isRepeatRule\": \"1\",\n    \"repeatRule\": \"\",\n    \"roomDesc\": \"\",\n"
              "    \"roomId\": 3000000000\n}\n");
}

// Ids may come as number or text: "7002" is read as 7002 and the number 890002 becomes text. A
// null roomId reads as 0 and is still a success, while missing or non-object data turns code 0
// into -3. With a server code such as 7 the data is not read, so roomId 9 does not appear.
TEST(MeetingAddReader, Replies) {
    const struct {
        const char* reply;
        int code;
        uint32_t roomId;
        const char* loginRoomNo;
        const char* attendURL;
    } cases[] = {
        {"{\"code\":\"0\",\"data\":{\"roomId\":7001,\"loginRoomNo\":\"890001\",\"attendURL\":\"https://j/1\"}}", 0,
         7001, "890001", "https://j/1"},
        {"{\"code\":\"0\",\"data\":{\"roomId\":\"7002\",\"loginRoomNo\":890002}}", 0, 7002, "890002", ""},
        {"{\"code\":\"0\",\"data\":{\"roomId\":null}}", 0, 0, "0", ""},
        {"{\"code\":\"0\"}", -3, 0, "0", ""},
        {"{\"code\":\"7\",\"data\":{\"roomId\":9}}", 7, 0, "0", ""},
        {"{\"code\":\"0\",\"data\":5}", -3, 0, "0", ""},
    };
    for (const auto& c : cases) {
        rapidjson::Document doc;
        ASSERT_TRUE(ParseReplyJson(c.reply, doc));
        // New for each row, so the values expected after a failure are the defaults and not
        // leftovers from the row before. The default loginRoomNo is "0", not an empty text.
        MeetingAddHttpApiResponse response;
        std::string message;
        EXPECT_EQ(ReadMeetingAddResponse(doc, response, message), c.code) << c.reply;
        EXPECT_EQ(response.roomId, c.roomId) << c.reply;
        EXPECT_EQ(response.loginRoomNo, c.loginRoomNo) << c.reply;
        EXPECT_EQ(response.attendURL, c.attendURL) << c.reply;
    }
    // A fresh rapidjson document holds null. The reader has to check for an object first, because
    // looking up a member in null trips an assertion.
    rapidjson::Document empty;
    MeetingAddHttpApiResponse response;
    std::string message;
    EXPECT_EQ(ReadMeetingAddResponse(empty, response, message), -3);
}

TEST(MeetingAddRecords, CopyKeepsOwnTypeAndKeyChoice) {
    MeetingAddHttpApiParam source;
    source.keyCode = QStringLiteral("k");
    source.ucKey = 1;
    source.roomName = QStringLiteral("r");
    source.repeatRule = Rule(1, 2, {{1, 0}});
    MeetingAddHttpApiParam copy;
    // Assigned after construction so that operator= runs; "copy = source" in the declaration would
    // call the copy constructor instead.
    copy = source;
    EXPECT_EQ(copy.apiType, 5);
    // ucKey is the one field set above that does not travel: source has 1 and copy keeps its own
    // 0, while the key text, the name and the rule are taken over.
    EXPECT_EQ(copy.ucKey, 0);
    EXPECT_EQ(copy.keyCode, QStringLiteral("k"));
    EXPECT_TRUE(copy.repeatRule == source.repeatRule);
    EXPECT_EQ(MeetingUpdateHttpApiParam().apiType, 17);
}

using MeetingAddPeer = meetingtest::MeetingPeerTest;

// Takes one meeting through add, list, two updates and detail. Each later step uses the room id
// from the add, so a failed add ends the test.
TEST_F(MeetingAddPeer, ScheduleARepeatingMeetingListItBackSameRule) {
    ASSERT_EQ(SignIn(), 0);
    // Clears away the sign-in traffic, so the single request counted below is the add.
    s_peer->ClearRequests();
    MeetingAddHttpApiParam add;
    add.roomName = QStringLiteral("Team \"sync\"");
    add.roomDesc = QStringLiteral("Weekly");
    add.roomType = 2;
    add.startTime = QStringLiteral("2030-01-07 09:00:00");
    add.endTime = QStringLiteral("2030-01-07 10:00:00");
    add.timeZoneCode = QStringLiteral("085");
    add.isRepeatRule = true;
    // Every second week on Monday and Wednesday, in text WEEKLY;INTERVAL=2;BYDAY=MO,WE. The start
    // date is a Monday and so fits the rule.
    add.repeatRule = Rule(1, 2, {{1, 0}, {3, 0}});
    const auto added = RunOnce<CMeetingAddHttpApiAction, MeetingAddHttpApiParam, MeetingAddHttpApiResponse>(add);
    ASSERT_EQ(added.code, 0);
    // A lower bound and not an exact id, so the test need not be the first to add a meeting on
    // this server.
    EXPECT_GE(added.response.roomId, 7001u);
    EXPECT_NE(added.response.loginRoomNo, "0");
    EXPECT_FALSE(added.response.attendURL.empty());
    EXPECT_TRUE(added.param.repeatRule == add.repeatRule);
    ASSERT_EQ(s_peer->Requests().size(), 1u);
    EXPECT_EQ(s_peer->Requests()[0].body, MeetingAddRequestBody(add));

    // Asks the server anew at each call, so it sees the latest update. When the room is not in the
    // reply it returns an empty record, so a roomId of 0 means "not in this list". It uses EXPECT
    // because ASSERT cannot be used in a function that returns a value.
    auto findIn = [&](int type) {
        MeetingListHttpApiParam list;
        list.type = type;
        const auto entry =
            RunOnce<CMeetingListHttpApiAction, MeetingListHttpApiParam, MeetingListHttpApiResponse>(list);
        EXPECT_EQ(entry.code, 0);
        for (const HttpApiMeetingInfo& info : entry.response.pageData)
            if (info.roomId == added.response.roomId) return info;
        return HttpApiMeetingInfo();
    };
    // Type 3 is the list of repeating meetings and type 1 that of scheduled ones. The room is
    // expected in exactly one of them at a time.
    HttpApiMeetingInfo listed = findIn(3);
    // Fatal because the checks below would otherwise compare with an empty record.
    ASSERT_EQ(listed.roomId, added.response.roomId);
    EXPECT_TRUE(listed.isRepeat);
    EXPECT_TRUE(listed.repeatRule == add.repeatRule) << listed.repeatRule.Format().toStdString();
    EXPECT_EQ(listed.roomName, add.roomName);
    // 1894006800 is 2030-01-07 09:00:00 in UTC: 1893974400 for midnight plus 9 * 3600. The time
    // zone code sent along does not shift the value.
    EXPECT_EQ(listed.hopeStartTime, 1894006800u);
    EXPECT_EQ(findIn(1).roomId, 0u);

    // Monthly on the last Friday from now on; the list follows.
    MeetingUpdateHttpApiParam update;
    update.roomId = added.response.roomId;
    // roomName stays empty and is therefore left out of the body, which is why the old name is
    // expected to survive below.
    update.roomDesc = QStringLiteral("Monthly now");
    update.isRepeatRule = true;
    // Written as MONTHLY;INTERVAL=1;BYDAY=-1FR.
    update.repeatRule = Rule(2, 1, {{5, -1}});
    auto updated =
        RunOnce<CMeetingUpdateHttpApiAction, MeetingUpdateHttpApiParam, MeetingUpdateHttpApiResponse>(update);
    ASSERT_EQ(updated.code, 0);
    listed = findIn(3);
    EXPECT_TRUE(listed.repeatRule == update.repeatRule) << listed.repeatRule.Format().toStdString();
    EXPECT_EQ(listed.roomDesc, QStringLiteral("Monthly now"));
    EXPECT_EQ(listed.roomName, add.roomName);

    // No longer repeating: it moves to the scheduled list.
    update.isRepeatRule = false;
    updated = RunOnce<CMeetingUpdateHttpApiAction, MeetingUpdateHttpApiParam, MeetingUpdateHttpApiResponse>(update);
    ASSERT_EQ(updated.code, 0);
    EXPECT_EQ(findIn(3).roomId, 0u);
    listed = findIn(1);
    EXPECT_EQ(listed.roomId, added.response.roomId);
    EXPECT_FALSE(listed.isRepeat);

    // The detail agrees with the list.
    MeetingDetailHttpApiParam detail;
    detail.roomId = added.response.roomId;
    const auto shown =
        RunOnce<CMeetingDetailHttpApiAction, MeetingDetailHttpApiParam, MeetingDetailHttpApiResponse>(detail);
    ASSERT_EQ(shown.code, 0);
    EXPECT_EQ(shown.response.meetingInfo.roomDesc, QStringLiteral("Monthly now"));
}

// Goes from refusals by the server, which reach the caller with the server's own code, to broken
// replies, which give the client's negative codes.
TEST_F(MeetingAddPeer, RefusalsAndFailures) {
    ASSERT_EQ(SignIn("bob", "bob-demo"), 0);
    // Bob does not own alice's room.
    MeetingUpdateHttpApiParam update;
    update.roomId = 5001;
    auto updated =
        RunOnce<CMeetingUpdateHttpApiAction, MeetingUpdateHttpApiParam, MeetingUpdateHttpApiResponse>(update);
    EXPECT_EQ(updated.code, 20003);
    // An id other than alice's room gets a different code, so a caller can tell the two refusals
    // apart.
    update.roomId = 12;
    updated = RunOnce<CMeetingUpdateHttpApiAction, MeetingUpdateHttpApiParam, MeetingUpdateHttpApiResponse>(update);
    EXPECT_EQ(updated.code, 20001);

    MeetingAddHttpApiParam add;  // no subject
    auto added = RunOnce<CMeetingAddHttpApiAction, MeetingAddHttpApiParam, MeetingAddHttpApiResponse>(add);
    EXPECT_EQ(added.code, 400);
    // A refused add leaves the response at its defaults.
    EXPECT_EQ(added.response.loginRoomNo, "0");

    // With a name the add would be accepted, so the codes below come from the faults and not from
    // the missing subject.
    add.roomName = QStringLiteral("x");
    const struct {
        restpeer::Fault fault;
        int code;
    } faults[] = {{restpeer::Fault::Status401, -1}, {restpeer::Fault::NonJson, -3}, {restpeer::Fault::NumericCode, -3}};
    for (const auto& f : faults) {
        // One setting holds for both requests of a pass; the second call does not need it again.
        s_peer->SetFault(f.fault);
        added = RunOnce<CMeetingAddHttpApiAction, MeetingAddHttpApiParam, MeetingAddHttpApiResponse>(add);
        EXPECT_EQ(added.code, f.code) << static_cast<int>(f.fault);
        // The parameters come back with a failure too, so a receiver can tell which request went
        // wrong.
        EXPECT_EQ(added.param.roomName, QStringLiteral("x"));
        // update still names room 12, which gave 20001 above. Getting the fault's code instead
        // shows that the broken reply decides the result.
        updated = RunOnce<CMeetingUpdateHttpApiAction, MeetingUpdateHttpApiParam, MeetingUpdateHttpApiResponse>(update);
        EXPECT_EQ(updated.code, f.code) << static_cast<int>(f.fault);
    }
}

}  // namespace

// Meeting detail and get: exact bodies, the readers' edge cases, and both
// actions against the local REST server.
#include <gtest/gtest.h>

#include <string>

#include "meetingfixture.h"
#include "parsedreply.h"
#include "rest/httpapijson.h"
#include "rest/httpapistrictreaders.h"
#include "rest/meetingdetailhttpapiaction.h"
#include "rest/resttrace.h"

namespace {

// Wraps raw item text in a successful envelope, with the items as the pageData array. The total
// stays 9 however many items are passed, so a test can tell a total read from the reply from one
// counted off the list.
std::string GetReply(const std::string& items) {
    return "{\"code\":\"0\",\"data\":{\"pageNo\":1,\"pageSize\":30,\"dataTotal\":9,\"pageTotal\":1,\"pageData\":[" +
           items + "]}}";
}

// Bodies are compared as whole strings, so member order and the absence of spaces count as much as
// the values.
TEST(MeetingDetailBodies, KnownAnswers) {
    MeetingDetailHttpApiParam detail;
    detail.roomId = 5;
    EXPECT_EQ(MeetingDetailRequestBody(detail), "{\"roomId\":5}");
    // The largest uint32 value. It has to be written as unsigned, since a signed 32-bit conversion
    // would print -1.
    detail.roomId = 4294967295u;
    EXPECT_EQ(MeetingDetailRequestBody(detail), "{\"roomId\":4294967295}");
    MeetingGetHttpApiParam get;
    get.roomId = 5;
    // type is set as a number but goes out as the text "2", while the other three members stay
    // numbers.
    get.type = 2;
    get.pageNo = 3;
    get.pageSize = 30;
    EXPECT_EQ(MeetingGetRequestBody(get), "{\"roomId\":5,\"type\":\"2\",\"pageNo\":3,\"pageSize\":30}");
}

// The reader returns the record alone, with no result code, so a failure shows only as default
// values. Absent data and an array for data both leave 0 and 0. A reply with code "7" still has
// its roomId read, and the unreadable status "x" becomes 0.
TEST(MeetingDetailReader, StatusAsNumberOrTextAndDataWhateverTheCode) {
    const struct {
        const char* reply;
        int status;
        uint32_t roomId;
    } cases[] = {
        {"{\"code\":\"0\",\"data\":{\"roomId\":9,\"status\":3}}", 3, 9},
        {"{\"code\":\"0\",\"data\":{\"roomId\":9,\"status\":\"4\"}}", 4, 9},
        {"{\"code\":\"7\",\"data\":{\"roomId\":9,\"status\":\"x\"}}", 0, 9},
        {"{\"code\":\"0\"}", 0, 0},
        {"{\"code\":\"0\",\"data\":[1,2]}", 0, 0},
    };
    for (const auto& c : cases) {
        const HttpApiMeetingInfo info = ReadMeetingDetailResponse(Parse(c.reply));
        EXPECT_EQ(info.status, c.status) << c.reply;
        EXPECT_EQ(info.roomId, c.roomId) << c.reply;
    }
}

// Runs three number readers over the same members. The return value tells whether the key exists,
// not whether a number was read: "abc", null and an object all return true and leave the target
// alone. Only "gone" returns false.
TEST(MeetingGetReader, NumberReaders) {
    const rapidjson::Document doc = Parse(
        "{\"f\":false,\"t\":true,\"s\":\"  +15abc\",\"neg\":\"-3\",\"none\":\"abc\",\"big\":\"99999999999999999999\","
        "\"n\":4294967296,\"frac\":1.5,\"whole\":2.0,\"minus\":-4,\"nil\":null,\"obj\":{},\"i\":-7,\"bt\":\"true\"}");
    // "  +15abc" reads as 15: leading spaces and the plus sign are accepted and reading stops at
    // the first letter. 4294967296 is 2 to the power 32, so the 64-bit reader keeps it and the two
    // 32-bit ones get 0. 2.0 is taken as 2 but 1.5 is not read, and -4 reaches only the signed
    // reader.
    const struct {
        const char* key;
        bool present;
        uint64_t u64;
        int i32;
        uint32_t u32;
    } cases[] = {
        {"f", true, 0, 0, 0},        {"t", true, 1, 1, 1},      {"s", true, 15, 15, 15},
        {"neg", true, 77, 77, 77},  // a negative text reads nothing
        {"none", true, 77, 77, 77},  {"big", true, 77, 77, 77}, {"n", true, 4294967296ull, 0, 0},  // low 32 bits
        {"frac", true, 77, 77, 77},  {"whole", true, 2, 2, 2},  {"minus", true, 77, -4, 77},
        {"nil", true, 77, 77, 77},   {"obj", true, 77, 77, 77}, {"i", true, 77, -7, 77},
        {"gone", false, 77, 77, 77},
    };
    for (const auto& c : cases) {
        // The targets start at 77 again for each row, which keeps an untouched target apart from
        // one that was written as 0.
        uint64_t u64 = 77;
        int i32 = 77;
        uint32_t u32 = 77;
        EXPECT_EQ(ReadJsonMemberUInt64(doc, c.key, u64), c.present) << c.key;
        ReadJsonMemberInt(doc, c.key, i32);
        ReadJsonMemberUInt32(doc, c.key, u32);
        EXPECT_EQ(u64, c.u64) << c.key;
        EXPECT_EQ(i32, c.i32) << c.key;
        EXPECT_EQ(u32, c.u32) << c.key;
    }
    // The bool reader is stricter than the number readers: the text "true" does not set the flag,
    // and only the JSON value true does.
    bool flag = false;
    ReadJsonMemberBool(doc, "bt", flag);
    EXPECT_FALSE(flag);
    ReadJsonMemberBool(doc, "t", flag);
    EXPECT_TRUE(flag);
}

// A code "0" counts as success only when data is an object; without data, or with a text there,
// the result is -3. A code that is no number gives -3 as well. Code "7" is passed on as 7 and the
// page fields stay unread, so pageNo is 0 although the reply says 2.
TEST(MeetingGetReader, EnvelopeCodes) {
    const struct {
        const char* reply;
        int code;
        int pageNo;
        bool prevPage;
    } cases[] = {
        {"{\"code\":\"0\"}", -3, 0, false},
        {"{\"code\":\"7\",\"data\":{\"pageNo\":2}}", 7, 0, false},
        {"{\"code\":\"x\",\"data\":{\"pageNo\":2}}", -3, 0, false},
        {"{\"code\":\"0\",\"data\":\"text\"}", -3, 0, false},
        {"{\"code\":\"0\",\"data\":{\"pageNo\":\"2\",\"prevPage\":\"true\"}}", 0, 2, false},
        {"{\"code\":\"0\",\"data\":{\"pageNo\":2,\"prevPage\":true}}", 0, 2, true},
    };
    // The last two rows differ in how values are written: pageNo is accepted as the text "2", but
    // prevPage needs a real JSON true.
    for (const auto& c : cases) {
        MeetingGetHttpApiResponse response;
        std::string message;
        EXPECT_EQ(ReadMeetingGetResponse(Parse(c.reply), 1, response, message), c.code) << c.reply;
        EXPECT_EQ(response.pageNo, c.pageNo) << c.reply;
        EXPECT_EQ(response.prevPage, c.prevPage) << c.reply;
        EXPECT_TRUE(response.attendeeList.empty());
    }
}

// One odd item must not end the walk over the list. Eight items go in and seven records come out,
// because the bare 7 is skipped and the items after it are still read.
TEST(MeetingGetReader, AttendeesKeepReadingPastABadIsHost) {
    MeetingGetHttpApiResponse response;
    std::string message;
    const std::string reply = GetReply(
        "{\"userId\":1,\"email\":\"a@x\",\"name\":\"A\",\"activated\":\"1\"},"
        "{\"userId\":2,\"isHost\":\"1\"},{\"userId\":3,\"isHost\":1},{\"userId\":4,\"isHost\":true},"
        "{\"userId\":5,\"isHost\":\"\"},7,{\"userId\":6,\"isHost\":\" 3x\"},{\"userId\":\"4294967297\"}");
    ASSERT_EQ(ReadMeetingGetResponse(Parse(reply), 1, response, message), 0);
    // isHost is 2 when the member is missing, is an empty text or is the JSON value true. The text
    // " 3x" gives 3. The last userId, 4294967297, is 2 to the power 32 plus 1, so its low 32 bits
    // give 1.
    const struct {
        uint32_t userId;
        int isHost;
    } expected[] = {{1, 2}, {2, 1}, {3, 1}, {4, 2}, {5, 2}, {6, 3}, {1, 2}};
    // An ASSERT, because the loop below indexes the list by the expected size and a shorter list
    // would be read past its end.
    ASSERT_EQ(response.attendeeList.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(response.attendeeList[i].userId, expected[i].userId) << i;
        EXPECT_EQ(response.attendeeList[i].isHost, expected[i].isHost) << i;
    }
    EXPECT_EQ(response.attendeeList[0].email, "a@x");
    EXPECT_EQ(response.attendeeList[0].name, "A");
    EXPECT_EQ(response.attendeeList[0].activated, 1);
    // Kind 1 fills the attendee list alone.
    EXPECT_TRUE(response.inviterList.empty());
    EXPECT_TRUE(response.chatMsgList.empty());
}

// A remarkName in the reply wins. Otherwise the name is built from first name, a space and last
// name, and a lone first name keeps the space, as in "Ann ". With neither name, the email up to
// the @ is used, or all of it when there is no @. Times come in milliseconds and are cut to whole
// seconds, so 1500 becomes 1.
TEST(MeetingGetReader, InviterNamesAndTimes) {
    const struct {
        const char* item;
        const char* remarkName;
        uint64_t createTime;
    } cases[] = {
        {"{\"firstName\":\"Ann\",\"email\":\"ann@x\"}", "Ann ", 0},
        {"{\"lastName\":\"Lee\"}", "Lee", 0},
        {"{\"firstName\":\"Ann\",\"lastName\":\"Lee\"}", "Ann Lee", 0},
        {"{\"email\":\"bo@example.test\"}", "bo", 0},
        {"{\"email\":\"no-at-sign\"}", "no-at-sign", 0},
        {"{\"email\":\"\"}", "", 0},
        {"{\"remarkName\":\"Boss\",\"firstName\":\"Ann\"}", "Boss", 0},
        {"{\"createTime\":1500}", "", 1},
        {"{\"createTime\":\"1700000000999\"}", "", 1700000000},
    };
    for (const auto& c : cases) {
        MeetingGetHttpApiResponse response;
        std::string message;
        // Kind 2 selects the inviter list, and each reply holds exactly one item, so index 0 is
        // the record under test.
        ASSERT_EQ(ReadMeetingGetResponse(Parse(GetReply(c.item)), 2, response, message), 0) << c.item;
        ASSERT_EQ(response.inviterList.size(), 1u) << c.item;
        EXPECT_EQ(response.inviterList[0].remarkName, c.remarkName) << c.item;
        EXPECT_EQ(response.inviterList[0].createTime, c.createTime) << c.item;
        EXPECT_TRUE(response.attendeeList.empty());
    }
}

TEST(MeetingGetReader, ChatMessagesAndOtherKinds) {
    const std::string reply = GetReply(
        "{\"id\":1,\"roomid\":5,\"srcuserid\":\"9\",\"email\":\"e\",\"srcusername\":\"S\",\"content\":\"hi\","
        "\"createTime\":1500},{\"id\":2,\"userrole\":\"1\"}");
    MeetingGetHttpApiResponse response;
    std::string message;
    ASSERT_EQ(ReadMeetingGetResponse(Parse(reply), 3, response, message), 0);
    ASSERT_EQ(response.chatMsgList.size(), 2u);
    // Chat times stay in milliseconds: 1500 is kept here, where the inviter reader would turn it
    // into 1.
    EXPECT_EQ(response.chatMsgList[0].createTime, 1500u);
    EXPECT_EQ(response.chatMsgList[0].srcuserid, 9u);
    EXPECT_EQ(response.chatMsgList[0].content, "hi");
    EXPECT_EQ(response.chatMsgList[0].userrole, 0);  // missing in the reply
    EXPECT_EQ(response.chatMsgList[1].userrole, 1);
    // A fresh record starts at 2, so the 0 seen above was written by the reader for the missing
    // member and is not a leftover default.
    EXPECT_EQ(HttpApiMeetingChatMsg().userrole, 2);

    // Kind 4 matches none of the three lists. The call still succeeds and the page fields are
    // filled, but no item is stored.
    MeetingGetHttpApiResponse other;
    ASSERT_EQ(ReadMeetingGetResponse(Parse(reply), 4, other, message), 0);
    EXPECT_EQ(other.dataTotal, 9);
    EXPECT_TRUE(other.attendeeList.empty() && other.inviterList.empty() && other.chatMsgList.empty());

    MeetingGetHttpApiResponse noPage;
    // A data object without pageData is a valid reply with no items, not an error.
    ASSERT_EQ(ReadMeetingGetResponse(Parse("{\"code\":\"0\",\"data\":{\"pageNo\":4}}"), 1, noPage, message), 0);
    EXPECT_EQ(noPage.pageNo, 4);
}

// The bounds are loose on purpose of the check: the cut must keep a useful part of the 3000
// characters, yet stay under 1000.
TEST(MeetingGetReader, LongFailureMessageIsCutNotEmptied) {
    const std::string longText(3000, 'm');
    EXPECT_EQ(CutForTrace("short"), "short");
    const std::string cut = CutForTrace(longText);
    EXPECT_GT(cut.size(), 100u);
    EXPECT_LT(cut.size(), 1000u);
    // A cut never splits a character.
    std::string wide;
    // Each round adds one character of three UTF-8 bytes, 1200 bytes in all, which is long enough
    // to be cut.
    for (int i = 0; i < 400; ++i) wide += "\xE4\xBD\xA0";
    const std::string cutWide = CutForTrace(wide);
    // fromUtf8 puts a replacement character in place of a broken sequence. If the cut fell inside
    // a character, the round trip would give other bytes and the comparison would fail.
    EXPECT_EQ(QString::fromUtf8(cutWide.c_str()).toUtf8().toStdString(), cutWide);
}

using MeetingDetailPeer = meetingtest::MeetingPeerTest;

TEST_F(MeetingDetailPeer, DetailOfAConfiguredRoom) {
    ASSERT_EQ(SignIn(), 0);
    // Drops what the server has recorded so far, so the count of one request below covers the
    // detail call alone.
    s_peer->ClearRequests();
    MeetingDetailHttpApiParam param;
    param.roomId = 5002;
    auto entry = RunOnce<CMeetingDetailHttpApiAction, MeetingDetailHttpApiParam, MeetingDetailHttpApiResponse>(param);
    // RunOnce gives code 99 when no result arrives in time, so this check also catches a timeout.
    ASSERT_EQ(entry.code, 0);
    EXPECT_EQ(entry.param.roomId, 5002u);
    EXPECT_EQ(entry.param.apiType, 7);
    EXPECT_EQ(entry.response.meetingInfo.loginRoomNo, QStringLiteral("88000002"));
    EXPECT_EQ(entry.response.meetingInfo.status, 1);
    EXPECT_TRUE(entry.response.meetingInfo.isRepeat);
    EXPECT_EQ(entry.response.meetingInfo.repeatRule.Format(), QStringLiteral("WEEKLY;INTERVAL=1;BYDAY=MO,WE"));
    const auto sent = s_peer->Requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].path, "/api/cli/meeting/detail");
    EXPECT_EQ(sent[0].body, "{\"roomId\":5002}");
    EXPECT_EQ(sent[0].headers.find("content-type")->second, "application/json");

    // The server knows no room 12. Its own code 20001 reaches the caller unchanged, and the
    // meeting record keeps its default roomId of 0.
    param.roomId = 12;
    entry = RunOnce<CMeetingDetailHttpApiAction, MeetingDetailHttpApiParam, MeetingDetailHttpApiResponse>(param);
    EXPECT_EQ(entry.code, 20001);
    EXPECT_EQ(entry.response.meetingInfo.roomId, 0u);
}

TEST_F(MeetingDetailPeer, GetPagesThroughAttendeesInviteesAndChat) {
    ASSERT_EQ(SignIn(), 0);
    MeetingGetHttpApiParam param;
    param.roomId = 5001;
    // Three attendees at two to a page make two pages: the first has two rows and a next page, the
    // second has one row and a previous page. type is left unset here, and its default selects
    // attendees.
    param.pageSize = 2;
    auto entry = RunOnce<CMeetingGetHttpApiAction, MeetingGetHttpApiParam, MeetingGetHttpApiResponse>(param);
    ASSERT_EQ(entry.code, 0);
    EXPECT_EQ(entry.response.dataTotal, 3);
    EXPECT_EQ(entry.response.pageTotal, 2);
    EXPECT_TRUE(entry.response.nextPage);
    ASSERT_EQ(entry.response.attendeeList.size(), 2u);
    EXPECT_EQ(entry.response.attendeeList[0].userId, 1001u);
    EXPECT_EQ(entry.response.attendeeList[0].isHost, 1);
    EXPECT_EQ(entry.response.attendeeList[1].isHost, 0);
    EXPECT_EQ(entry.response.attendeeList[1].email, "bob@demo.velmora.test");
    param.pageNo = 2;
    entry = RunOnce<CMeetingGetHttpApiAction, MeetingGetHttpApiParam, MeetingGetHttpApiResponse>(param);
    ASSERT_EQ(entry.response.attendeeList.size(), 1u);
    EXPECT_TRUE(entry.response.prevPage);
    EXPECT_FALSE(entry.response.nextPage);

    // The page number goes back to 1 because the same param is reused; with 30 to a page, the
    // lists below fit on the first page.
    param.pageNo = 1;
    param.pageSize = 30;
    param.type = 2;
    entry = RunOnce<CMeetingGetHttpApiAction, MeetingGetHttpApiParam, MeetingGetHttpApiResponse>(param);
    ASSERT_EQ(entry.code, 0);
    ASSERT_EQ(entry.response.inviterList.size(), 2u);
    EXPECT_EQ(entry.response.inviterList[0].remarkName, "Bob Demo");
    EXPECT_EQ(entry.response.inviterList[0].createTime, 1700001002u);
    EXPECT_TRUE(entry.response.attendeeList.empty());

    param.type = 3;
    entry = RunOnce<CMeetingGetHttpApiAction, MeetingGetHttpApiParam, MeetingGetHttpApiResponse>(param);
    ASSERT_EQ(entry.code, 0);
    ASSERT_EQ(entry.response.chatMsgList.size(), 3u);
    EXPECT_EQ(entry.response.chatMsgList[2].content, "Message 3");
    // The chat time is in milliseconds, while the invitee time checked above is in seconds.
    EXPECT_EQ(entry.response.chatMsgList[2].createTime, 1700000180000u);
    EXPECT_EQ(entry.response.chatMsgList[2].userrole, 1);
}

TEST_F(MeetingDetailPeer, GetFailureReportsTheCodeAndOneTrace) {
    ASSERT_EQ(SignIn(), 0);
    std::mutex lock;
    std::vector<std::string> traces;
    // The hook may be called from a pool thread, so a mutex guards the list. Lines that do not
    // name this action are passed over, which keeps the count of one exact.
    SetRestTraceHook([&](const std::string& line) {
        std::lock_guard<std::mutex> guard(lock);
        if (line.find("CMeetingGetHttpApiAction") != std::string::npos) traces.push_back(line);
    });
    MeetingGetHttpApiParam param;
    param.roomId = 12;
    auto entry = RunOnce<CMeetingGetHttpApiAction, MeetingGetHttpApiParam, MeetingGetHttpApiResponse>(param);
    // The hook refers to this test's local variables, so it is removed before they go out of
    // scope. The two runs with a server fault below therefore add nothing to the list.
    SetRestTraceHook(nullptr);
    EXPECT_EQ(entry.code, 20001);
    EXPECT_EQ(entry.response.pageNo, 0);
    ASSERT_EQ(traces.size(), 1u);
    EXPECT_NE(traces[0].find("Result code = 20001, msg = no such meeting"), std::string::npos);

    // Failures keep apart by code: the server's own code comes through as it is, a reply that is
    // not JSON gives -3, and HTTP status 500 gives -1. The request param is handed back even then.
    s_peer->SetFault(restpeer::Fault::NonJson);
    entry = RunOnce<CMeetingGetHttpApiAction, MeetingGetHttpApiParam, MeetingGetHttpApiResponse>(param);
    EXPECT_EQ(entry.code, -3);
    s_peer->SetFault(restpeer::Fault::Status500);
    entry = RunOnce<CMeetingGetHttpApiAction, MeetingGetHttpApiParam, MeetingGetHttpApiResponse>(param);
    EXPECT_EQ(entry.code, -1);
    EXPECT_EQ(entry.param.roomId, 12u);
}

}  // namespace

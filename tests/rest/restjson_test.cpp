// The REST client's pure parts: JSON checks and readers, repeat rules,
// request bodies, the PrivateAuth value, the worker pool and disposal.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <future>
#include <thread>

#include "../support/eventwait.h"
#include "conference/confrecords.h"
#include "parsedreply.h"
#include "rest/addmeetinglocalhttpapiaction.h"
#include "rest/gcdisposal.h"
#include "rest/httpapijson.h"
#include "rest/httpapimeetinginfo.h"
#include "rest/meetinginvitehttpapiaction.h"
#include "rest/meetinglisthttpapiaction.h"
#include "rest/meetingstatehttpapiactions.h"
#include "rest/threadpool.h"
#include "rest/uchttpapikeymgr.h"
#include "rest/userloginbosshttpapiaction.h"

namespace {

TEST(RestJson, TrimJsonTextCutsToOutermostBraces) {
    // The cut runs from the first opening brace to the last closing one, so "xx{"a":{}}yy" loses
    // two characters at each end. In "}junk{" the last closing brace stands before the first
    // opening one, and the text stays as it was, as it does with no braces at all.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"{}", "{}"},
        {"ab", "ab"},
        {"  {\"a\":1}\n", "{\"a\":1}"},
        {"xx{\"a\":{}}yy", "{\"a\":{}}"},
        {"}junk{", "}junk{"},
        {"no braces", "no braces"},
    };
    for (const auto& c : cases) {
        const std::string expected = c.out;
        EXPECT_EQ(TrimJsonText(std::string(c.in)), expected) << c.in;
        // The QString overload must agree with the std::string one. The inputs are plain ASCII, so
        // the conversions change nothing.
        EXPECT_EQ(TrimJsonText(QString::fromLatin1(c.in)).toStdString(), expected) << c.in;
    }
}

TEST(RestJson, EnvelopeAndDataChecks) {
    // The envelope needs JSON with a "code" key; the data check also needs the code "0" and a
    // "data" key. code comes from ValidateReplyData and resultCode from ReplyResultCode, and the
    // two differ on "12ab": the first takes the leading 12, the second gives -3. A numeric 0 is no
    // valid code for either, and of two "code" members the first counts.
    const struct {
        const char* text;
        bool envelopeOk;
        const char* envelopeMessage;
        bool dataOk;
        int code;
        int resultCode;
    } cases[] = {
        {"  {\"code\":\"0\",\"data\":1}\n", true, "", true, 0, 0},
        {"[1,2]", false, "response data not found json key:code.", false, -3, -3},
        {"not json", false, "response data convert json object failed.", false, -3, -3},
        {"{\"code\":\"0\"}", true, "", false, -3, 0},
        {"{\"code\":\"12\",\"data\":{}}", true, "", false, 12, 12},
        {"{\"code\":\"12ab\",\"data\":{}}", true, "", false, 12, -3},
        {"{\"code\":\"ab\",\"data\":{}}", true, "", false, -3, -3},
        {"{\"code\":0,\"data\":{}}", true, "", false, -3, -3},
        {"{\"code\":\"S06\",\"data\":{}}", true, "", false, -3, -3},
        {"{\"code\":\"0\",\"code\":\"5\",\"data\":{}}", true, "", true, 0, 0},
    };
    for (const auto& c : cases) {
        rapidjson::Document doc;
        QString message;
        EXPECT_EQ(ValidateReplyEnvelope(doc, c.text, message), c.envelopeOk) << c.text;
        if (!c.envelopeOk) {
            EXPECT_EQ(message.toStdString(), c.envelopeMessage) << c.text;
            // The last three columns mean nothing for a failed envelope, as the data check is only
            // run on a document that passed it.
            continue;
        }
        // No row expects 99, so a call that left code unset would fail the comparison.
        int code = 99;
        std::string dataMessage;
        EXPECT_EQ(ValidateReplyData(doc, code, dataMessage), c.dataOk) << c.text;
        EXPECT_EQ(code, c.code) << c.text;
        EXPECT_EQ(ReplyResultCode(doc), c.resultCode) << c.text;
    }
    // The loop does not compare dataMessage, so the text for a missing "data" is checked here.
    rapidjson::Document doc = Parse("{\"code\":\"0\"}");
    int code = 0;
    std::string message;
    ValidateReplyData(doc, code, message);
    EXPECT_EQ(message, "response data not found json key:data.");
}

TEST(RestJson, DeepNestingRefusedWithoutRecursion) {
    // The brackets balance, so the text is well-formed and only its depth can make it fail. A
    // parser that called itself for each of the 100000 levels could exhaust the stack; what is
    // wanted is the ordinary conversion error.
    std::string text = "{\"code\":\"0\",\"data\":";
    text.append(100000, '[');
    text.append(100000, ']');
    text += "}";
    rapidjson::Document doc;
    QString message;
    EXPECT_FALSE(ValidateReplyEnvelope(doc, text, message));
    EXPECT_EQ(message, QStringLiteral("response data convert json object failed."));
}

TEST(RestJson, MemberReaders) {
    // "s" and "S" are separate members with different values, so a lookup that ignored case would
    // be noticed.
    const rapidjson::Document doc = Parse(
        "{\"neg\":-5,\"t\":true,\"half\":1.5,\"big\":18446744073709551615,\"s\":\"3\",\"S\":\"TRUE\",\"one\":1,"
        "\"twohalf\":2.5,\"seven\":7,\"sseven\":\"7\",\"n\":null,\"ms\":\"1500\",\"neg1\":-1,\"sneg\":\"-1\"}");
    std::string text = "keep";
    EXPECT_TRUE(GetJsonMemberText(doc, "neg", text));
    EXPECT_EQ(text, "-5");
    EXPECT_TRUE(GetJsonMemberText(doc, "t", text));
    EXPECT_EQ(text, "true");
    EXPECT_TRUE(GetJsonMemberText(doc, "big", text));
    EXPECT_EQ(text, "18446744073709551615");
    text = "keep";
    // The return value says only that the member exists. For 1.5 the text reader returns true yet
    // leaves the old text, so a caller has to set its default first.
    EXPECT_TRUE(GetJsonMemberText(doc, "half", text));
    EXPECT_EQ(text, "keep");
    EXPECT_FALSE(GetJsonMemberText(doc, "missing", text));

    bool flag = true;
    // The string "TRUE" counts as true whatever its case, while the number 1 is found but read as
    // false.
    EXPECT_TRUE(GetJsonMemberBool(doc, "S", flag) && flag);
    EXPECT_TRUE(GetJsonMemberBool(doc, "one", flag));
    EXPECT_FALSE(flag);
    int i = 42;
    // A missing member returns false and leaves the caller's value alone.
    EXPECT_FALSE(GetJsonMemberInt(doc, "missing", i));
    EXPECT_EQ(i, 42);
    EXPECT_TRUE(GetJsonMemberInt(doc, "s", i));
    EXPECT_EQ(i, 3);
    // A fraction is not cut to 2: the result is 0, and the old value is overwritten, unlike in the
    // text reader.
    EXPECT_TRUE(GetJsonMemberInt(doc, "twohalf", i));
    EXPECT_EQ(i, 0);
    EXPECT_TRUE(GetJsonMemberInt(doc, "sseven", i));
    EXPECT_EQ(i, 7);
    uint32_t u = 0;
    // The number -1 wraps to 2^32 - 1 = 4294967295, but the string "-1" gives 0.
    EXPECT_TRUE(GetJsonMemberUInt(doc, "neg1", u));
    EXPECT_EQ(u, 4294967295u);
    EXPECT_TRUE(GetJsonMemberUInt(doc, "sneg", u));
    EXPECT_EQ(u, 0u);
    uint64_t u64 = 1;
    EXPECT_TRUE(GetJsonMemberUInt64(doc, "big", u64));
    EXPECT_EQ(u64, 18446744073709551615ull);
    // null counts as found and sets 0; u64 still held the largest value from the line before, so
    // the write is visible.
    EXPECT_TRUE(GetJsonMemberUInt64(doc, "n", u64));
    EXPECT_EQ(u64, 0u);
    int64_t i64 = 0;
    EXPECT_TRUE(GetJsonMemberInt64(doc, "t", i64));
    EXPECT_EQ(i64, 0);
    EXPECT_TRUE(GetJsonMemberInt64(doc, "sseven", i64));
    EXPECT_EQ(i64, 7);
}

TEST(RestJson, MeetingPageAndItems) {
    const rapidjson::Document doc = Parse(
        "{\"code\":\"0\",\"data\":{\"pageNo\":2,\"dataTotal\":31,\"pageTotal\":2,\"prevPage\":true,"
        "\"nextPage\":false,\"pageData\":[{\"roomId\":12,\"status\":3,\"hopeStartTime\":1500,\"realStartTime\":\"999\","
        "\"isRepeat\":\"2\",\"repeatRule\":\"weekly;interval=2;byday=mo,we\",\"roomName\":\"a\",\"roomName\":\"b\"},"
        "5,{\"status\":\"3\",\"isRepeat\":2,\"repeatRule\":\"DAILY\",\"hopeStartTime\":\"1500\"}]}}");
    HttpApiMeetingPage page;
    ReadHttpApiMeetingPage(ReplyDataObject(doc), page);
    EXPECT_EQ(page.pageNo, 2);
    // The text has no pageSize, and the field stays 0.
    EXPECT_EQ(page.pageSize, 0);
    EXPECT_EQ(page.dataTotal, 31);
    EXPECT_EQ(page.pageTotal, 2);
    EXPECT_TRUE(page.prevPage);
    EXPECT_FALSE(page.nextPage);
    // The bare 5 in pageData is not an object but still takes its place as an entry of defaults,
    // so later items keep their index.
    ASSERT_EQ(page.pageData.size(), 3u);
    const HttpApiMeetingInfo& first = page.pageData[0];
    EXPECT_EQ(first.roomId, 12u);
    EXPECT_EQ(first.status, 0);  // a JSON number is not read
    // Times arrive in milliseconds and are stored in whole seconds, rounded down: 1500 gives 1 and
    // "999" gives 0. The third item shows that a string "1500" is read the same way.
    EXPECT_EQ(first.hopeStartTime, 1u);
    EXPECT_EQ(first.realStartTime, 0u);
    EXPECT_EQ(first.hopeEndTime, 0u);
    EXPECT_EQ(first.roomName, QStringLiteral("a"));  // the first of two members counts
    // The string "2" marks a repeating meeting; the number 2 in the third item does not.
    EXPECT_TRUE(first.isRepeat);
    // The rule is read without regard to case: "weekly" gives freq 1, and "mo,we" gives the
    // weekday keys 1 and 3 with ordinal 0.
    EXPECT_EQ(first.repeatRule.freq, 1);
    EXPECT_EQ(first.repeatRule.interval, 2);
    EXPECT_EQ(first.repeatRule.byDay, (QMap<int, int>{{1, 0}, {3, 0}}));
    EXPECT_EQ(page.pageData[1].roomId, 0u);
    EXPECT_EQ(page.pageData[2].status, 3);
    EXPECT_EQ(page.pageData[2].hopeStartTime, 1u);
    EXPECT_FALSE(page.pageData[2].isRepeat);
    // This is the freq of an empty rule, not the 0 that a DAILY part gives in RepeatRuleVectors.
    EXPECT_EQ(page.pageData[2].repeatRule.freq, 2);
}

TEST(RestJson, RepeatRuleVectors) {
    // The empty rule shows the defaults: freq 2, interval 1 and nothing else. A bare DAILY,
    // MONTHLY or YEARLY gives freq 0, 2 or 3, whereas "FREQ=WEEKLY" does not set 1 but leaves the
    // default 2.
    const struct {
        const char* rule;
        // An interval that is no number becomes 0, not the default 1. byMonthDay holds a single
        // day, so "1,15" ends as 15.
        int freq, interval, byMonth, byMonthDay;
        // The key is the weekday, counted from Monday as 1, and the value its ordinal, 0 if none
        // is given: "2TU" gives {2, 2} and "-1FR" gives {5, -1}. XX, M and empty parts are
        // skipped. One day has one entry, so in "MO,1MO" the later part wins.
        QMap<int, int> byDay;
    } cases[] = {
        {"FREQ=WEEKLY;BYDAY=2TU", 2, 1, 0, 0, {{2, 2}}},
        {"MONTHLY;BYDAY=-1FR", 2, 1, 0, 0, {{5, -1}}},
        {"YEARLY;BYMONTH=3;BYMONTHDAY=1,15", 3, 1, 3, 15, {}},
        {"DAILY;;INTERVAL=x", 0, 0, 0, 0, {}},
        {"BYDAY=MO,XX,M,,TH", 2, 1, 0, 0, {{1, 0}, {4, 0}}},
        {"BYDAY=MO,1MO", 2, 1, 0, 0, {{1, 1}}},
        {"", 2, 1, 0, 0, {}},
    };
    for (const auto& c : cases) {
        HttpApiRepeatRule rule;
        rule.Parse(QString::fromLatin1(c.rule));
        EXPECT_EQ(rule.freq, c.freq) << c.rule;
        EXPECT_EQ(rule.interval, c.interval) << c.rule;
        EXPECT_EQ(rule.byMonth, c.byMonth) << c.rule;
        EXPECT_EQ(rule.byMonthDay, c.byMonthDay) << c.rule;
        EXPECT_EQ(rule.byDay, c.byDay) << c.rule;
    }
}

TEST(RestBodies, ExactBytes) {
    // The whole string is compared, so the order of the keys, the four-space indent and the final
    // newline are fixed as well.
    EXPECT_EQ(MeetingListRequestBody(MeetingListHttpApiParam()),
              "{\n    \"pageNo\": 1,\n    \"pageSize\": 30,\n    \"type\": 1\n}\n");
    MeetingListHttpApiParam withWord;
    // keyWord is written only when it is set; the default body above has no such key.
    withWord.keyWord = QStringLiteral("q");
    EXPECT_EQ(MeetingListRequestBody(withWord),
              "{\n    \"keyWord\": \"q\",\n    \"pageNo\": 1,\n    \"pageSize\": 30,\n    \"type\": 1\n}\n");
    EXPECT_EQ(MeetingRecordsRequestBody(MeetingRecordsHttpApiParam()),
              "{\n    \"loginRoomNo\": \"0\",\n    \"pageNo\": 1,\n    \"pageSize\": 30\n}\n");
    EXPECT_EQ(MeetingStateRequestBody(12, 7), "{\"roomId\":12,\"userId\":7}");
    // roomId is written as an unsigned 32-bit number, so -1 becomes 4294967295. Without a second
    // argument there is no userId key.
    EXPECT_EQ(MeetingStateRequestBody(-1), "{\"roomId\":4294967295}");
    EXPECT_EQ(MeetingStateRequestBody(0), "{\"roomId\":0}");
    AddMeetingLocalHttpApiParam local;
    local.room_name = "Team \"A\"\\\n\xe4\xbc\x9a";
    local.timezone_code = "085";
    EXPECT_EQ(AddMeetingLocalRequestBody(local),
              "{\"room_name\":\"Team \\\"A\\\"\\\\\\u000a\xe4\xbc\x9a\",\"timezone_code\":\"085\"}");
    UserLoginBossHttpApiParam login;
    login.loginName = QStringLiteral("a");
    login.password = QStringLiteral("b\"\\");
    login.type = QStringLiteral("1");
    // venderSign is passed beside the parameter, not as one of its fields.
    EXPECT_EQ(UserLoginRequestBody(login, QStringLiteral("00000000000000000000000000000000")),
              "{\n    \"loginName\": \"a\",\n    \"password\": \"b\\\"\\\\\",\n    \"type\": \"1\",\n"
              "    \"venderSign\": \"00000000000000000000000000000000\"\n}\n");
    MeetingInviteHttpApiParam invite;
    invite.roomId = 5;
    invite.users = {QStringLiteral("x"), QStringLiteral("y")};
    EXPECT_EQ(MeetingInviteRequestBody(invite),
              "{\n    \"roomId\": 5,\n    \"users\": [\n        \"x\",\n        \"y\"\n    ]\n}\n");
}

TEST(RestReaders, LoginAndLocalRoom) {
    const rapidjson::Document login = Parse(
        "{\"code\":\"5\",\"data\":{\"userId\":\"123\",\"keyCode\":\"k\",\"serviceAppId\":2.5,\"time_key\":\"t\"}}");
    // The reader fills its fields although the code is "5"; judging the code is left to the
    // caller. The string "123" is converted, and 2.5 gives 0.
    UserLoginBossHttpApiResponse r = ReadUserLoginResponse(login);
    EXPECT_EQ(r.userId, 123);
    EXPECT_EQ(r.keyCode, QStringLiteral("k"));
    EXPECT_EQ(r.serviceAppId, 0);
    EXPECT_EQ(r.time_key, QStringLiteral("t"));
    EXPECT_EQ(ReadUserLoginResponse(Parse("{\"data\":{\"userId\":true,\"serviceAppId\":\"7\"}}")).userId, 0);

    AddMeetingLocalHttpApiResponse room;
    // Long enough to show up any fixed-size buffer between the reply and RoomInfo.
    const std::string longUrl(2000, 'u');
    EXPECT_EQ(ReadAddMeetingLocalResponse(Parse("{\"code\":\"0\",\"data\":{\"room_id\":12,\"login_room_no\":345,"
                                                "\"attend_url\":\"" +
                                                longUrl + "\"}}"),
                                          room),
              0);
    EXPECT_EQ(room.room_id, 12);
    EXPECT_EQ(room.login_room_no, 345);
    RoomInfo info;
    // A value from an earlier room, which ApplyLocalRoom has to clear.
    info.RoomNodeID = "old";
    ApplyLocalRoom(info, 11, room);
    EXPECT_EQ(info.RoomID, 12u);
    EXPECT_EQ(info.LoginRoomNo, 345);
    EXPECT_EQ(info.RoomAppID, 11);
    EXPECT_TRUE(info.RoomNodeID.empty());
    EXPECT_EQ(info.AttendUrl.size(), 2000u);  // kept whole

    // This reader converts nothing, unlike the login reader: the string "12" leaves room_id at 0.
    // The result is still 0, because it follows the code and not the fields.
    AddMeetingLocalHttpApiResponse wrongKind;
    EXPECT_EQ(
        ReadAddMeetingLocalResponse(
            Parse("{\"code\":\"0\",\"data\":{\"room_id\":\"12\",\"login_room_no\":1.5,\"attend_url\":3}}"), wrongKind),
        0);
    EXPECT_EQ(wrongKind.room_id, 0);
    EXPECT_EQ(wrongKind.login_room_no, 0);
    EXPECT_TRUE(wrongKind.attend_url.empty());
    AddMeetingLocalHttpApiResponse noData;
    // The code alone is not enough: "0" without "data" gives -3.
    EXPECT_EQ(ReadAddMeetingLocalResponse(Parse("{\"code\":\"0\"}"), noData), -3);
}

TEST(RestKeys, CryptoAuthKnownAnswerAndEdges) {
    ASSERT_TRUE(UcHttpApiKeyMgr::setCryptoAuthPositions(10, 20));
    // The result is Base64, so it is decoded first and a mismatch shows the text underneath.
    EXPECT_EQ(
        QByteArray::fromBase64(UcHttpApiKeyMgr::cryptoAuth(42, QStringLiteral("abc"), QStringLiteral("t1")).toLatin1()),
        QByteArray("A9993E3647A1D0C6E83F027327D8461063F4AC58A606816ABA3ET125717850C26C9CD0D89D"));
    // Any one missing input gives an empty value, never one built from the other two.
    EXPECT_TRUE(UcHttpApiKeyMgr::cryptoAuth(0, QStringLiteral("abc"), QStringLiteral("t1")).isEmpty());
    EXPECT_TRUE(UcHttpApiKeyMgr::cryptoAuth(42, QString(), QStringLiteral("t1")).isEmpty());
    EXPECT_TRUE(UcHttpApiKeyMgr::cryptoAuth(42, QStringLiteral("abc"), QString()).isEmpty());
    // The first position must not lie behind the second, and 41 is out of range.
    EXPECT_FALSE(UcHttpApiKeyMgr::setCryptoAuthPositions(20, 10));
    EXPECT_FALSE(UcHttpApiKeyMgr::setCryptoAuthPositions(10, 41));

    UcHttpApiKeyMgr* keys = UcHttpApiKeyMgr::createInstance();
    EXPECT_TRUE(keys->setKeyPair(QStringLiteral("k"), QStringLiteral("p")));
    // A line break in a key could start a header line of its own once the key is sent as a header.
    // The pair is refused as a whole: the old "k" and "p" both stay.
    EXPECT_FALSE(keys->setKeyPair(QStringLiteral("k\r\nX: 1"), QStringLiteral("p2")));
    EXPECT_EQ(keys->keyCode(), QStringLiteral("k"));
    EXPECT_EQ(keys->privateAuth(), QStringLiteral("p"));
    keys->setUserId(9);
    keys->reset();
    EXPECT_EQ(keys->userId(), 0);
    EXPECT_TRUE(keys->keyCode().isEmpty());
    EXPECT_TRUE(keys->ucPrivateAuth().isEmpty());
}

TEST(RestPool, ZeroThreadsStillRuns) {
    CThreadPool pool(0);
    // A pool asked for no threads still has one worker; otherwise the task below would never run.
    EXPECT_EQ(pool.GetIdlThreadNum(), 1);
    std::future<int> f = pool.Commit([](int v) { return v + 1; }, 41);
    // get() blocks without limit, so the wait with a time limit comes first and is fatal.
    ASSERT_EQ(f.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(f.get(), 42);
}

TEST(RestPool, DestroyedRightAfterItsWorkersStartStillJoins) {
    // Workers are often still on their way into their wait when a short-lived
    // pool goes: each must see the stop instead of sleeping through it.
    for (int i = 0; i < 300; ++i) {
        CThreadPool pool(4);
    }
    // After all those short-lived pools, an ordinary one must still run its task.
    CThreadPool pool(2);
    std::future<int> f = pool.Commit([] { return 7; });
    ASSERT_EQ(f.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(f.get(), 7);
}

TEST(RestPool, FourRunAtOnceAndTheFifthWaits) {
    CThreadPool pool;
    EXPECT_EQ(pool.GetIdlThreadNum(), 4);
    std::promise<void> release;
    // All five tasks wait on the same promise. A plain future cannot be copied into each of them,
    // a shared one can.
    std::shared_future<void> gate = release.get_future().share();
    std::atomic<int> started{0};
    std::vector<std::future<void>> handles;
    for (int i = 0; i < 5; ++i)
        handles.push_back(pool.Commit([&started, gate]() {
            // Counted on entry, so a task still waiting in the queue does not show in started.
            ++started;
            gate.wait();
        }));
    // The spins are bounded: if the pool never gets there, the checks below fail instead of the
    // test hanging.
    for (int spin = 0; spin < 10000 && started.load() < 4; ++spin) std::this_thread::yield();
    for (int spin = 0; spin < 10000 && pool.GetIdlThreadNum() != 0; ++spin) std::this_thread::yield();
    EXPECT_EQ(started.load(), 4);
    EXPECT_EQ(pool.GetIdlThreadNum(), 0);
    // Opened only after the counts are checked. The four blocked tasks then return, and the fifth
    // finds the gate already open.
    release.set_value();
    // The tasks hold a reference to started, so all five must be done before the locals go.
    for (auto& h : handles) ASSERT_EQ(h.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(started.load(), 5);
}

// Reports its own deletion through a flag that the test owns and that has to outlive it.
class Marker : public VelmoraGcData {
public:
    explicit Marker(std::atomic<bool>* deleted) : m_deleted(deleted) {}
    ~Marker() override { *m_deleted = true; }

private:
    std::atomic<bool>* m_deleted;
};

TEST(RestDisposal, ActionIsDeletedOnItsOwnersThread) {
    auto* action = new CMeetingJoinHttpApiAction();  // handed to the collector below
    std::atomic<bool> destroyed{false};
    Qt::HANDLE destroyedOn = nullptr;
    // The lambda is connected without a context object, so it runs on whichever thread deletes the
    // action, and the thread id it takes is that thread's.
    QObject::connect(action, &QObject::destroyed, [&]() {
        destroyed = true;
        destroyedOn = QThread::currentThreadId();
    });
    std::thread collector([action]() { DisposeGcData(action); });
    // After the join DisposeGcData has returned, so the check that follows cannot pass merely by
    // coming too early.
    collector.join();
    EXPECT_FALSE(destroyed.load());  // not on the collector's thread
    EXPECT_TRUE(testsupport::WaitUntil(
        [&] {
            // The test runs no event loop that would carry out a deferred delete, so each poll
            // sends those events itself.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return destroyed.load();
        },
        10000));
    EXPECT_EQ(destroyedOn, QThread::currentThreadId());

    std::atomic<bool> plainDeleted{false};
    // An item that is no action is deleted before the call returns, on the calling thread.
    DisposeGcData(new Marker(&plainDeleted));
    EXPECT_TRUE(plainDeleted.load());
}

}  // namespace

// The REST client against the local REST server over verified TLS: sign-in,
// authorised requests, key renewal, hostile replies, cancelling and deleting.
#include "restpeer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "../support/restpeerharness.h"
#include "oauthpeer.h"
#include "rest/addmeetinglocalhttpapiaction.h"
#include "rest/basehttprequest.h"
#include "rest/meetinglisthttpapiaction.h"
#include "rest/meetingstatehttpapiactions.h"
#include "rest/threadpool.h"
#include "rest/uchttpapikeymgr.h"
#include "rest/userloginbosshttpapiaction.h"
#include "restresults.h"
#include "velmora_test_paths.h"

namespace {

using resttest::kWaitMs;
using resttest::Results;
using resttest::WaitUntil;

using ListResults = Results<MeetingListHttpApiParam, MeetingListHttpApiResponse>;
using JoinResults = Results<MeetingJoinHttpApiParam, MeetingStateHttpApiResponse>;

// The server and the worker pool are started once and shared by the whole suite through
// RestPeerHarness. The root URLs are static and so outlive a test; SetUp sets them afresh, which
// lets a test point them elsewhere without putting them back.
class RestPeerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_NO_FATAL_FAILURE(resttest::RestPeerHarness::Start()); }
    static void TearDownTestSuite() { resttest::RestPeerHarness::Stop(); }
    void SetUp() override {
        resttest::RestPeerHarness::Reset();
        UseRoots("127.0.0.1", s_peer->TlsPort(), "https");
    }
    // Some tests end with a fault such as Stall still set; it must not reach the next one.
    void TearDown() override { s_peer->SetFault(restpeer::Fault::None); }

    static void UseRoots(const std::string& host, int port, const std::string& scheme) {
        const std::string base = scheme + "://" + host + ":" + std::to_string(port);
        // The first root serves the cli requests and the second the local room request, as the
        // recorded paths "/api/cli/user/login" and "/local/room/create" show.
        CHttpApiAction::InitRootUrl(base + "/api", base + "/local");
    }

    // Signs alice in through the action and fills the key manager as the shell does.
    static int SignIn(const char* name = "alice", const char* password = "alice-demo") {
        return resttest::SignIn(s_pool, name, password);
    }

    // The caller owns the action and the results, so several requests can go through the same
    // pair; JoinOnce makes new ones for each call.
    static int ListOnce(ListResults& results, CMeetingListHttpApiAction& action, int type = 1) {
        action.SetThreadPool(s_pool);
        action.SetNotify(&results);
        MeetingListHttpApiParam param;
        param.type = type;
        // Taken before Execute: a quick reply could otherwise be counted already, and the wait
        // would ask for one entry too many.
        const size_t before = results.Entries().size();
        action.Execute(&param);
        // No test here expects 99, so a wait that ran out cannot pass for a real code.
        if (!results.WaitFor(before + 1)) return 99;
        return results.Entries().back().code;
    }

    static int JoinOnce(int roomId = 5001) {
        CMeetingJoinHttpApiAction action;
        JoinResults results;
        action.SetThreadPool(s_pool);
        action.SetNotify(&results);
        MeetingJoinHttpApiParam param;
        param.roomId = roomId;
        param.userId = 1001;
        action.Execute(&param);
        if (!results.WaitFor(1)) return 99;
        return results.Entries().front().code;
    }

    // References to the harness's own pointers, not copies, so they show what Start has put there.
    static inline restpeer::RestPeer*& s_peer = resttest::RestPeerHarness::peer;
    static inline CThreadPool*& s_pool = resttest::RestPeerHarness::pool;
};

TEST_F(RestPeerTest, SignInFillsKeysAndListCarriesThePair) {
    ASSERT_EQ(SignIn(), 0);
    UcHttpApiKeyMgr* keys = UcHttpApiKeyMgr::getInstance();
    EXPECT_EQ(keys->userId(), 1001);
    ASSERT_FALSE(keys->keyCode().isEmpty());

    std::vector<restpeer::RecordedRequest> sent = s_peer->Requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].path, "/api/cli/user/login");
    // A sign-in comes before there are any keys, so it must carry neither of the two key headers.
    EXPECT_EQ(sent[0].headers.count("authorization"), 0u);
    EXPECT_EQ(sent[0].headers.count("privateauth"), 0u);
    EXPECT_EQ(sent[0].body,
              "{\n    \"loginName\": \"alice\",\n    \"password\": \"alice-demo\",\n    \"type\": \"1\",\n"
              "    \"venderSign\": \"00000000000000000000000000000000\"\n}\n");

    // Drops the sign-in, so that sent[0] below is the list request.
    s_peer->ClearRequests();
    CMeetingListHttpApiAction action;
    ListResults results;
    ASSERT_EQ(ListOnce(results, action), 0);
    const auto entry = results.Entries().front();
    EXPECT_EQ(entry.response.dataTotal, 1);
    ASSERT_EQ(entry.response.pageData.size(), 1u);
    EXPECT_EQ(entry.response.pageData[0].roomId, 5001u);
    EXPECT_EQ(entry.response.pageData[0].loginRoomNo, QStringLiteral("88000001"));
    // A running meeting carries when it began, which the list shows as its time.
    EXPECT_EQ(entry.response.pageData[0].status, 1);
    EXPECT_NE(entry.response.pageData[0].realStartTime, 0u);
    EXPECT_EQ(entry.param.apiType, 11);
    sent = s_peer->Requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].body, "{\n    \"pageNo\": 1,\n    \"pageSize\": 30,\n    \"type\": 1\n}\n");
    // The header is the bare key code, without a scheme word in front of it. Both values are
    // compared with what the key manager holds after the sign-in.
    EXPECT_EQ(sent[0].headers.find("authorization")->second, keys->keyCode().toStdString());
    EXPECT_EQ(sent[0].headers.find("privateauth")->second, keys->privateAuth().toStdString());

    // The same action sends a second request, this time for type 3, so the new result is the last
    // entry.
    ASSERT_EQ(ListOnce(results, action, 3), 0);
    const auto recurring = results.Entries().back().response;
    ASSERT_EQ(recurring.pageData.size(), 1u);
    EXPECT_TRUE(recurring.pageData[0].isRepeat);
    EXPECT_EQ(recurring.pageData[0].repeatRule.freq, 1);
}

TEST_F(RestPeerTest, WrongPasswordReportsTheServiceCode) { EXPECT_EQ(SignIn("alice", "nope"), 63); }

TEST_F(RestPeerTest, S06RenewsOnceAndResends) {
    ASSERT_EQ(SignIn(), 0);
    const QString before = UcHttpApiKeyMgr::getInstance()->keyCode();
    s_peer->ClearRequests();
    s_peer->SetFault(restpeer::Fault::S06Once);
    CMeetingListHttpApiAction action;
    ListResults results;
    EXPECT_EQ(ListOnce(results, action), 0);
    // The caller sees one result, although the request went out twice.
    EXPECT_EQ(results.Entries().size(), 1u);
    const auto sent = s_peer->Requests();
    // These are the first try and the resend; the renewal does not appear as a third request.
    ASSERT_EQ(sent.size(), 2u);
    const QString after = UcHttpApiKeyMgr::getInstance()->keyCode();
    EXPECT_NE(after, before);
    // The resend has to carry the new key code, not repeat the headers of the first try.
    EXPECT_EQ(sent[1].headers.find("authorization")->second, after.toStdString());
}

TEST_F(RestPeerTest, EndlessS06GivesUpAfterOneRenewal) {
    ASSERT_EQ(SignIn(), 0);
    s_peer->ClearRequests();
    s_peer->SetFault(restpeer::Fault::S06Forever);
    EXPECT_EQ(JoinOnce(), -3);
    // The first try and one resend. The second S06 is not answered with another renewal but ends
    // as -3, the result ReplyResultCode gives for any code that is not a number.
    EXPECT_EQ(s_peer->Requests().size(), 2u);
}

TEST_F(RestPeerTest, JoinSendsExactBodyAndTakesTheServiceCode) {
    ASSERT_EQ(SignIn(), 0);
    s_peer->ClearRequests();
    // Room 12 is not the 5001 that the peer lists; its 20001 reaches the caller unchanged.
    EXPECT_EQ(JoinOnce(12), 20001);
    ASSERT_EQ(s_peer->Requests().size(), 1u);
    EXPECT_EQ(s_peer->Requests()[0].body, "{\"roomId\":12,\"userId\":1001}");
    EXPECT_EQ(JoinOnce(5001), 0);

    // Start and stop report the service's code too, not 0 for any reply.
    CMeetingStopHttpApiAction stop;
    Results<MeetingStopHttpApiParam, MeetingStateHttpApiResponse> results;
    stop.SetThreadPool(s_pool);
    stop.SetNotify(&results);
    MeetingStopHttpApiParam param;
    // -1 goes out as the unsigned 4294967295. loginRoomNo is not part of the body and only comes
    // back with the result.
    param.roomId = -1;
    param.loginRoomNo = "345";
    stop.Execute(&param);
    ASSERT_TRUE(results.WaitFor(1));
    EXPECT_EQ(results.Entries()[0].code, 20001);
    EXPECT_EQ(results.Entries()[0].param.loginRoomNo, "345");
    EXPECT_EQ(s_peer->Requests().back().body, "{\"roomId\":4294967295}");
}

TEST_F(RestPeerTest, HostileRepliesGiveErrorCodes) {
    ASSERT_EQ(SignIn(), 0);
    // -1 stands for a reply that did not arrive properly: an error status, a cut body or one that
    // is too big. -3 stands for one that arrived but whose content is refused.
    const struct {
        restpeer::Fault fault;
        int code;
    } cases[] = {
        {restpeer::Fault::Status401, -1},   {restpeer::Fault::Status404, -1}, {restpeer::Fault::Status500, -1},
        {restpeer::Fault::CutMidBody, -1},  {restpeer::Fault::NonJson, -3},   {restpeer::Fault::NumericCode, -3},
        {restpeer::Fault::DeepNesting, -3}, {restpeer::Fault::HugeBody, -1},  {restpeer::Fault::CrLfKeyCode, -3},
    };
    for (const auto& c : cases) {
        s_peer->SetFault(c.fault);
        // JoinOnce uses room 5001, which gives 0 without a fault, so the code seen here is due to
        // the fault alone.
        EXPECT_EQ(JoinOnce(), c.code) << static_cast<int>(c.fault);
    }
    s_peer->SetFault(restpeer::Fault::None);
    // CrLfKeyCode was the last row, so a key code with line breaks taken from that reply would
    // still be stored here.
    EXPECT_FALSE(UcHttpApiKeyMgr::hasControlCharacter(UcHttpApiKeyMgr::getInstance()->keyCode()));
}

TEST_F(RestPeerTest, WrongCaOrHostNameFails) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string other = dir.filePath(QStringLiteral("other.pem")).toStdString();
    std::string error;
    ASSERT_TRUE(restpeer::WriteUnrelatedCa(other, &error)) << error;
    // The settings are static and apply to every later request. The server's certificate was not
    // issued by this CA, so the handshake must fail.
    CBaseHttpRequest::SetTransportSettings(QString::fromStdString(other), 16 * 1024 * 1024);
    EXPECT_EQ(SignIn(), -1);
    CBaseHttpRequest::SetTransportSettings(QString::fromStdString(s_peer->CaFile()), 16 * 1024 * 1024);
    // The right CA again, but the server is now addressed by a name its certificate does not
    // cover.
    UseRoots("localhost", s_peer->TlsPort(), "https");
    EXPECT_EQ(SignIn(), -1);
    UseRoots("127.0.0.1", s_peer->TlsPort(), "https");
    // With the CA and the host both put back the sign-in works, so the two failures came from
    // those settings and not from the server.
    EXPECT_EQ(SignIn(), 0);
}

// Qt's own text is only "SSL handshake failed": the message also says what
// the check of the server found.
TEST_F(RestPeerTest, ATrustFailureSaysWhatTheCheckFound) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string other = dir.filePath(QStringLiteral("other.pem")).toStdString();
    std::string error;
    ASSERT_TRUE(restpeer::WriteUnrelatedCa(other, &error)) << error;
    // Each row gets exactly one thing wrong, the CA or the host name, so the word looked for
    // belongs to that cause. The last row also leaves the server's own CA file set.
    struct Case {
        std::string caFile;
        const char* host;
        const char* found;
    } cases[] = {
        {other, "127.0.0.1", "certificate"},
        {s_peer->CaFile(), "localhost", "host name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        CBaseHttpRequest::SetTransportSettings(QString::fromStdString(c.caFile), 16 * 1024 * 1024);
        // An action would report only -1; the message can be read from the request itself.
        CBaseHttpRequest request;
        request.init(15, 30);
        const QString url = QStringLiteral("https://%1:%2/api/cli/meeting/list").arg(c.host).arg(s_peer->TlsPort());
        EXPECT_FALSE(request.request(url, {}, QStringLiteral("{}")));
        const QString message = request.lastErrorMsg();
        EXPECT_TRUE(message.startsWith(QStringLiteral("SSL handshake failed"))) << message.toStdString();
        EXPECT_TRUE(message.contains(QLatin1String(c.found))) << message.toStdString();
    }
}

// A local server never listens on a port another one holds: with the
// library's default socket options the second one listened beside the first
// and took part of its connections, whose handshakes then failed against the
// other certificate.
TEST_F(RestPeerTest, ASecondServerCannotListenOnAPortInUse) {
    // The second servers get a valid configuration, so that the port is the only reason left for
    // Start to fail.
    QFile file(QString::fromStdString(testpaths::DemoConfig()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    conferencepeer::ConferencePeerConfig config;
    std::string error;
    ASSERT_TRUE(config.Parse(file.readAll().toStdString(), &error)) << error;
    oauthpeer::OAuthPeer oauth;
    ASSERT_TRUE(oauth.Start(&error)) << error;
    const int plain = s_peer->Port();
    const int tls = s_peer->TlsPort();
    const int provider = oauth.Port();
    struct Case {
        const char* name;
        std::function<bool(std::string*)> start;
    };
    // Each row asks for one port that is already held and passes 0 for the other REST port. The
    // new server is a temporary and is gone when the lambda returns.
    const Case cases[] = {
        {"REST, plain port",
         [&](std::string* e) {
             return restpeer::RestPeer(config, resttest::RestPeerHarness::options).Start(e, plain, 0);
         }},
        {"REST, TLS port",
         [&](std::string* e) {
             return restpeer::RestPeer(config, resttest::RestPeerHarness::options).Start(e, 0, tls);
         }},
        {"sign-in provider", [&](std::string* e) { return oauthpeer::OAuthPeer().Start(e, provider); }},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_FALSE(c.start(&why)) << c.name;
        EXPECT_EQ("cannot listen on 127.0.0.1", why) << c.name;
    }
    // The first server answers as before.
    EXPECT_EQ(SignIn(), 0);
}

TEST_F(RestPeerTest, RefusedUnsent) {
    // Another scheme, and a sign-in over plain HTTP to a remote host.
    CHttpApiAction::InitRootUrl("ftp://127.0.0.1:1/api", "");
    EXPECT_EQ(SignIn(), -1);
    CHttpApiAction::InitRootUrl("http://192.0.2.1:9/api", "");
    EXPECT_EQ(SignIn(), -1);
    EXPECT_TRUE(s_peer->Requests().empty());
    // Plain HTTP to the loopback still works for a deployment that chose it.
    UseRoots("127.0.0.1", s_peer->Port(), "http");
    // The same scheme that was refused above is accepted here, because the host is the loopback
    // address.
    EXPECT_EQ(SignIn(), 0);
}

TEST_F(RestPeerTest, CancelDuringStallEndsTheTaskSilently) {
    ASSERT_EQ(SignIn(), 0);
    s_peer->ClearRequests();
    s_peer->SetFault(restpeer::Fault::Stall);
    CMeetingListHttpApiAction action;
    ListResults results;
    action.SetThreadPool(s_pool);
    action.SetNotify(&results);
    MeetingListHttpApiParam param;
    action.Execute(&param);
    // Waits until the server has the request, so that the cancel meets a running task and not one
    // still queued.
    ASSERT_TRUE(WaitUntil([&]() { return !s_peer->Requests().empty(); }));
    action.Cancel();
    // The count shows that the task itself has ended. Only then does the empty result list mean
    // something, as a late report could still come in before.
    EXPECT_TRUE(WaitUntil([&]() { return action.PendingTaskCount() == 0; }));
    EXPECT_TRUE(results.Entries().empty());
}

TEST_F(RestPeerTest, DeletingAnActionMidTaskWaitsAndReportsNothing) {
    ASSERT_EQ(SignIn(), 0);
    s_peer->ClearRequests();
    s_peer->SetFault(restpeer::Fault::Stall);
    // Declared outside the block, so it outlives the action and would catch a report made while
    // the action is being deleted.
    ListResults results;
    {
        auto action = std::make_unique<CMeetingListHttpApiAction>();
        action->SetThreadPool(s_pool);
        action->SetNotify(&results);
        MeetingListHttpApiParam param;
        action->Execute(&param);
        action->Execute(&param);
        // Both tasks are now held up by the stall. The action is deleted at the end of the block,
        // and its destructor must wait for both of them.
        ASSERT_TRUE(WaitUntil([&]() { return s_peer->Requests().size() >= 2; }));
    }
    EXPECT_TRUE(results.Entries().empty());
}

TEST_F(RestPeerTest, LocalRoomSendsKeyCodeOnly) {
    ASSERT_EQ(SignIn(), 0);
    s_peer->ClearRequests();
    CAddMeetingLocalHttpApiAction action;
    Results<AddMeetingLocalHttpApiParam, AddMeetingLocalHttpApiResponse> results;
    action.SetThreadPool(s_pool);
    action.SetNotify(&results);
    AddMeetingLocalHttpApiParam param;
    // The quotes must arrive escaped in the body checked below.
    param.room_name = "Quick \"sync\"";
    param.timezone_code = "085";
    action.Execute(&param);
    ASSERT_TRUE(results.WaitFor(1));
    const auto entry = results.Entries()[0];
    EXPECT_EQ(entry.code, 0);
    EXPECT_EQ(entry.response.room_id, 5001);
    // The same number that the meeting list gives as the string "88000001".
    EXPECT_EQ(entry.response.login_room_no, 88000001);
    const auto sent = s_peer->Requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].path, "/local/room/create");
    EXPECT_EQ(sent[0].body, "{\"room_name\":\"Quick \\\"sync\\\"\",\"timezone_code\":\"085\"}");
    // This service takes the key code under its own header name, so the two headers of the other
    // requests must be missing.
    EXPECT_EQ(sent[0].headers.find("key_code")->second, UcHttpApiKeyMgr::getInstance()->keyCode().toStdString());
    EXPECT_EQ(sent[0].headers.count("authorization"), 0u);
    EXPECT_EQ(sent[0].headers.count("privateauth"), 0u);
}

TEST_F(RestPeerTest, RequestTimesOutAndCancelsFromAnotherThread) {
    s_peer->SetFault(restpeer::Fault::Stall);
    const QString url = QStringLiteral("https://127.0.0.1:%1/api/cli/meeting/list").arg(s_peer->TlsPort());
    QMap<QString, QString> headers;
    headers.insert(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
    {
        CBaseHttpRequest request;
        // The second value is the limit for the whole request in seconds, as the "1s" in the
        // message shows; the stalled server makes sure it is reached.
        request.init(15, 1);
        EXPECT_FALSE(request.request(url, headers, QStringLiteral("{}")));
        EXPECT_EQ(request.lastErrorMsg(), QStringLiteral("request timeout. All opt time = 1s. Url=%1").arg(url));
    }
    // A cancelled request ends without the time-out's message (a cancel that
    // did not take would end in the time-out).
    {
        CBaseHttpRequest request;
        request.init(15, 30);
        request.cancel();  // before the loop starts: still honoured
        EXPECT_FALSE(request.request(url, headers, QStringLiteral("{}")));
        EXPECT_EQ(request.lastErrorMsg(), QString());
    }
    {
        CBaseHttpRequest request;
        request.init(15, 30);
        s_peer->ClearRequests();
        // request() blocks this thread, so the cancel has to come from another. It waits for the
        // server to have the request, which puts the cancel in the middle of the exchange, unlike
        // the early cancel above.
        std::thread canceller([&]() {
            EXPECT_TRUE(s_peer->WaitForRequests(1, 30000));
            request.cancel();
        });
        EXPECT_FALSE(request.request(url, headers, QStringLiteral("{}")));
        // An empty message is what tells the cancel from the time-out, since request() returns
        // false for both.
        EXPECT_EQ(request.lastErrorMsg(), QString());
        // The thread uses request by reference, so it must end before the block does.
        canceller.join();
    }
    headers.insert(QStringLiteral("X-Bad"), QStringLiteral("a\r\nb"));
    CBaseHttpRequest request;
    request.init(15, 30);
    EXPECT_FALSE(request.request(url, headers, QStringLiteral("{}")));
}

}  // namespace

// The front-server actions against the local conference server on loopback
// (the user login and the room list on a login session that the owner
// opens), and the registration action against a web-service client that
// answers as the account service does.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <QTimer>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>

#include "actions/loginserveraction.h"
#include "actions/selectroomaction.h"
#include "conferencepeer.h"
#include "joincases.h"
#include "joinengine.h"
#include "webservice/regtoserveraction.h"
#include "webservice/webservice.h"
#include "webservice/webservicecommands.h"

namespace {

using joinengine::CmdId;
using joinengine::JoinEngine;
using joinengine::WaitUntil;

// The tests expect values from here: node "node-t", user 1001 and rooms 5001 and 5002. The group
// in the first room gives the server a breakout room, which the room list must leave out, so the
// expected count is 2 and not 3.
const char kFrontActionsConfig[] = R"({
  "accounts": [ { "id": 1001, "name": "alice", "password": "alice-pw", "displayName": "Alice" } ],
  "rooms": [
    { "id": 5001, "number": 88000001, "name": "Open", "groups": [ "Lobby" ] },
    { "id": 5002, "number": 88000002, "name": "Second" }
  ],
  "conference": { "nodeId": "node-t" }
})";

// Everything the front-server actions report, as lines.
struct FrontRecorder : ILoginActionNotify, ISelectRoomNotify {
    // One line for each logged callback, in order of arrival. Tests compare the whole vector, so
    // an extra report that has arrived by then fails them too.
    std::vector<std::string> calls;
    std::list<RoomInfo> rooms;
    void OnActionResult(int result, int kind) override {
        // The result comes first, then the kind: the login reports with kind 9, as in "Result 8449
        // 9", and the room list with kind 11.
        calls.push_back("Result " + std::to_string(result) + " " + std::to_string(kind));
    }
    void OnSessionClosed() override { calls.push_back("SessionClosed"); }
    void OnSessionCreateFailed() override { calls.push_back("CreateFailed"); }
    void OnRoomList(std::list<RoomInfo>& list, int reserved) override {
        // Copied, because the tests look at the rooms after the callback has returned.
        rooms = list;
        calls.push_back("RoomList " + std::to_string(list.size()) + " " + std::to_string(reserved));
    }
    void OnRoomListReserved() override {}
    // Guards the empty case, since back() on an empty vector is undefined.
    std::string Last() const { return calls.empty() ? std::string() : calls.back(); }
};

// Holds one engine and one object of each action, so that a test can run an action again after a
// failure. The usual path is LogIn, then Done on the login action, then the room list on the
// session that the login left open.
class FrontActionsTest : public joinengine::PeerTest {
protected:
    void SetUp() override {
        // A fatal assertion inside a helper ends only that helper. This wrapper ends SetUp as
        // well, so the engine is not set up against a server that failed to start.
        ASSERT_NO_FATAL_FAILURE(StartPeer(kFrontActionsConfig));
        m_engine = std::make_unique<JoinEngine>();
        ASSERT_TRUE(m_engine->Init(m_host, m_peer->AddrLink(), u"alice"));
    }
    void TearDown() override {
        // The actions are finished before the engine goes, because they point at its container and
        // sink, and the server stops last. Done runs here even for actions that a test never
        // started or has already finished, so it has to accept both.
        m_login.Done();
        m_select.Done();
        m_engine.reset();
        StopPeer();
    }
    void SetAccount(const std::string& password, bool registered = true) { m_engine->SetAccount(password, registered); }
    // The owner opens the login session, as the main program does.
    bool OpenLoginSession() {
        CConfDataContainer& c = m_engine->container;
        OldClientConfig client;
        m_engine->config.ReadClientConfig(client);
        // Filled by the engine's sink, so the events of the new session arrive there and reach the
        // action registered on it.
        GRAIN_NOTIFY notify{};
        m_engine->sink.GetSessionNotify(notify);
        const std::string link = m_peer->AddrLink();
        const WORD id =
            c.GetSessionManager()->CreateSession(link.c_str(), SESSION_TYPE_RELIABLE, client.FrontSrvAppID, &notify);
        // The action recognises its session by this stored number, so it has to be in place before
        // LogIn starts to wait. A number of 0 means that no session was created.
        c.SetLoginSessionID(id);
        return id != 0;
    }
    // A user login through the action; true once it reported.
    bool LogIn() {
        // Emptied first, or a line from an earlier login would satisfy the wait below at once.
        m_heard = FrontRecorder();
        m_login.SetContainer(&m_engine->container);
        m_login.SetConfEventSink(&m_engine->sink);
        m_login.SetNotify(&m_heard);
        // The order matters: Excute registers the action on the sink before the session is opened,
        // so the creation event finds a listener. A refused login also returns true, and the
        // caller checks m_heard to see which report came.
        return m_login.Excute() == 1 && OpenLoginSession() && WaitUntil([&] { return !m_heard.calls.empty(); });
    }

    std::unique_ptr<JoinEngine> m_engine;
    CLoginServerAction m_login;
    CSelectRoomAction m_select;
    FrontRecorder m_heard;
};

class FrontLogin : public FrontActionsTest, public ::testing::WithParamInterface<LoginCase> {};

// Each case runs one login. A case that fails then logs in again with the same action, container
// and sink, to show that the failure left nothing behind that blocks a retry.
TEST_P(FrontLogin, ReportsTheServersAnswerAndASecondLoginWorks) {
    const LoginCase& c = GetParam();
    SetAccount(c.password, c.registered);
    // Set before the login starts, so it is already in force when the server answers.
    SetFault(c.fault);
    ASSERT_TRUE(LogIn());
    EXPECT_EQ(std::vector<std::string>{c.ending}, m_heard.calls);
    CConfDataContainer& container = m_engine->container;
    // A successful login keeps its session open and stored for the actions that follow. The rest
    // of the test concerns failures only.
    if (c.ending == "Result 0 9") {
        EXPECT_NE(0, container.GetLoginSessionID());
        EXPECT_EQ("node-t", container.GetLocalDomainInfo()->LocalNodeID);
        EXPECT_EQ(1001u, container.GetLocalDomainInfo()->LocalUserID);
        return;
    }
    // No login session is left behind, and nothing of the refused login.
    EXPECT_EQ(0, container.GetLoginSessionID());
    EXPECT_TRUE(container.GetLocalDomainInfo()->LocalNodeID.empty());
    // The client forgets the session at once, but the server learns of the closing over the
    // network, so its count is given up to five seconds to reach 0.
    EXPECT_TRUE(m_peer->WaitFor([&] { return m_peer->SessionCount() == 0; }, 5000));

    // Without this the second login would meet the same fault again.
    SetFault(nullptr);
    SetAccount("alice-pw");
    m_login.Done();
    ASSERT_TRUE(LogIn());
    EXPECT_EQ(std::vector<std::string>{"Result 0 9"}, m_heard.calls);
    EXPECT_EQ(1001u, container.GetLocalDomainInfo()->LocalUserID);
}

// The wrong password is refused by the server itself, while the last two cases need a fault that
// alters or withholds the answer. The value 31337 must come through unchanged, which shows that a
// result without special handling is still reported.
INSTANTIATE_TEST_SUITE_P(Cases, FrontLogin,
                         ::testing::Values(LoginCase{"Success", "alice-pw", true, nullptr, "Result 0 9"},
                                           LoginCase{"WrongPassword", "guess", true, nullptr, "Result 8449 9"},
                                           LoginCase{"UnknownResult", "alice-pw", true,
                                                     [](TiXmlElement& r) {
                                                         // Only the login answer, id 30001, is altered.
                                                         // Returning true lets the message go out, while the
                                                         // false in the next case makes the server close
                                                         // instead.
                                                         if (CmdId(r) == 30001)
                                                             if (TiXmlElement* c = r.FirstChildElement("Result"))
                                                                 c->SetAttribute("val", "31337");
                                                         return true;
                                                     },
                                                     "Result 31337 9"},
                                           LoginCase{"ServerClosesInsteadOfAnswering", "alice-pw", true,
                                                     [](TiXmlElement& r) { return CmdId(r) != 30001; },
                                                     "SessionClosed"}),
                         [](const ::testing::TestParamInfo<LoginCase>& i) { return std::string(i.param.name); });

TEST_F(FrontActionsTest, LoginActionAnswersOnlyForTheLoginSession) {
    SetAccount("alice-pw");
    // Without a login session stored, a created session is not the action's.
    m_login.SetContainer(&m_engine->container);
    m_login.SetConfEventSink(&m_engine->sink);
    m_login.SetNotify(&m_heard);
    ASSERT_EQ(1, m_login.Excute());
    // No session number is stored, so 77 cannot match and the action must not react to it.
    m_login.OnSessionCreated(77);
    EXPECT_EQ(0u, m_peer->SessionCount());
    // Cancel before any session closes nothing and ends the registration.
    m_login.Cancel();
    // An empty callback shows that Cancel took the action off the sink, so later session events no
    // longer reach it.
    EXPECT_EQ(nullptr, m_engine->sink.GetEventCallBack());
    CLoginServerAction idle;
    idle.Cancel();
    // An action without a container must survive Cancel and refuse to start, which it shows by
    // returning 0.
    EXPECT_EQ(0, idle.Excute());
}

class FrontRoomList : public FrontActionsTest, public ::testing::WithParamInterface<RoomListCase> {};

// Logs in first, then asks for the list on the same session. A failed request must empty the
// stored list and close the session, after which a new login and a second request have to succeed.
TEST_P(FrontRoomList, ListsTheRoomsOrReportsAndASecondRequestWorks) {
    const RoomListCase& c = GetParam();
    SetAccount("alice-pw");
    ASSERT_TRUE(LogIn());
    ASSERT_EQ("Result 0 9", m_heard.Last());
    // Ends the login action's part before the room list action registers on the same sink.
    m_login.Done();
    if (!c.logIn) {
        // Logged out again on the same session: the list is refused.
        IConfMsgWriter* writer = m_engine->container.GetMsgWriter();
        // The writer sends on the session it was last given, so it is pointed at the login session
        // before the logout request.
        writer->SetSessionID(m_engine->container.GetLoginSessionID());
        writer->WriteFrontUserLogoutReq();
    }
    SetFault(c.fault);
    CConfDataContainer& container = m_engine->container;
    // A room that the server does not know is stored beforehand. On success the list must hold 2
    // rooms and not 3, so the answer replaces the old list; on failure the list must be empty.
    RoomInfo stale;
    stale.RoomID = 42;
    std::list<RoomInfo> old{stale};
    container.AddRoomListInfo(old);
    m_heard = FrontRecorder();
    m_select.SetContainer(&container);
    m_select.SetConfEventSink(&m_engine->sink);
    m_select.SetNotify(&m_heard);
    ASSERT_EQ(1, m_select.Excute());
    ASSERT_TRUE(WaitUntil([&] { return !m_heard.calls.empty(); }));
    EXPECT_EQ(std::vector<std::string>{c.ending}, m_heard.calls);
    if (c.ending == "RoomList 2 0") {
        // The rooms that can be entered, breakout rooms not among them.
        ASSERT_EQ(2u, m_heard.rooms.size());
        EXPECT_EQ(5001u, m_heard.rooms.front().RoomID);
        EXPECT_EQ(u"Open", m_heard.rooms.front().Name);
        EXPECT_EQ("node-t", m_heard.rooms.front().RoomNodeID);
        EXPECT_EQ(5002u, m_heard.rooms.back().RoomID);
        ASSERT_EQ(2u, container.GetRoomInfoList()->size());
        EXPECT_EQ(5001u, container.GetRoomInfoList()->front().RoomID);
        EXPECT_NE(0, container.GetLoginSessionID());
        return;
    }
    EXPECT_TRUE(container.GetRoomInfoList()->empty());
    EXPECT_EQ(0, container.GetLoginSessionID());
    EXPECT_EQ(0, m_select.Excute());  // no login session: nothing to ask on
    m_select.Done();

    // Only Excute is called on m_select this time, so this part also requires Done to keep the
    // container, sink and notify pointers set earlier.
    SetFault(nullptr);
    ASSERT_TRUE(LogIn());
    m_login.Done();
    // The login has just written its own "Result 0 9" here, which would end the next wait before
    // the list arrives.
    m_heard = FrontRecorder();
    ASSERT_EQ(1, m_select.Excute());
    ASSERT_TRUE(WaitUntil([&] { return !m_heard.calls.empty(); }));
    EXPECT_EQ("RoomList 2 0", m_heard.Last());
}

// In the second case the session is still open but its user is logged out, so the server answers
// with 4103 rather than closing.
INSTANTIATE_TEST_SUITE_P(Cases, FrontRoomList,
                         ::testing::Values(RoomListCase{"LoggedIn", true, nullptr, "RoomList 2 0"},
                                           RoomListCase{"LoggedOut", false, nullptr, "Result 4103 11"},
                                           RoomListCase{"ServerClosesInsteadOfAnswering", true,
                                                        [](TiXmlElement& r) { return CmdId(r) != 30003; },
                                                        "SessionClosed"}),
                         [](const ::testing::TestParamInfo<RoomListCase>& i) { return std::string(i.param.name); });

// Cancel is called without a preceding Excute, so it must work from the stored login session
// alone. The local number is 0 as soon as Cancel returns, while the server's side needs the wait.
TEST_F(FrontActionsTest, CancelOfTheRoomListLogsOutAndClosesTheLoginSession) {
    SetAccount("alice-pw");
    ASSERT_TRUE(LogIn());
    m_login.Done();
    m_select.SetContainer(&m_engine->container);
    m_select.SetConfEventSink(&m_engine->sink);
    m_select.SetNotify(&m_heard);
    m_select.Cancel();
    EXPECT_EQ(0, m_engine->container.GetLoginSessionID());
    EXPECT_TRUE(m_peer->WaitFor([&] { return m_peer->SessionCount() == 0; }, 5000));
}

// ---- registration ----

// A web-service client that answers each request on the next turn of the
// event loop, as the account service's worker would.
class AnsweringWebService : public CWebService {
public:
    int result = 0;
    // This and result are read when the answer is delivered, not when the request is made. Left
    // empty, it produces a reply that carries no number.
    std::optional<int> userId;
    // Null until a registration has been requested, which is how tests tell that nothing was sent.
    std::shared_ptr<CCMDRegUser> sent;
    // Returns the request number before the callback can run, because the answer waits for the
    // event loop. The caller can therefore store the number and match the answer against it.
    uint32_t AsyncRequest(CCMDBase* command, IWebServiceCallback* callback) override {
        // Copied because the answer comes after this call has returned, when the caller's command
        // may be gone. The stored copy and the queued answer share ownership.
        std::shared_ptr<CCMDBase> clone(command->Clone().release());
        sent = std::dynamic_pointer_cast<CCMDRegUser>(clone);
        const uint32_t id = ++m_nextId;
        // On m_guard: an answer still queued when the test ends is dropped
        // with the service instead of reaching it in the next test.
        QTimer::singleShot(0, &m_guard, [this, clone, callback, id] {
            if (auto reg = std::dynamic_pointer_cast<CCMDRegUser>(clone)) {
                // The reply points into this object's own userId, so the service must still exist
                // while the callback reads it.
                m_reply.userId = userId ? &*userId : nullptr;
                reg->m_rsp.out = &m_reply;
            }
            // The callback borrows the command: the lambda's capture keeps it alive during the
            // call.
            callback->OnRequestResult(id, result, clone.get());
        });
        return id;
    }

private:
    uint32_t m_nextId = 0;
    ns2__ApiRegUserRespose m_reply{};
    // Declared last and therefore destroyed first, which cancels waiting answers while the members
    // they use still exist.
    QObject m_guard;
};

struct RegRecorder : IRegActionNotify {
    std::vector<std::string> calls;
    void OnActionResult(int result, int kind) override {
        calls.push_back(std::to_string(result) + " " + std::to_string(kind));
    }
    void OnRegReserved() override {}
};

class Registration : public FrontActionsTest, public ::testing::WithParamInterface<RegCase> {
protected:
    // Stores the form in the configuration, where the action reads it. Value1 to Value5 arrive in
    // the request as first name, last name, email, telephone and password.
    void WriteReg(const std::u16string& first, const std::u16string& password) {
        RegParam reg;
        reg.Value1 = first;
        reg.Value2 = u"Demo";
        reg.Value3 = u"new@example.test";
        reg.Value4 = u"+1 555 0100";
        reg.Value5 = password;
        m_engine->config.WriteRegParam(reg);
    }
    AnsweringWebService m_service;
    RegRecorder m_regHeard;
    // Declared after the service and the recorder it points at, so it is destroyed before them.
    CRegToServerAction m_reg;
};

// The reported number carries two values: the service's result in the upper 16 bits and the user
// number from the reply in the lower 16.
TEST_P(Registration, PacksTheServiceResult) {
    const RegCase& c = GetParam();
    WriteReg(u"Nia", u"secret");
    m_service.result = c.result;
    m_service.userId = c.userId;
    m_reg.SetContainer(&m_engine->container);
    m_reg.SetNotify(&m_regHeard);
    m_reg.SetWebService(&m_service);
    ASSERT_EQ(1, m_reg.Excute());
    ASSERT_TRUE(WaitUntil([&] { return !m_regHeard.calls.empty(); }));
    EXPECT_EQ(std::vector<std::string>{c.reported}, m_regHeard.calls);
}

// Result 5 without a number gives 5 * 65536 = 327680. Number 70000 with result 0 gives 70000 -
// 65536 = 4464. A reply that lacks the number counts as 0 and must not be read through its null
// pointer.
INSTANTIATE_TEST_SUITE_P(Cases, Registration,
                         ::testing::Values(RegCase{"Refused", 5, std::nullopt, "327680 10"},
                                           // Only the low 16 bits of the reply's number are kept.
                                           RegCase{"Registered", 0, 70000, "4464 10"},
                                           RegCase{"ReplyWithoutNumber", 0, std::nullopt, "0 10"}),
                         [](const ::testing::TestParamInfo<RegCase>& i) { return std::string(i.param.name); });

TEST_F(Registration, SendsCutFieldsAndThePasswordDigest) {
    WriteReg(std::u16string(80, u'x'), u"secret");
    m_reg.SetContainer(&m_engine->container);
    m_reg.SetWebService(&m_service);
    ASSERT_EQ(1, m_reg.Excute());
    // Can be checked without running the event loop, because the service stores the command during
    // Excute itself.
    ASSERT_TRUE(m_service.sent);
    const _ns1__regUser& cmd = m_service.sent->m_req;
    // The name of 80 letters is cut to 63 bytes. The same limit explains the 62 further down: a
    // 32nd two-byte letter would make 64.
    EXPECT_STREQ(std::string(63, 'x').c_str(), cmd.firstName);
    EXPECT_STREQ("Demo", cmd.lastName);
    EXPECT_STREQ("new@example.test", cmd.email);
    EXPECT_STREQ("+1 555 0100", cmd.tel);
    EXPECT_STREQ("5EF50BDFAEBA5BE9DABDC9804099A663", cmd.password);  // MD5 of "secret"
    // The vendor constant is the data file's setting (32 zeros by default).
    EXPECT_STREQ("00000000000000000000000000000000", cmd.venderSign);
    // Fields that the form does not provide stay null instead of being sent as empty strings.
    EXPECT_EQ(nullptr, cmd.userName);
    EXPECT_EQ(nullptr, cmd.mobile);
    // A cut never splits a character: 31 two-byte letters fit, the 32nd not.
    EXPECT_EQ(62u, CRegToServerAction::FieldText(std::u16string(40, u'\u00e9')).size());
}

TEST_F(Registration, CancelBeforeTheReplyDropsIt) {
    WriteReg(u"Nia", u"secret");
    m_reg.SetContainer(&m_engine->container);
    m_reg.SetNotify(&m_regHeard);
    m_reg.SetWebService(&m_service);
    ASSERT_EQ(1, m_reg.Excute());
    m_reg.Cancel();
    bool answered = false;
    // Queued behind the service's own answer, so once this one has run the cancelled reply has had
    // its turn, and an empty recorder really means that it was dropped.
    QTimer::singleShot(0, [&] { answered = true; });
    ASSERT_TRUE(WaitUntil([&] { return answered; }));
    EXPECT_TRUE(m_regHeard.calls.empty());
    EXPECT_EQ(0, m_reg.Excute());  // nothing to send with
}

// Covers a container without a web service, then neither of them. Excute must return 0 in both
// cases.
TEST_F(Registration, WithoutContainerOrClientNothingIsQueued) {
    CRegToServerAction noClient;
    noClient.SetContainer(&m_engine->container);
    EXPECT_EQ(0, noClient.Excute());
    CRegToServerAction idle;
    EXPECT_EQ(0, idle.Excute());
}

TEST_F(Registration, AnUnusableVendorSignSendsNothing) {
    OldClientConfig client;
    m_engine->config.ReadClientConfig(client);
    // The configuration is read, changed in this one field and written back, so the other settings
    // keep their values.
    client.VendorSign = "not hexadecimal";
    m_engine->config.WriteClientConfig(client);
    m_reg.SetContainer(&m_engine->container);
    m_reg.SetWebService(&m_service);
    // The sign is checked before the request is handed over, so the service never sees a command.
    EXPECT_EQ(0, m_reg.Excute());
    EXPECT_FALSE(m_service.sent);
}

}  // namespace

// The room start-up action in an engine made through the real host, against
// the local conference server on loopback: the join road, room passwords,
// the reconnected-login road, and bad server replies that must end the join
// cleanly so that a second join works.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>

#include "conferencepeer.h"
#include "joincases.h"
#include "joinengine.h"

namespace {

using joinengine::CmdId;
using joinengine::JoinEngine;
using joinengine::WaitUntil;

// Drives the start-up action from the first connection to the room entry, or to the ending a fault
// or a cancel leads to. Each test starts a fresh peer and engine, may install a function that
// edits server replies, starts a join and then reads three places: the recorded notifications, the
// engine's container and the server's member list. The three rooms cover an open entry, a password
// and verify mode 3. The node id "node-t" is read back in the reconnected-login test.
const char kStartupConfig[] = R"({
  "rooms": [
    { "id": 5001, "number": 88000001, "name": "Open" },
    { "id": 5002, "number": 88000002, "name": "Locked", "password": "secret" },
    { "id": 5003, "number": 880003, "name": "ByNumber", "verifyMode": 3 }
  ],
  "conference": { "nodeId": "node-t", "roomServerNodeId": "room-t" }
})";

// Does nothing when the child is missing, so a fault aimed at an absent element leaves the reply
// as it was.
void SetVal(TiXmlElement& e, const char* name, const char* value) {
    if (TiXmlElement* c = e.FirstChildElement(name)) c->SetAttribute("val", value);
}

// Asks for the first match again on each turn, because RemoveChild deletes the node and a kept
// pointer to it could not be used to step on.
void RemoveAll(TiXmlElement& e, const char* name) {
    while (TiXmlElement* c = e.FirstChildElement(name)) e.RemoveChild(c);
}

class StartupTest : public joinengine::PeerTest {
protected:
    void SetUp() override {
        // A fatal failure inside StartPeer returns from that function alone; this wrapper stops
        // SetUp too, before the engine uses a peer that did not start.
        ASSERT_NO_FATAL_FAILURE(StartPeer(kStartupConfig));
        m_engine = std::make_unique<JoinEngine>();
        ASSERT_TRUE(m_engine->Init(m_host, m_peer->AddrLink(), u"Gina Guest"));
    }
    void TearDown() override {
        // The engine goes first, while the server it is connected to still runs.
        m_engine.reset();
        StopPeer();
    }
    bool RoomEmpty(DWORD roomId) {
        // The server notices a departure in its own time, so its member list is polled for up to
        // 5000 instead of being read once.
        return m_peer->WaitFor([&] { return m_peer->RoomMembers(roomId).empty(); }, 5000);
    }

    std::unique_ptr<JoinEngine> m_engine;
};

TEST_F(StartupTest, JoinByNumberReportsSuccessAtTheEntryAndAgainAfterTheMediaLogin) {
    ASSERT_TRUE(m_engine->Join(88000001));
    // Success at the room entry, without waiting for the media server, and
    // once more when its login answered; nothing more once every reply
    // before a later request was handled. The room's media address is the
    // conference server's own port, which speaks no media: that login fails
    // and says so.
    ASSERT_TRUE(WaitUntil([&] { return m_engine->notify.Count("Result 0 4") == 2; }));
    ASSERT_TRUE(m_engine->Barrier());
    // The whole list is compared, so an extra, missing or misplaced notification fails the test.
    // The barrier before it gives a surplus notification the chance to arrive first.
    const std::vector<std::string> expected = {"State 257", "State 3", "State 5",    "State 6",
                                               "State 7",   "State 8", "Result 0 4", "MediaUnavailable 4097",
                                               "Result 0 4"};
    EXPECT_EQ(expected, m_engine->notify.calls);

    CConfDataContainer& c = m_engine->container;
    EXPECT_EQ(0, c.GetLoginSessionID());  // closed after the grant, without a log-out
    EXPECT_NE(0, c.GetMainSessionID());
    const RoomInfo* room = c.GetCurrentRoomInfo();
    EXPECT_EQ(5001u, room->RoomID);
    EXPECT_EQ(u"Open", room->Name);
    const std::vector<DWORD> members = m_peer->RoomMembers(5001);
    // Fatal because members[0] is read next. The id the server keeps must then agree with the one
    // in the room information and with the local user.
    ASSERT_EQ(1u, members.size());
    EXPECT_EQ(members[0], room->RoomUserID);
    RoomUserInfo local;
    ASSERT_EQ(1, c.GetUserManager()->GetLocalUser(local));
    EXPECT_EQ(room->RoomUserID, local.UserID);
    EXPECT_EQ(u"Gina Guest", local.Name);
    EXPECT_EQ(0, local.UserType);  // a guest
    EXPECT_EQ(1, local.Audio.HasAudio);
    EXPECT_EQ(1u, local.VideoChannels.GetChannelCount());
    EXPECT_EQ(m_peer->AddrLink(), c.GetRoomSrvInfo()->AVAddr);
    EXPECT_NE(nullptr, c.GetMultiAVMP());
}

// A room whose media server cannot be reached is entered all the same; the
// owner hears that audio and video are unavailable, before the second
// success (the one after the server logins).
TEST_F(StartupTest, RoomWithoutMediaServerIsEnteredAndSaysSo) {
    // A fault sees each reply before it is sent and changes it in place. Returning true lets the
    // reply go out, here a 6601 without its media server entries.
    SetFault([](TiXmlElement& r) {
        if (CmdId(r) == 6601) RemoveAll(r, "AVServer");
        return true;
    });
    ASSERT_TRUE(m_engine->Join(88000001)) << m_engine->notify.Ending();
    ASSERT_TRUE(WaitUntil([&] { return m_engine->notify.Count("Result 0 4") == 2; }));
    EXPECT_EQ(1, m_engine->notify.Count("MediaUnavailable 4097"));
    const auto& calls = m_engine->notify.calls;
    // Finds the last success: base() of a reverse iterator points one past the element found, so 1
    // is subtracted. If the last success is at index 8, base() is at 9 and the result at 8. The
    // wait for two successes guarantees that there is one to find.
    const auto lastResult = std::find(calls.rbegin(), calls.rend(), "Result 0 4").base() - 1;
    // If the notification were absent, find would return the end, which is not below the last
    // success, so absence fails here as well.
    EXPECT_LT(std::find(calls.begin(), calls.end(), "MediaUnavailable 4097"), lastResult);
    EXPECT_EQ(1u, m_peer->RoomMembers(5001).size());
}

// A prompt answered later: the action waits with no session open, takes
// each answer when it comes, and a cancel ends the start-up at once.
TEST_F(StartupTest, PasswordAnsweredLaterGoesOnOrCancels) {
    ASSERT_TRUE(m_engine->StartJoin(88000002, [&](joinengine::TestStartupAction&) { m_engine->notify.later = true; }));
    ASSERT_TRUE(WaitUntil([&] { return m_engine->notify.prompts == 1; }));
    EXPECT_TRUE(m_engine->action->IsAwaitingPassword());
    EXPECT_EQ(0, m_engine->container.GetMainSessionID());
    EXPECT_TRUE(m_engine->notify.Ending().empty());
    m_engine->action->AnswerRoomPassword(true, "wrong");
    ASSERT_TRUE(WaitUntil([&] { return m_engine->notify.prompts == 2; }));
    m_engine->action->AnswerRoomPassword(true, "secret");
    ASSERT_TRUE(m_engine->WaitEnded());
    EXPECT_EQ("Result 0 4", m_engine->notify.Ending());
    // Both answers count as retries, the wrong one and the right one.
    EXPECT_EQ(2, m_engine->action->PasswordRetries());
    EXPECT_EQ(1u, m_peer->RoomMembers(5002).size());
    // An answer with no prompt open changes nothing.
    m_engine->action->AnswerRoomPassword(false, std::string());
    EXPECT_EQ(0, m_engine->notify.Count("UserCancel"));

    m_engine->action->Cancel();
    ASSERT_TRUE(RoomEmpty(5002));
    // The next start-up, without the password the last one kept, counts its
    // retries afresh; a cancel ends it at once.
    LoginParam login;
    m_engine->config.ReadLoginParam(login);
    EXPECT_EQ("secret", login.RoomPassword);
    // A kept password would be used by the next join, and the prompt this part waits for would not
    // be needed.
    login.RoomPassword.clear();
    m_engine->config.WriteLoginParam(login);
    ASSERT_TRUE(m_engine->StartJoin(88000002, [&](joinengine::TestStartupAction&) { m_engine->notify.later = true; }));
    // The count was 2 before, so reaching 1 shows that the prompts are counted anew for this
    // start-up.
    ASSERT_TRUE(WaitUntil([&] { return m_engine->notify.prompts == 1; }));
    EXPECT_EQ(0, m_engine->action->PasswordRetries());
    m_engine->action->AnswerRoomPassword(false, std::string());
    // Read without a wait: declining has to end the start-up inside the call itself.
    EXPECT_EQ("UserCancel", m_engine->notify.Ending());
    EXPECT_FALSE(m_engine->action->IsAwaitingPassword());
    EXPECT_TRUE(m_engine->NothingLeft());
    EXPECT_TRUE(RoomEmpty(5002));
}

TEST_F(StartupTest, VerifyModeThreeIsSentAsTwoWithTheRoomNumberAsPassword) {
    ASSERT_TRUE(m_engine->Join(880003));
    // The room is configured with mode 3, yet the container holds 2 after the join. The number
    // also appears as the stored password, and no prompt was opened for it.
    EXPECT_EQ(2, m_engine->container.GetCurrentRoomInfo()->VerifyMode);
    LoginParam login;
    m_engine->config.ReadLoginParam(login);
    EXPECT_EQ("880003", login.RoomPassword);
    EXPECT_EQ(0, m_engine->notify.prompts);
}

class StartupPassword : public StartupTest, public ::testing::WithParamInterface<PasswordCase> {};

TEST_P(StartupPassword, RoomPasswordPromptsAndRetries) {
    const PasswordCase& p = GetParam();
    ASSERT_TRUE(
        m_engine->StartJoin(88000002, [&](joinengine::TestStartupAction&) { m_engine->notify.answers = p.answers; }));
    // Waits for an end of either kind, since some of the cases are meant to fail.
    ASSERT_TRUE(m_engine->WaitEnded());
    EXPECT_EQ(p.ending, m_engine->notify.Ending());
    EXPECT_EQ(p.prompts, m_engine->notify.prompts);
    if (p.ending == "Result 0 4") {
        EXPECT_EQ(1u, m_peer->RoomMembers(5002).size());
        // The checks below describe a failed join, with nothing left open and an empty room, and
        // would not hold for a member who got in.
        return;
    }
    EXPECT_EQ(0, m_engine->notify.Count("Result 0 4"));
    EXPECT_TRUE(m_engine->NothingLeft());
    EXPECT_TRUE(RoomEmpty(5002));
}

// The first field names the case, then come the answers, the expected prompts and the ending.
// Running out of answers counts as declining, so an empty list gives one prompt and "UserCancel".
// In the last case "a", "b" and "c" use up the three retries; the fourth prompt gets the right
// password, but the join still ends with 8457.
INSTANTIATE_TEST_SUITE_P(Cases, StartupPassword,
                         ::testing::Values(PasswordCase{"RightOnSecondTry", {"wrong", "secret"}, 2, "Result 0 4"},
                                           PasswordCase{"Declined", {}, 1, "UserCancel"},
                                           // Three retries, then the prompt once more; its answer is not used.
                                           PasswordCase{
                                               "ThreeWrongRetries", {"a", "b", "c", "secret"}, 4, "Result 8457 4"}),
                         [](const ::testing::TestParamInfo<PasswordCase>& i) { return std::string(i.param.name); });

class StartupFrontRoad : public StartupTest, public ::testing::WithParamInterface<FrontRoadCase> {};

// A reconnected login session logs the user in (30000) and then asks for the
// room by number (30012, then 30004) or straight by id (30004).
TEST_P(StartupFrontRoad, ReconnectedLoginSessionLogsInThenEntersTheRoom) {
    const FrontRoadCase& f = GetParam();
    ASSERT_TRUE(m_engine->StartJoin(88000001, [&](joinengine::TestStartupAction& a) {
        // These values are set in the preparation callback, because the action needs them when it
        // decides which requests to send.
        a.loginCreatedIsReconnect = true;
        a.SetLoginFlag(f.loginFlag);
        m_engine->container.GetCurrentRoomInfo()->RoomID = f.knownRoomId;
    }));
    ASSERT_TRUE(m_engine->WaitEnded());
    EXPECT_EQ("Result 0 4", m_engine->notify.Ending());
    EXPECT_EQ("node-t", m_engine->container.GetLocalDomainInfo()->LocalNodeID);  // from the user login's reply
    // In the by-number case the id was set to 0 beforehand, so 5001 must have come from a server
    // reply.
    EXPECT_EQ(5001u, m_engine->container.GetCurrentRoomInfo()->RoomID);
    EXPECT_EQ(1u, m_peer->RoomMembers(5001).size());
}

// Flag 0 with room id 0 makes the action look the room up by number; flag 1 with 5001 lets it skip
// that step.
INSTANTIATE_TEST_SUITE_P(Cases, StartupFrontRoad,
                         ::testing::Values(FrontRoadCase{"ByNumber", 0, 0}, FrontRoadCase{"ByRoomId", 1, 5001}),
                         [](const ::testing::TestParamInfo<FrontRoadCase>& i) { return std::string(i.param.name); });

// ---- bad replies ----

struct BadReplyCase {
    // Becomes part of the test's name, so it must be unique within the list and use just letters,
    // digits or underscores.
    const char* name;
    // Called with each reply. Returning false holds the reply back, and the join then ends with
    // "SessionClosed".
    std::function<bool(TiXmlElement&)> fault;
    std::string ending;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// struct. Without it, a failure message would show the struct as raw bytes.
void PrintTo(const BadReplyCase& c, std::ostream* os) { *os << c.name; }

class StartupBadReply : public StartupTest, public ::testing::WithParamInterface<BadReplyCase> {};

TEST_P(StartupBadReply, EndsTheJoinCleanlyAndASecondJoinWorks) {
    const BadReplyCase& b = GetParam();
    // Installed before the join starts, so that even the first reply passes through it.
    SetFault(b.fault);
    ASSERT_TRUE(m_engine->StartJoin(88000001));
    ASSERT_TRUE(m_engine->WaitEnded());
    EXPECT_EQ(b.ending, m_engine->notify.Ending());
    EXPECT_EQ(0, m_engine->notify.Count("Result 0 4"));
    EXPECT_TRUE(m_engine->NothingLeft());
    EXPECT_TRUE(RoomEmpty(5001));

    // The second join runs in the same engine with unchanged replies, so state left behind by the
    // failed one would show here.
    SetFault(nullptr);
    ASSERT_TRUE(m_engine->Join(88000001)) << m_engine->notify.Ending();
    EXPECT_EQ(1u, m_peer->RoomMembers(5001).size());
}

// Faults hit one of two replies: 30015, the grant, or 6601, the room login. Other replies pass
// through untouched, so each ending can be traced to a single change. The last two cases drop the
// reply altogether instead of editing it.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartupBadReply,
    ::testing::Values(BadReplyCase{"RoomLoginWithoutLocalUser",
                                   [](TiXmlElement& r) {
                                       // The login reply still arrives, but without the user it
                                       // should describe, and the join ends with 4099 instead of
                                       // success.
                                       if (CmdId(r) == 6601) RemoveAll(r, "UserInfo");
                                       return true;
                                   },
                                   "Result 4099 4"},
                      BadReplyCase{"EmptyServerList",
                                   [](TiXmlElement& r) {
                                       // An empty server list and a server entry with an empty
                                       // address, the next case, lead to the same result, 8454.
                                       if (CmdId(r) == 30015) RemoveAll(r, "Server");
                                       return true;
                                   },
                                   "Result 8454 4"},
                      BadReplyCase{"ServerEntryWithoutAddress",
                                   [](TiXmlElement& r) {
                                       if (CmdId(r) == 30015)
                                           if (TiXmlElement* s = r.FirstChildElement("Server"))
                                               SetVal(*s, "SrvAddr", "");
                                       return true;
                                   },
                                   "Result 8454 4"},
                      BadReplyCase{"MalformedServerAddress",
                                   [](TiXmlElement& r) {
                                       // The address is present this time, so the join gets past
                                       // the 8454 check and fails when the session is to be
                                       // created.
                                       if (CmdId(r) == 30015)
                                           if (TiXmlElement* s = r.FirstChildElement("Server"))
                                               SetVal(*s, "SrvAddr", "TCP:no.such.host.invalid:x;garbage");
                                       return true;
                                   },
                                   "CreateFailed"},
                      BadReplyCase{"GrantWithoutRoom",
                                   [](TiXmlElement& r) {
                                       // A grant that names no room ends with 4099, the same code
                                       // as a room login without a local user.
                                       if (CmdId(r) == 30015) RemoveAll(r, "RoomID");
                                       return true;
                                   },
                                   "Result 4099 4"},
                      BadReplyCase{"UnknownResultOfTheGrant",
                                   [](TiXmlElement& r) {
                                       // A number the client does not know is passed on as it is:
                                       // 31337 from the server becomes "Result 31337 4". The same
                                       // holds for the room login in the next case.
                                       if (CmdId(r) == 30015) SetVal(r, "Result", "31337");
                                       return true;
                                   },
                                   "Result 31337 4"},
                      BadReplyCase{"UnknownResultOfTheRoomLogin",
                                   [](TiXmlElement& r) {
                                       if (CmdId(r) == 6601) SetVal(r, "Result", "31337");
                                       return true;
                                   },
                                   "Result 31337 4"},
                      BadReplyCase{"SessionClosedInsteadOfGrant", [](TiXmlElement& r) { return CmdId(r) != 30015; },
                                   "SessionClosed"},
                      BadReplyCase{"SessionClosedInsteadOfRoomLogin", [](TiXmlElement& r) { return CmdId(r) != 6601; },
                                   "SessionClosed"}),
    [](const ::testing::TestParamInfo<BadReplyCase>& i) { return std::string(i.param.name); });

TEST_F(StartupTest, ExcuteWithoutNotificationSendsNothing) {
    // Built by hand, because the engine's own action comes with a notification. Container and sink
    // are set, which leaves the notification as the one thing missing.
    CStartupRoomAction action;
    action.SetContainer(&m_engine->container);
    action.SetConfEventSink(&m_engine->sink);
    action.SetRunCmdMode(1);
    EXPECT_EQ(0, action.Excute());
    EXPECT_EQ(0, m_engine->container.GetLoginSessionID());
    // The refusal has to come before the action registers itself with the sink, and the zero
    // session count shows that nothing was opened on the server either.
    EXPECT_EQ(nullptr, m_engine->sink.GetEventCallBack());
    EXPECT_EQ(0u, m_peer->SessionCount());
}

TEST_F(StartupTest, CancelLeavesTheRoomAndDoneKeepsASuccessorsRegistration) {
    ASSERT_TRUE(m_engine->Join(88000001));
    ASSERT_EQ(1u, m_peer->RoomMembers(5001).size());
    m_engine->action->Cancel();
    // Checked directly after Cancel, so the client's side must be cleared within the call. The
    // server's member list is given time to follow.
    EXPECT_TRUE(m_engine->NothingLeft());
    EXPECT_EQ(nullptr, m_engine->sink.GetEventCallBack());
    EXPECT_TRUE(RoomEmpty(5001));

    // An action that took the sink over keeps it when the start-up is done.
    joinengine::TestStartupAction successor;
    m_engine->sink.SetEventCallback(&successor);
    // Done may clear the sink's callback just when it is still its own. A meeting action that has
    // taken over relies on this, since the start-up's Done runs after the takeover.
    m_engine->action->Done();
    EXPECT_EQ(&successor, m_engine->sink.GetEventCallBack());
    // The successor is a local object, so the sink must let go of it before the test returns and
    // TearDown uses the engine again.
    m_engine->sink.SetEventCallback(nullptr);
}

}  // namespace

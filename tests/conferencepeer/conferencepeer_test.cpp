// The local conference server against scripted clients made of the real
// session manager and message processor, on loopback.
#include "conferencepeer.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "participant.h"

namespace {

using conferencepeer::ConferencePeer;
using conferencepeer::ConferencePeerConfig;

// Most tests spell out these ids, names, numbers and limits in their expected strings, so a change
// here has to be made there too. Rooms differ on purpose: 5001 is open and names alice as its
// host, 5002 has a password, 5003 has only verifyMode 2, and 5004 holds one user.
const char kConfig[] = R"({
  "accounts": [
    { "id": 1001, "name": "alice", "password": "a-pass", "displayName": "Alice", "email": "alice@example.test" },
    { "id": 1002, "name": "bob", "password": "b-pass", "displayName": "Bob" },
    { "id": 1003, "name": "carol", "password": "c-pass", "displayName": "Carol" }
  ],
  "rooms": [
    { "id": 5001, "number": 88000001, "name": "Open", "description": "open room", "joinLink": "https://j.test/88000001",
      "hosts": [ "alice" ] },
    { "id": 5002, "number": 88000002, "name": "Locked", "password": "secret" },
    { "id": 5003, "number": 880003, "name": "ByNumber", "verifyMode": 2 },
    { "id": 5004, "number": 880004, "name": "Small", "maxUsers": 1 }
  ],
  "conference": { "nodeId": "node-t", "roomServerNodeId": "room-t" }
})";

// Each test gets its own server and its own clients, so counters, room state and ids handed out at
// run time start afresh. Tests write through a Participant's Writer() and read what that client's
// callbacks recorded, as text, with WaitCalls, Take, TakeOne and Sync.
class ConferencePeerTest : public ::testing::Test {
protected:
    // A failed ASSERT here makes gtest skip the test body but still run TearDown, which is why
    // TearDown copes with members that were never set.
    void SetUp() override {
        // One factory serves the server and every client, so it has to outlive them all.
        m_host = MakeHost();
        ASSERT_NE(m_host, nullptr);
        ConferencePeerConfig config;
        std::string error;
        ASSERT_TRUE(config.Parse(kConfig, &error)) << error;
        m_peer = std::make_unique<ConferencePeer>(m_host, config);
        conferencepeer::Options options;
        options.log = [this](const std::string& line) {
            std::lock_guard<std::mutex> lk(m_logMu);
            m_log.push_back(line);
        };
        // A constant time keeps whatever the server derives from its clock the same from run to
        // run.
        options.clock = [] { return int64_t{1700000000}; };
        ASSERT_TRUE(m_peer->Start(options));
        ASSERT_NE(0, m_peer->Port());
    }
    // The order matters: clients go first, then the server, whose log callback writes to m_log
    // through this fixture, and last the factory both were built on.
    void TearDown() override {
        m_people.clear();
        m_peer.reset();
        // The factory is null when MakeHost failed and SetUp stopped at its first check.
        if (m_host) m_host->Release();
    }

    // The returned reference stays good while further clients connect, because the vector moves
    // only its unique_ptrs when it grows. It dies when a test resets that entry.
    Participant& Connect(WORD app = 20) {
        m_people.push_back(std::make_unique<Participant>(m_host));
        // EXPECT and not ASSERT: gtest's ASSERT macros return without a value, which a function
        // returning a reference cannot do.
        EXPECT_TRUE(m_people.back()->Connect(m_peer->AddrLink(), app));
        return *m_people.back();
    }
    // Grant and room login; true when the room answered with 0.
    bool Join(Participant& p, const std::string& name, const std::string& password, int number,
              const std::string& roomPassword = "") {
        // The grant comes first because the room login has to present the token, user id and
        // server address it carries.
        const RoomInfo room = p.Grant(name, password, false, number);
        // Drops the recorded answer to the grant, so that the wait further down counts the room's
        // reply and not this one.
        p.Take();
        if (room.RoomID == 0 || room.Servers.empty()) return false;
        p.EnterRoom(room, roomPassword);
        if (!p.WaitCalls(1)) return false;
        // rfind with position 0 is a "starts with" test: only result 0 passes. TakeOne removes
        // just the reply, leaving later calls for the test to read.
        if (p.TakeOne().rfind("OnEnterRoomRep(0,", 0) != 0) return false;
        // Started up: ready for room messages, those present among them.
        p.Writer().WriteInitComplete();
        // Returns without waiting for the server to act on the ready message. What follows from
        // it, the data right for the host or the list of those present, arrives later, so callers
        // wait for it or call Sync.
        return true;
    }
    // Alice (the room's host) and Bob in meeting 88000001, each past the
    // other's entry.
    bool JoinAliceAndBob(Participant** alice, Participant** bob) {
        *alice = &Connect();
        // Alice enters first, so she is alone when she becomes ready and holds the data right by
        // the time Bob joins.
        if (!Join(**alice, "alice", "a-pass", 88000001)) return false;
        *bob = &Connect();
        if (!Join(**bob, "bob", "b-pass", 88000001)) return false;
        (*alice)->Sync();
        (*bob)->Sync();
        // Both queues have been emptied by the two Sync calls, so a test's next wait counts only
        // what the test itself causes.
        return true;
    }
    // Takes the lock because the server may be logging while a test reads. The log only grows, so
    // the length of an earlier copy marks where newer lines begin.
    std::string Log() {
        std::lock_guard<std::mutex> lk(m_logMu);
        std::string all;
        for (const std::string& l : m_log) all += l + "\n";
        return all;
    }

    // A counted reference given back by hand in TearDown, not by a smart pointer.
    IComponentFactory* m_host = nullptr;
    std::unique_ptr<ConferencePeer> m_peer;
    // In order of connection, which lets a test pick a client by index. Resetting an entry closes
    // that client but leaves an empty slot, so the other indexes stay valid.
    std::vector<std::unique_ptr<Participant>> m_people;
    // Guards m_log, which the server's log callback fills and Log() reads.
    std::mutex m_logMu;
    std::vector<std::string> m_log;
};

// A wrong and an empty password get the same answer, 8449, while an unknown name gets 4101. Every
// refusal carries user id 0 and an empty node id. With UnRegister set to 1, a name without an
// account is let in under an id outside the configured ones.
TEST_F(ConferencePeerTest, FrontServerUserLoginAnswersByAccount) {
    struct Case {
        const char* name;
        const char* password;
        int unregistered;
        const char* expected;
    } cases[] = {
        {"alice", "a-pass", 0, "OnFrontUserLoginRep(0,{1001 'node-t'})"},
        {"alice", "wrong", 0, "OnFrontUserLoginRep(8449,{0 ''})"},
        {"alice", "", 0, "OnFrontUserLoginRep(8449,{0 ''})"},
        {"nobody", "x", 0, "OnFrontUserLoginRep(4101,{0 ''})"},
        {"Guest Gina", "", 1, "OnFrontUserLoginRep(0,{100000 'node-t'})"},
    };
    for (const Case& c : cases) {
        Participant& p = Connect();
        OldClientConfig config;
        LoginParam login;
        // Widens the name one char at a time from a pointer range, which is right for plain ASCII
        // names only.
        login.LastUserName = std::u16string(c.name, c.name + std::char_traits<char>::length(c.name));
        login.UserPwd = c.password;
        login.UnRegister = static_cast<uint32_t>(c.unregistered);
        p.Writer().WriteFrontUserLoginReq(config, login);
        ASSERT_TRUE(p.WaitCalls(1)) << c.name;
        // Compares the whole queue, so a second callback already recorded for the same login would
        // fail the case too.
        EXPECT_EQ(std::vector<std::string>{c.expected}, p.Take()) << c.name << "/" << c.password;
    }
    // The first row logs in with this very password, so finding it in the log would mean the
    // server writes out what clients submit.
    EXPECT_EQ(std::string::npos, Log().find("a-pass"));
}

// The same two requests are made before and after a login on one session, showing that the refusal
// depends on the session's state and does not end it.
TEST_F(ConferencePeerTest, RoomListAndNumberLookupNeedALogin) {
    Participant& p = Connect();
    p.Writer().WriteTransferRoomIDReq(88000001);
    p.Writer().WriteFrontRoomListReq(MCUROOMLISTTYPE(0));
    ASSERT_TRUE(p.WaitCalls(2));
    // 4294967295 is the largest 32-bit value, sent in place of a room id whenever there is none to
    // give; the unknown number below gets it too.
    EXPECT_EQ((std::vector<std::string>{"OnTransferRoomIDRep(4103,4294967295)", "OnFrontRoomListRep(4103,[])"}),
              p.Take());

    OldClientConfig config;
    LoginParam login;
    login.LastUserName = u"bob";
    login.UserPwd = "b-pass";
    // Four requests go out without waiting in between. Answers come back in the order of the
    // requests, so calls[0] is the login and the lookups sit at 1, 2 and 3.
    p.Writer().WriteFrontUserLoginReq(config, login);
    p.Writer().WriteTransferRoomIDReq(880003);
    p.Writer().WriteTransferRoomIDReq(999);
    p.Writer().WriteFrontRoomListReq(MCUROOMLISTTYPE(1));
    ASSERT_TRUE(p.WaitCalls(4));
    const std::vector<std::string> calls = p.Take();
    // Clients know a meeting by its number and the server answers with the room's id: 880003
    // becomes 5003.
    EXPECT_EQ("OnTransferRoomIDRep(0,5003)", calls[1]);
    EXPECT_EQ("OnTransferRoomIDRep(8469,4294967295)", calls[2]);
    // Only the start of the list is compared, which also pins the Open room as its first entry.
    // Its configuration gives no maxUsers, so max=300 is the default, while Small below shows its
    // configured 1.
    EXPECT_EQ(0u, calls[3].find("OnFrontRoomListRep(0,[{id=5001 app=11 uid=0 chair=0 max=300 cur=0 name='Open'"));
    EXPECT_NE(std::string::npos, calls[3].find("{id=5004 app=11 uid=0 chair=0 max=1 cur=0 name='Small'"));
}

TEST_F(ConferencePeerTest, RoomGrantNamesThisServerAndAToken) {
    Participant& p = Connect();
    const RoomInfo room = p.Grant("alice", "a-pass", false, 88000001);
    EXPECT_EQ(5001u, room.RoomID);
    EXPECT_EQ(1001u, room.RoomUserID);
    // The room's host gets right 3; a plain participant such as Bob shows right=2 in the entry
    // lists further down.
    EXPECT_EQ(3, room.UserRight);
    EXPECT_EQ("room-t", room.RoomSrvNodeID);
    EXPECT_EQ("node-t", room.RoomNodeID);
    EXPECT_EQ("open room", room.RoomDesc);
    EXPECT_EQ(32u, room.Token.size());
    ASSERT_EQ(1u, room.Servers.size());
    // The grant sends the client back to the address it is already using, so one server plays both
    // the front and the room role.
    EXPECT_EQ(m_peer->AddrLink(), room.Servers.front().SrvAddr);

    // Three different reasons: good credentials with an unknown meeting number, a wrong password,
    // and an unknown name. The last two give the codes a plain front login gives.
    struct Case {
        const char* name;
        const char* password;
        int number;
        int result;
    } refused[] = {{"alice", "a-pass", 42, 8469}, {"alice", "nope", 88000001, 8449}, {"zed", "", 88000001, 4101}};
    for (const Case& c : refused) {
        // Clears the previous answer, at first that of the successful grant above, so front()
        // below is the one for this row.
        p.Take();
        p.Grant(c.name, c.password, false, c.number);
        // 25 characters are the 20 of "OnFrontRoomLoginRep(", a four-digit result and the comma. A
        // result with another number of digits would need another length.
        EXPECT_EQ("OnFrontRoomLoginRep(" + std::to_string(c.result) + ",", p.Take().front().substr(0, 25)) << c.name;
    }
}

// Walks one meeting from first entry to last leave. The steps build on each other: what Bob
// declares while only Alice is present is looked for later in the list Carol gets.
TEST_F(ConferencePeerTest, ParticipantsSeeEachOtherEnterChatAndLeave) {
    Participant& alice = Connect();
    ASSERT_TRUE(Join(alice, "alice", "a-pass", 88000001));
    // The host, once ready, is given the data right.
    ASSERT_TRUE(alice.WaitCalls(1));
    // Join does not wait for this call, so it is awaited and taken here; left in the queue it
    // would shift the later checks on Alice.
    EXPECT_EQ("OnUserDataState(1001,2)", alice.TakeOne());
    Participant& bob = Connect();
    // Bob enters step by step and not through Join, which would consume the entry reply that is
    // examined below.
    const RoomInfo grant = bob.Grant("bob", "b-pass", false, 88000001);
    bob.Take();
    bob.EnterRoom(grant, "");
    ASSERT_TRUE(bob.WaitCalls(1));
    // Those present follow once the client is ready for room messages.
    bob.Writer().WriteInitComplete();
    // Two calls in a fixed order: the reply to the entry, then the list of those already present,
    // which the ready message releases.
    ASSERT_TRUE(bob.WaitCalls(2));
    std::vector<std::string> calls = bob.Take();
    EXPECT_EQ(0u, calls[0].find("OnEnterRoomRep(0,[],[],{id=0 app=0 uid=0 chair=0 max=0 cur=0 name='Open'"));
    EXPECT_NE(std::string::npos, calls[0].find("{111111 vote=1 11000 wnd=0 brd=16/16 rcv=16/16 720x576"));
    EXPECT_NE(std::string::npos, calls[0].find("'Bob'"));
    // The meeting's join link, and a dial-in number of Bob's own.
    EXPECT_NE(std::string::npos, calls[0].find("url='https://j.test/88000001'")) << calls[0];
    EXPECT_NE(std::string::npos, calls[0].find(" acc=100002 ")) << calls[0];
    EXPECT_EQ(0u, calls[1].find("OnUserEnter([{uid=1001"));
    EXPECT_NE(std::string::npos, calls[1].find("'Alice'"));

    ASSERT_TRUE(alice.WaitCalls(1));
    calls = alice.Take();
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ(0u, calls[0].find("OnUserEnter([{uid=1002"));

    // Channels and states of Bob reach Alice and later joiners.
    AudioChannel audio;
    // The names given to the two channels, mic and cam, are what the test searches for in Carol's
    // entry list.
    audio.HasAudio = 1;
    audio.Operation = 1;
    audio.MediaID = 0;
    audio.Name = u"mic";
    std::map<DWORD, VideoChannel> videos;
    videos[0].Operation = 1;
    videos[0].Name = u"cam";
    bob.Writer().WriteUserAvInfo(1002, audio, videos);
    bob.Writer().WriteUserDataState(1002, 1);
    LOGFONTW font = {};
    bob.Writer().WriteChatMsg(1002, 0, 255, u"hello all", font, 10);
    // All three messages come from one session and reach Alice in the order Bob wrote them, so
    // they can be checked by index.
    ASSERT_TRUE(alice.WaitCalls(3));
    calls = alice.Take();
    EXPECT_EQ(0u, calls[0].find("OnUserAVInfoState(1002,1,1,"));
    EXPECT_EQ("OnUserDataState(1002,1)", calls[1]);
    EXPECT_EQ(0u, calls[2].find("OnChatMsg(1002,0,255,'hello all',"));

    Participant& carol = Connect();
    ASSERT_TRUE(Join(carol, "carol", "c-pass", 88000001)) << Log();
    // One OnUserEnter call covers everybody already present, so the count is 1 although both Alice
    // and Bob are in the room.
    calls = carol.Sync();
    ASSERT_EQ(1u, calls.size());
    EXPECT_NE(std::string::npos, calls[0].find("'mic'")) << calls[0];
    EXPECT_NE(std::string::npos, calls[0].find("'cam'"));
    EXPECT_EQ((std::vector<DWORD>{1001, 1002, 1003}), m_peer->RoomMembers(5001));

    bob.Writer().WriteLogoutReq(1002, 5001, "room-t");
    ASSERT_TRUE(alice.WaitCalls(2));  // Carol's entry, then Bob's leave
    EXPECT_EQ("OnUserLeave(1002)", alice.Take().back());
    ASSERT_TRUE(carol.WaitCalls(1));
    EXPECT_EQ((std::vector<std::string>{"OnUserLeave(1002)"}), carol.Take());

    // A closed session leaves the room as well.
    m_people[2].reset();
    // Carol wrote no logout request, so the server learns of her leave only from the end of her
    // session; the wait is given a larger limit for that.
    ASSERT_TRUE(alice.WaitCalls(1, 20000));
    EXPECT_EQ((std::vector<std::string>{"OnUserLeave(1003)"}), alice.Take());
}

// A cut link ends the connection with no goodbye. Taken back, the client's
// session reconnects by itself and stays in the room, unseen by the others;
// not taken back, the reconnect is refused, the session ends and the others
// see the user leave.
struct CutCase {
    // Passed on to CutLink: whether the server accepts the client's reconnect.
    bool takeBack;
    // All that Alice hears from the cut until the outcome is settled; an empty list means the cut
    // went unnoticed in the room.
    std::vector<std::string> othersSee;
    std::vector<DWORD> members;
};

// Joins the server fixture with a table row, so each row runs against a fresh server.
class CutLinkTest : public ConferencePeerTest, public ::testing::WithParamInterface<CutCase> {};

TEST_P(CutLinkTest, ClientReconnectsOnlyWhenTakenBack) {
    const CutCase& c = GetParam();
    Participant* host = nullptr;
    Participant* guest = nullptr;
    ASSERT_TRUE(JoinAliceAndBob(&host, &guest));
    Participant& alice = *host;
    Participant& bob = *guest;
    // Taken while both are connected: the count must be the same after a reconnect and one lower
    // after a refused one.
    const size_t sessions = m_peer->SessionCount();
    EXPECT_FALSE(m_peer->CutLink(1003, c.takeBack)) << "carol has no session";

    ASSERT_TRUE(m_peer->CutLink(1002, c.takeBack));
    SessionClient& link = bob.Client();
    // The client tries to reconnect in both cases, as it cannot know the server's decision. Only
    // the event after this one tells them apart.
    ASSERT_TRUE(link.WaitEvent(bob.Id(), SESSION_EVENT_RECONNECTING));
    const DWORD ending = c.takeBack ? SESSION_EVENT_RECONNECTED : SESSION_EVENT_CLOSED;
    ASSERT_TRUE(link.WaitEvent(bob.Id(), ending)) << Log();
    // The wait above shows that the expected ending came; these two counts show that it came once
    // and that the other one did not come as well.
    EXPECT_EQ(c.takeBack ? 0u : 1u, link.Count(bob.Id(), SESSION_EVENT_CLOSED));
    EXPECT_EQ(c.takeBack ? 1u : 0u, link.Count(bob.Id(), SESSION_EVENT_RECONNECTED));

    // Sync brings in everything sent to Alice so far, so an empty result means nothing was sent
    // and not merely that it is still on its way.
    EXPECT_EQ(c.othersSee, alice.Sync());
    EXPECT_EQ(c.members, m_peer->RoomMembers(5001));
    EXPECT_EQ(sessions - (c.takeBack ? 0 : 1), m_peer->SessionCount());
    // After a refused reconnect Bob has no session left to write on.
    if (!c.takeBack) return;
    // The same session carries on both ways.
    LOGFONTW font = {};
    bob.Writer().WriteChatMsg(1002, 0, 255, u"back again", font, 10);
    ASSERT_TRUE(alice.WaitCalls(1));
    EXPECT_EQ(0u, alice.TakeOne().find("OnChatMsg(1002,0,255,'back again',"));
    // Traffic towards Bob is tried as well. His first pending call must be this state, so his own
    // chat message did not come back to him as a call.
    alice.Writer().WriteUserDataState(1001, 2);
    ASSERT_TRUE(bob.WaitCalls(1));
    EXPECT_EQ("OnUserDataState(1001,2)", bob.TakeOne());
}

// Taken back: silence, and both stay members. Not taken back: Alice hears one leave and remains
// alone.
INSTANTIATE_TEST_SUITE_P(Table, CutLinkTest,
                         ::testing::Values(CutCase{true, {}, {1001, 1002}},
                                           CutCase{false, {"OnUserLeave(1002)"}, {1001}}));

// The data right (data state 2) has one holder: the host is given it once
// its client is ready in a room where nobody holds it (the client makes its
// own record without it); a participant may ask for it (1) but not take it;
// the host's grant moves it, the old holder hearing first that he lost it.
TEST_F(ConferencePeerTest, TheHostIsGivenTheDataRightOnEntryAndMovesIt) {
    // Entry and ready message are separate steps here, unlike in Join, so that the moment between
    // them can be examined.
    Participant& alice = Connect();
    const RoomInfo grant = alice.Grant("alice", "a-pass", false, 88000001);
    alice.Take();
    alice.EnterRoom(grant, "");
    ASSERT_TRUE(alice.WaitCalls(1));
    const std::string entered = alice.TakeOne();
    ASSERT_EQ(0u, entered.find("OnEnterRoomRep(0,")) << entered;
    // She is in the room but not yet ready, and nothing has come: it is the ready message and not
    // the entry that brings the data right.
    EXPECT_EQ(std::vector<std::string>{}, alice.Sync());
    alice.Writer().WriteInitComplete();
    ASSERT_TRUE(alice.WaitCalls(1));
    EXPECT_EQ("OnUserDataState(1001,2)", alice.TakeOne());

    // A participant entering after her does not take it, and learns who has it.
    Participant& bob = Connect();
    ASSERT_TRUE(Join(bob, "bob", "b-pass", 88000001));
    ASSERT_TRUE(bob.WaitCalls(1));
    const std::string present = bob.TakeOne();
    // right=3 marks this entry as Alice's and data=2 shows that she holds the right; Bob's entry,
    // as Alice sees it, has right=2 and data=0.
    EXPECT_NE(std::string::npos, present.find(" right=3 level=0 sex=0 data=2 ")) << present;
    ASSERT_TRUE(alice.WaitCalls(1));
    EXPECT_NE(std::string::npos, alice.TakeOne().find(" right=2 level=0 sex=0 data=0 "));

    // Bob asks (both hear it); taking it himself is refused and nobody hears
    // of it.
    const uint64_t refused = m_peer->Refused();
    bob.Writer().WriteUserDataState(1002, 1);
    ASSERT_TRUE(alice.WaitCalls(1));
    EXPECT_EQ("OnUserDataState(1002,1)", alice.TakeOne());
    ASSERT_TRUE(bob.WaitCalls(1));
    EXPECT_EQ("OnUserDataState(1002,1)", bob.TakeOne());
    bob.Writer().WriteUserDataState(1002, 2);
    // A refused request gets no answer, so the counter is what shows that the server has dealt
    // with it. Without this wait the empty results below could come too early to prove anything.
    ASSERT_TRUE(m_peer->WaitFor([&] { return m_peer->Refused() == refused + 1; }, 5000)) << Log();
    EXPECT_EQ(std::vector<std::string>{}, alice.Sync());
    EXPECT_EQ(std::vector<std::string>{}, bob.Sync());

    // Alice grants it: both hear her lose it, then Bob get it.
    alice.Writer().WriteUserDataState(1002, 2);
    // The order is part of the check: a client hearing it the other way round would for a moment
    // show two holders.
    const std::vector<std::string> moved = {"OnUserDataState(1001,0)", "OnUserDataState(1002,2)"};
    ASSERT_TRUE(bob.WaitCalls(2));
    EXPECT_EQ(moved, bob.Take());
    ASSERT_TRUE(alice.WaitCalls(2));
    EXPECT_EQ(moved, alice.Take());

    // Carol, entering now, sees Bob as its holder.
    Participant& carol = Connect();
    ASSERT_TRUE(Join(carol, "carol", "c-pass", 88000001));
    ASSERT_TRUE(carol.WaitCalls(1));
    const std::string seen = carol.TakeOne();
    // Both entries are in the same call: the host now without the right and Bob with it.
    EXPECT_NE(std::string::npos, seen.find(" right=3 level=0 sex=0 data=0 ")) << seen;
    EXPECT_NE(std::string::npos, seen.find(" right=2 level=0 sex=0 data=2 ")) << seen;
}

// A host who gives the data right back keeps it free: neither another
// participant getting ready nor the kick of one who never held it hands it
// to the host again.
TEST_F(ConferencePeerTest, ARightTheHostGaveBackStaysFree) {
    Participant& alice = Connect();
    ASSERT_TRUE(Join(alice, "alice", "a-pass", 88000001));
    ASSERT_TRUE(alice.WaitCalls(1));
    EXPECT_EQ("OnUserDataState(1001,2)", alice.TakeOne());
    // The host gives up the right herself. When a participant gives it up, it goes to the host, as
    // the loss table further down shows.
    alice.Writer().WriteUserDataState(1001, 0);
    // Exactly one call: her own change comes back, with no second one returning the right to her.
    EXPECT_EQ(std::vector<std::string>{"OnUserDataState(1001,0)"}, alice.Sync());

    Participant& bob = Connect();
    ASSERT_TRUE(Join(bob, "bob", "b-pass", 88000001));
    ASSERT_TRUE(bob.WaitCalls(1));
    const std::string present = bob.TakeOne();
    EXPECT_NE(std::string::npos, present.find(" right=3 level=0 sex=0 data=0 ")) << present;
    EXPECT_EQ(std::vector<std::string>{}, bob.Sync());
    ASSERT_TRUE(alice.WaitCalls(1));
    EXPECT_EQ(0u, alice.TakeOne().find("OnUserEnter([{uid=1002"));
    // Bob has been ready for a while by now, so a right handed out on that occasion would show up
    // here.
    EXPECT_EQ(std::vector<std::string>{}, alice.Sync());

    // The first id is the one who kicks, the second the one kicked.
    alice.Writer().WriteKickUser(1001, 1002);
    ASSERT_TRUE(alice.WaitCalls(1)) << Log();
    EXPECT_EQ("OnUserKicked(1001,1002)", alice.TakeOne());
    EXPECT_EQ(std::vector<std::string>{}, alice.Sync());
}

// However its holder loses the data right, it goes back to the host, and the
// room hears it.
struct LossCase {
    // Also the test's name suffix by way of the generator below the table, so it must be unique
    // and made of letters, digits and underscores only.
    const char* name;
    // Receives both participants so that a row can choose who acts: Bob for giving back and
    // leaving, Alice for withdrawing and kicking.
    std::function<void(Participant& alice, Participant& bob)> lose;
    std::vector<std::string> aliceHears;
};

// Each row starts with a new server and with Bob as the holder of the data right.
class DataRightLossTest : public ConferencePeerTest, public ::testing::WithParamInterface<LossCase> {};

TEST_P(DataRightLossTest, TheDataRightGoesBackToTheHost) {
    Participant* host = nullptr;
    Participant* guest = nullptr;
    ASSERT_TRUE(JoinAliceAndBob(&host, &guest));
    Participant& alice = *host;
    Participant& bob = *guest;
    // The host passes the right to Bob. Each of them hears two calls, her loss and his gain, and
    // both queues are emptied before the loss under test.
    alice.Writer().WriteUserDataState(1002, 2);
    ASSERT_TRUE(alice.WaitCalls(2));
    alice.Take();
    ASSERT_TRUE(bob.WaitCalls(2));
    bob.Take();

    GetParam().lose(alice, bob);
    const std::vector<std::string>& expected = GetParam().aliceHears;
    ASSERT_TRUE(alice.WaitCalls(expected.size())) << Log();
    EXPECT_EQ(expected, alice.Take());
    // Nothing may follow the expected calls, such as the right being handed over a second time.
    EXPECT_EQ(std::vector<std::string>{}, alice.Sync());
}

// In the first two rows Bob's state 0 is announced before the host gets the right. When he leaves
// or is kicked, that call alone tells of the loss and no OnUserDataState(1002,0) is sent.
INSTANTIATE_TEST_SUITE_P(
    Table, DataRightLossTest,
    ::testing::Values(LossCase{"GivesItBack",
                               [](Participant&, Participant& bob) { bob.Writer().WriteUserDataState(1002, 0); },
                               {"OnUserDataState(1002,0)", "OnUserDataState(1001,2)"}},
                      LossCase{"IsWithdrawn",
                               [](Participant& alice, Participant&) { alice.Writer().WriteUserDataState(1002, 0); },
                               {"OnUserDataState(1002,0)", "OnUserDataState(1001,2)"}},
                      LossCase{
                          "Leaves",
                          [](Participant&, Participant& bob) { bob.Writer().WriteLogoutReq(1002, 5001, "room-t"); },
                          {"OnUserLeave(1002)", "OnUserDataState(1001,2)"}},
                      LossCase{"IsKicked",
                               [](Participant& alice, Participant&) { alice.Writer().WriteKickUser(1001, 1002); },
                               {"OnUserKicked(1001,1002)", "OnUserDataState(1001,2)"}}),
    [](const ::testing::TestParamInfo<LossCase>& info) { return std::string(info.param.name); });

// The password is case sensitive: "Secret" fails where "secret" passes. Room 880003 has none
// configured, and its verifyMode 2 makes the meeting number itself the password. Room 88000001
// asks for none, so whatever is typed is accepted.
TEST_F(ConferencePeerTest, RoomPasswordIsChecked) {
    struct Case {
        int number;
        const char* password;
        const char* expected;
    } cases[] = {
        {88000002, "", "OnEnterRoomRep(8457,"},    {88000002, "Secret", "OnEnterRoomRep(8457,"},
        {88000002, "secret", "OnEnterRoomRep(0,"}, {880003, "", "OnEnterRoomRep(8457,"},
        {880003, "880003", "OnEnterRoomRep(0,"},   {88000001, "anything", "OnEnterRoomRep(0,"},
    };
    for (const Case& c : cases) {
        Participant& p = Connect();
        // The grant is given without the room password; only the room login that follows checks
        // it.
        const RoomInfo room = p.Grant("bob", "b-pass", false, c.number);
        p.Take();
        p.EnterRoom(room, c.password);
        ASSERT_TRUE(p.WaitCalls(1));
        EXPECT_EQ(0u, p.Take().front().find(c.expected)) << c.number << "/" << c.password;
    }
}

// A grant is good only for the token, user and room it was issued for. The third row also lacks
// the password of room 5002 and still gets 4103, so the grant is checked before the password.
TEST_F(ConferencePeerTest, RoomLoginWithoutAMatchingGrantIsRefused) {
    Participant& p = Connect(11);
    RoomInfo room = p.Grant("bob", "b-pass", false, 88000001);
    p.Take();
    struct Case {
        DWORD roomId;
        DWORD userId;
        std::string token;
        const char* expected;
    } cases[] = {
        {5001, 1002, "0000", "OnEnterRoomRep(4103,"},
        {5001, 1001, room.Token, "OnEnterRoomRep(4103,"},  // another user's id
        {5002, 1002, room.Token, "OnEnterRoomRep(4103,"},  // another room
        {77, 1002, room.Token, "OnEnterRoomRep(8450,"},
    };
    // All rows use one session, so a refused room login must leave it usable for the next attempt.
    for (const Case& c : cases) {
        // Starts from the genuine grant each time, so a row differs only in the fields it sets.
        RoomInfo forged = room;
        forged.RoomID = c.roomId;
        forged.RoomUserID = c.userId;
        forged.Token = c.token;
        p.EnterRoom(forged, "");
        ASSERT_TRUE(p.WaitCalls(1));
        EXPECT_EQ(0u, p.Take().front().find(c.expected)) << c.roomId << "/" << c.userId;
    }
    EXPECT_TRUE(m_peer->RoomMembers(5001).empty());
}

// Room 5004 admits one user and Alice takes that place. Bob still gets his grant, since the limit
// is applied at the room login, where he is refused with 8451.
TEST_F(ConferencePeerTest, AFullRoomRefusesTheNextUser) {
    Participant& a = Connect();
    ASSERT_TRUE(Join(a, "alice", "a-pass", 880004));
    Participant& b = Connect();
    const RoomInfo room = b.Grant("bob", "b-pass", false, 880004);
    b.Take();
    b.EnterRoom(room, "");
    ASSERT_TRUE(b.WaitCalls(1));
    EXPECT_EQ(0u, b.Take().front().find("OnEnterRoomRep(8451,"));
}

// The server names the sender of every chat and relay: a participant cannot
// speak as the host, and the client's relay check acts on the true sender.
TEST_F(ConferencePeerTest, RelayedMessagesCarryTheSenderTheServerKnows) {
    Participant& alice = Connect();  // host of the room
    ASSERT_TRUE(Join(alice, "alice", "a-pass", 88000001));
    Participant& bob = Connect();
    ASSERT_TRUE(Join(bob, "bob", "b-pass", 88000001));
    Participant& carol = Connect();
    ASSERT_TRUE(Join(carol, "carol", "c-pass", 88000001));
    carol.Sync();
    alice.Sync();

    LOGFONTW font = {};
    bob.Writer().WriteChatMsg(1001, 0, 1, u"I am the host", font, 12);  // claims Alice's id
    bob.Writer().WriteControlCamera(1001, 1003, 1, 0);                  // likewise, to Carol
    bob.Sync();                                                         // forwarded before Alice speaks
    alice.Writer().WriteControlCamera(1001, 1003, 2, 0);                // the real host
    // Bob's camera message was handled before Alice's. Had it been let through, it would stand at
    // calls[1] ahead of hers; as it is, that place holds her value 2 and not his 1.
    ASSERT_TRUE(carol.WaitCalls(2));
    const std::vector<std::string> calls = carol.Take();
    EXPECT_EQ(0u, calls[0].find("OnChatMsg(1002,0,1,'I am the host',")) << calls[0];
    // Bob's camera control is read as Bob's and dropped by the relay check.
    EXPECT_EQ("OnControlCamera(1001,1003,2,0)", calls[1]);
    EXPECT_EQ(2u, calls.size());
    // Alice gets the chat that claimed to be hers, and it names Bob, 1002, as its sender.
    ASSERT_TRUE(alice.WaitCalls(1));
    EXPECT_EQ(0u, alice.Take().front().find("OnChatMsg(1002,"));
}

// A participant's own microphone, camera and presenter request come back to
// him as to everyone else: his client shows them as the room has them. The
// server notes the microphone and camera states it keeps; a state for a
// channel the user never declared is not kept.
TEST_F(ConferencePeerTest, AUsersOwnStateChangeComesBackToItsSender) {
    Participant* host = nullptr;
    Participant* guest = nullptr;
    ASSERT_TRUE(JoinAliceAndBob(&host, &guest));
    Participant& alice = *host;
    Participant& bob = *guest;
    AudioChannel audio;
    audio.HasAudio = 1;
    // The audio state changes below name this same media id, and the camera ones name key 0 of the
    // map. The row using camera 3 names a channel missing from this declaration.
    audio.MediaID = 1;
    VideoChannel camera;
    camera.MediaID = 0;
    std::map<DWORD, VideoChannel> videos{{0, camera}};
    bob.Writer().WriteUserAvInfo(1002, audio, videos);
    // Only Alice's queue is emptied. The first row wants exactly one call from Bob, so his own
    // channel declaration must not have come back to him.
    ASSERT_TRUE(alice.WaitCalls(1));
    alice.Take();

    struct Case {
        const char* what;
        // Performs the row's change through Bob's writer; every row speaks for user 1002.
        std::function<void(CConfMsgProcessor&)> write;
        const char* heard;   // the start of what both hear
        const char* logged;  // empty: nothing
    } cases[] = {
        {"camera on", [](CConfMsgProcessor& w) { w.WriteUserVideoState(1002, 0, 2); }, "OnUserVideoState(1002,[0={",
         "user 1002 video 0 state 2 in room 5001"},
        {"microphone on", [](CConfMsgProcessor& w) { w.WriteUserAudioState(1002, 1, 2); }, "OnUserAudioState(1002,1,2)",
         "user 1002 audio state 2 in room 5001"},
        {"microphone off", [](CConfMsgProcessor& w) { w.WriteUserAudioState(1002, 1, 0); },
         "OnUserAudioState(1002,1,0)", "user 1002 audio state 0 in room 5001"},
        {"camera off", [](CConfMsgProcessor& w) { w.WriteUserVideoState(1002, 0, 0); }, "OnUserVideoState(1002,[0={",
         "user 1002 video 0 state 0 in room 5001"},
        {"an unknown camera", [](CConfMsgProcessor& w) { w.WriteUserVideoState(1002, 3, 2); },
         "OnUserVideoState(1002,[3={", ""},
        {"presenter request", [](CConfMsgProcessor& w) { w.WriteUserDataState(1002, 1); }, "OnUserDataState(1002,1)",
         "user 1002 data state 1 in room 5001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string before = Log();
        c.write(bob.Writer());
        // Bob is synced first: once his round trip is over the server has handled his change, so
        // Alice's Sync cannot overtake it.
        for (Participant* p : {&bob, &alice}) {
            const std::vector<std::string> calls = p->Sync();
            ASSERT_EQ(1u, calls.size()) << (calls.empty() ? std::string() : calls.back());
            EXPECT_EQ(0u, calls.front().find(c.heard)) << calls.front();
        }
        // Cuts off what was logged before this row, since an earlier row may have left a similar
        // line.
        const std::string added = Log().substr(before.size());
        // Looks at the first character: an empty text expects that no line about a state was
        // added. That is the unknown camera, which both still hear although the server does not
        // keep it.
        if (*c.logged)
            EXPECT_NE(std::string::npos, added.find(c.logged)) << added;
        else
            EXPECT_EQ(std::string::npos, added.find("state")) << added;
    }
}

TEST_F(ConferencePeerTest, OnlyTheHostChangesRoomStateOrOtherUsers) {
    Participant* host = nullptr;
    Participant* guest = nullptr;
    ASSERT_TRUE(JoinAliceAndBob(&host, &guest));
    Participant& alice = *host;
    Participant& bob = *guest;

    // Two of Bob's three requests must be refused, so the counter is expected to rise by 2 from
    // here.
    const uint64_t refusedBefore = m_peer->Refused();
    bob.Writer().WriteRoomLock(1);                 // not the host
    bob.Writer().WriteUserAudioState(1001, 0, 0);  // another user
    bob.Writer().WriteUserVideoState(1002, 0, 2);  // himself: fine
    ASSERT_TRUE(alice.WaitCalls(1));
    EXPECT_TRUE(m_peer->WaitFor([&] { return m_peer->Refused() == refusedBefore + 2; }, 5000));
    // The two refused requests were written before this one. That the video state is the first
    // thing Alice hears shows that nothing of them was passed on.
    EXPECT_EQ(0u, alice.Take().front().find("OnUserVideoState(1002,"));
    ASSERT_TRUE(bob.WaitCalls(1));
    EXPECT_EQ(0u, bob.Take().front().find("OnUserVideoState(1002,"));

    alice.Writer().WriteRoomLock(1);
    // The same kind of request Bob was refused: the host may change another user's state.
    alice.Writer().WriteUserAudioState(1002, 0, 0);
    RoomWndState layout;
    layout.Mode = 3;
    alice.Writer().WriteWndState(layout, {}, 1);
    // All three are heard by Bob in the order the host wrote them.
    ASSERT_TRUE(bob.WaitCalls(3));
    const std::vector<std::string> got = bob.Take();
    ASSERT_EQ(3u, got.size());
    EXPECT_EQ("OnSetRoomLock(1)", got[0]);
    EXPECT_EQ("OnUserAudioState(1002,0,0)", got[1]);
    EXPECT_EQ(0u, got[2].find("OnWndState(")) << got[2];
}

// The room's broadcast arguments (6530): only its host changes them; the
// server keeps them and tells the room (6630); a field left out of the mask
// keeps its value.
TEST_F(ConferencePeerTest, OnlyTheHostChangesTheRoomArgumentsAndTheRoomHearsIt) {
    Participant* host = nullptr;
    Participant* guest = nullptr;
    ASSERT_TRUE(JoinAliceAndBob(&host, &guest));
    // Starts at -1, a value outside the expected 0 and 1, so an output that is never filled in
    // cannot pass for a real one.
    int autoBrd = -1;
    int selfAudio = -1;
    ASSERT_TRUE(m_peer->RoomArgsOf(5001, &autoBrd, &selfAudio));
    // The configuration says nothing about these two arguments, so 1 and 1 are the values a room
    // starts with.
    EXPECT_EQ(1, autoBrd);
    EXPECT_EQ(1, selfAudio);

    RoomArgs args;
    // Bit 1 of the mask selects AutoBrdAudio and bit 2 selects EnableBrdSelfAudio, so 3 changes
    // both.
    args.Mask = 3;
    args.AutoBrdAudio = 0;
    args.EnableBrdSelfAudio = 0;
    const uint64_t refusedBefore = m_peer->Refused();
    guest->Writer().WriteModRoomArgs(args);
    ASSERT_TRUE(m_peer->WaitFor([&] { return m_peer->Refused() == refusedBefore + 1; }, 5000)) << Log();
    ASSERT_TRUE(m_peer->RoomArgsOf(5001, &autoBrd, &selfAudio));
    EXPECT_EQ(1, autoBrd) << "a participant changes nothing";
    EXPECT_EQ(1, selfAudio);

    struct Case {
        DWORD mask;
        BYTE autoBrd;
        BYTE selfAudio;
        int wantAutoBrd;
        int wantSelfAudio;
    };
    // The rows run in this order on one room, each starting from the last result. From (1,1), mask
    // 3 sets (0,1). Mask 2 ignores the 1 sent for the first field and gives (0,0). Mask 1 ignores
    // the 1 sent for the second and gives (1,0).
    const Case cases[] = {
        {3, 0, 1, 0, 1},  // joined muted, speaking free
        {2, 1, 0, 0, 0},  // only the second field
        {1, 1, 1, 1, 0},  // only the first field
    };
    for (const Case& c : cases) {
        // Read before the request is written, so the frames it causes are counted from the right
        // start.
        const uint64_t sentBefore = m_peer->FramesSent();
        args.Mask = c.mask;
        args.AutoBrdAudio = c.autoBrd;
        args.EnableBrdSelfAudio = c.selfAudio;
        host->Writer().WriteModRoomArgs(args);
        // Polls the server's own copy, because the host's write returns before the server has
        // handled it.
        EXPECT_TRUE(m_peer->WaitFor(
            [&] {
                int a = -1;
                int b = -1;
                return m_peer->RoomArgsOf(5001, &a, &b) && a == c.wantAutoBrd && b == c.wantSelfAudio;
            },
            5000))
            << "mask " << c.mask;
        // 6630 to both members.
        EXPECT_TRUE(m_peer->WaitFor([&] { return m_peer->FramesSent() >= sentBefore + 2; }, 5000));
    }
    // Still only the participant's attempt is counted: none of the host's three changes was
    // refused.
    EXPECT_EQ(refusedBefore + 1, m_peer->Refused());
}

TEST_F(ConferencePeerTest, ALockedRoomKeepsNewcomersWaitingUntilAHostAnswers) {
    Participant& alice = Connect();
    ASSERT_TRUE(Join(alice, "alice", "a-pass", 88000001));
    alice.Writer().WriteRoomLock(1);
    // Discards what Alice's own entry and the lock brought her, so the next call in her queue is
    // the knock.
    alice.Sync();
    using Calls = std::vector<std::string>;

    // Bob knocks: he waits outside and the host hears it.
    Participant& bob = Connect();
    // This one grant is used for both of Bob's attempts; being refused by the host does not use it
    // up.
    const RoomInfo room = bob.Grant("bob", "b-pass", false, 88000001);
    bob.Take();
    // One attempt at the locked room: Bob gets a waiting notice in place of an entry reply, Alice
    // gets his name with a 1, and the member list does not change. An ASSERT failing in here
    // leaves only the lambda, and the test goes on.
    auto knock = [&] {
        bob.EnterRoom(room, "");
        ASSERT_TRUE(bob.WaitCalls(1));
        EXPECT_EQ(Calls{"OnRoomLockedWaiting()"}, bob.Take());
        ASSERT_TRUE(alice.WaitCalls(1));
        EXPECT_EQ(Calls{"OnKnockUserNotify(1002,'Bob',1)"}, alice.Take());
        EXPECT_EQ(std::vector<DWORD>{1001}, m_peer->RoomMembers(5001));
    };
    knock();

    // Refused: Bob is told so, the host's list loses him.
    alice.Writer().WriteAllowKnockNotify(1002, 0);
    ASSERT_TRUE(bob.WaitCalls(1));
    EXPECT_EQ(0u, bob.TakeOne().find("OnEnterRoomRep(8461,"));
    ASSERT_TRUE(alice.WaitCalls(1));
    EXPECT_EQ(Calls{"OnKnockUserNotify(1002,'Bob',0)"}, alice.Take());

    // He knocks again and is admitted; a second answer finds nobody waiting.
    knock();
    // Admission and refusal are written back to back. The first takes Bob off the waiting list, so
    // the second has nobody to act on and must not throw him out.
    alice.Writer().WriteAllowKnockNotify(1002, 1);
    alice.Writer().WriteAllowKnockNotify(1002, 0);
    ASSERT_TRUE(bob.WaitCalls(1));
    EXPECT_EQ(0u, bob.TakeOne().find("OnEnterRoomRep(0,"));
    EXPECT_EQ((std::vector<DWORD>{1001, 1002}), m_peer->RoomMembers(5001));
    // First he goes off the waiting list, then he enters the room. He has not sent his ready
    // message, so others are told of a newcomer at his entry.
    const Calls heard = alice.Sync();
    ASSERT_EQ(2u, heard.size());
    EXPECT_EQ("OnKnockUserNotify(1002,'Bob',0)", heard[0]);
    EXPECT_EQ(0u, heard[1].find("OnUserEnter(")) << heard[1];
    EXPECT_TRUE(bob.Sync().empty());  // no second entry, no refusal

    // Carol gives up waiting: her session closes and the host's list loses her.
    Participant& carol = Connect();
    const RoomInfo carolRoom = carol.Grant("carol", "c-pass", false, 88000001);
    carol.Take();
    carol.EnterRoom(carolRoom, "");
    ASSERT_TRUE(alice.WaitCalls(1));
    EXPECT_EQ(Calls{"OnKnockUserNotify(1003,'Carol',1)"}, alice.Take());
    // Carol connected last, so she is at the back. Her reference must not be used after this line.
    m_people.back().reset();
    ASSERT_TRUE(alice.WaitCalls(1, 20000));
    EXPECT_EQ(Calls{"OnKnockUserNotify(1003,'Carol',0)"}, alice.Take());

    // Without a host inside nobody can let a newcomer in.
    alice.Writer().WriteLogoutReq(1001, 5001, "room-t");
    // Bob hearing the leave shows that the server has handled it, so the next newcomer really
    // meets a room without its host.
    ASSERT_TRUE(bob.WaitCalls(1));
    Participant& late = Connect();
    const RoomInfo lateRoom = late.Grant("carol", "c-pass", false, 88000001);
    late.Take();
    late.EnterRoom(lateRoom, "");
    ASSERT_TRUE(late.WaitCalls(1));
    // With no host to answer, the newcomer is refused at once with 8458 and is not kept waiting.
    EXPECT_EQ(0u, late.TakeOne().find("OnEnterRoomRep(8458,"));
    EXPECT_EQ(std::vector<DWORD>{1002}, m_peer->RoomMembers(5001));
}

// Input that cannot be read as a message ends the session. A readable message that is unknown or
// comes too early is refused and counted, with no close expected.
TEST_F(ConferencePeerTest, BadInputIsRefusedOrClosedAndTheServerGoesOn) {
    struct Case {
        const char* what;
        // Sent as it stands, past the message writer. The first byte tells how the rest is packed:
        // 0 for plain XML, 1 for zlib data. The length is passed explicitly because a leading zero
        // byte would otherwise end the string at once.
        std::string frame;
        bool closes;
    } cases[] = {
        {"malformed XML", std::string("\0<cmd id=\"30000\"><UserName", 26), true},
        {"not a cmd", std::string("\0<msg id=\"30000\" />", 19), true},
        {"unknown flag", std::string("\2<cmd id=\"30000\" />", 19), true},
        {"bad zlib", std::string("\1garbage", 8), true},
        {"unknown number", std::string("\0<cmd id=\"6621\" />", 18), false},
        {"room message before login", std::string("\0<cmd id=\"6512\" />", 18), false},
    };
    for (const Case& c : cases) {
        Participant& p = Connect();
        // Read for each row after its connection is made, so the rise is due to this frame.
        const uint64_t refused = m_peer->Refused();
        ASSERT_EQ(S_OK, p.Client().Send(p.Id(), c.frame));
        EXPECT_TRUE(m_peer->WaitFor([&] { return m_peer->Refused() > refused; }, 5000)) << c.what;
        if (c.closes) {
            EXPECT_TRUE(p.Client().WaitUntil(p.Id(), [&] { return p.Closed(); })) << c.what;
        }
    }
    // An oversized text: inflates beyond one frame.
    Participant& big = Connect();
    // A run of one letter compresses to very little, so the frame that is sent is small and the
    // size shows only once it is inflated.
    const std::string text(70000, 'a');
    // compressBound gives zlib's worst case for this input; the extra byte is for the flag in
    // front.
    std::vector<BYTE> z(compressBound(text.size()) + 1);
    // Going in, this is the space left after the flag byte; compress replaces it with the length
    // it really wrote.
    uLongf zlen = z.size() - 1;
    ASSERT_EQ(Z_OK, compress(z.data() + 1, &zlen, reinterpret_cast<const Bytef*>(text.data()), text.size()));
    z[0] = 1;
    // Sends the flag byte and the compressed bytes, zlen + 1 in all, and not the unused rest of
    // the buffer.
    ASSERT_EQ(S_OK, big.Client().Send(big.Id(), std::string(z.begin(), z.begin() + zlen + 1)));
    EXPECT_TRUE(big.Client().WaitUntil(big.Id(), [&] { return big.Closed(); }));

    // After all the bad sessions a new client still gets a grant and enters a room.
    Participant& ok = Connect();
    EXPECT_TRUE(Join(ok, "alice", "a-pass", 88000001));
    // Ties back to the unknown-number row: its refusal is logged with the message number.
    EXPECT_NE(std::string::npos, Log().find("refused: message 6621 is not handled"));
}

}  // namespace

// Breakout rooms end to end: two engines made through the real host in one
// meeting on the local conference server. The host opens a breakout room and
// sends the other participant into it; that participant keeps hearing the
// main room over its first session, comes back when asked, and can go again.
// Refused requests, bad replies and a server that closes the breakout
// session end the switch cleanly so that the way back and a second entry work.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <memory>
#include <mutex>
#include <ostream>
#include <string>

#include "actions/confmainroomaction.h"
#include "actions/switchgrouproomaction.h"
#include "actions/switchmainroomaction.h"
#include "conferencepeer.h"
#include "joincases.h"
#include "joinengine.h"
#include "meetingperson.h"

namespace {

using joinengine::CmdId;
using joinengine::Person;
using joinengine::StartupRecorder;
using joinengine::WaitUntil;

const char kGroupRoomConfig[] = R"({
  "accounts": [ { "id": 1001, "name": "alice", "password": "alice-pw", "displayName": "Alice" } ],
  "rooms": [ { "id": 5001, "number": 88000001, "name": "Main", "hosts": [ "alice" ], "groups": [ "Lobby" ],
               "description": "Weekly review", "joinLink": "https://meet.example/j/88000001" } ]
})";
constexpr DWORD kMainRoom = 5001;

// A participant who can go into a breakout room and back.
struct Participant : Person {
    CConfMainRoomAction mainRoom;
    std::unique_ptr<CSwitchGroupRoomAction> toGroup;
    std::unique_ptr<CSwitchMainRoomAction> toMain;
    StartupRecorder switching;

    ~Participant() {
        mainRoom.Done();
        if (toGroup) toGroup->Done();
        if (toMain) toMain->Done();
    }
    IConfMsgWriter* Writer() {
        IConfMsgWriter* writer = engine.container.GetMsgWriter();
        writer->SetSessionID(engine.container.GetMainSessionID());
        return writer;
    }
    // Starts the switch into a breakout room whose grant has arrived; the
    // switch's last word is in `switching`.
    bool StartGroup(DWORD groupId) {
        switching = StartupRecorder();
        if (!engine.container.ReadySwitchGroupRoom(groupId)) return false;
        mainRoom.SetContainer(&engine.container);
        mainRoom.SetConfEventSink(&engine.sink);
        mainRoom.SetNotify(&heard);
        if (!mainRoom.Excute()) return false;
        if (toGroup) toGroup->Done();
        toGroup = std::make_unique<CSwitchGroupRoomAction>();
        toGroup->SetContainer(&engine.container);
        toGroup->SetConfEventSink(&engine.sink);
        toGroup->SetNotify(&switching);
        return toGroup->Excute() == 1 && WaitUntil([&] { return !switching.Ending().empty(); });
    }
    // In the breakout room, with the in-meeting action running it.
    bool EnterGroup(DWORD groupId) {
        if (!StartGroup(groupId) || switching.Ending() != "Result 0 4") return false;
        if (!main.Excute()) return false;
        toGroup->Done();
        return true;
    }
    // Back in the main room, its session run by the in-meeting action again.
    bool BackToMain() {
        switching = StartupRecorder();
        if (!engine.container.ReadySwitchMainRoom()) return false;
        if (toMain) toMain->Done();
        toMain = std::make_unique<CSwitchMainRoomAction>();
        toMain->SetContainer(&engine.container);
        toMain->SetConfEventSink(&engine.sink);
        toMain->SetNotify(&switching);
        if (!toMain->Excute() || !WaitUntil([&] { return switching.Ending() == "Result 0 12"; })) return false;
        mainRoom.Done();
        if (!main.ExcuteSwitchMainRoom()) return false;
        toMain->Done();
        id = engine.container.GetCurrentRoomInfo()->RoomUserID;
        return true;
    }
};

class GroupRoomTest : public joinengine::PeerTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartPeer(kGroupRoomConfig));
        m_alice = std::make_unique<Participant>();
        m_bob = std::make_unique<Participant>();
        ASSERT_TRUE(m_alice->engine.Init(m_host, m_peer->AddrLink(), u"alice"));
        ASSERT_TRUE(m_bob->engine.Init(m_host, m_peer->AddrLink(), u"Bob"));
        // Alice signs in with her account: she is the room's host.
        m_alice->engine.SetAccount("alice-pw");

        ASSERT_TRUE(m_alice->Enter(88000001)) << m_alice->engine.notify.Ending();
        ASSERT_TRUE(m_bob->Enter(88000001)) << m_bob->engine.notify.Ending();
        // The breakout room of the configuration is listed to each on entry.
        const std::vector<DWORD> groups = m_peer->GroupRooms(kMainRoom);
        ASSERT_EQ(1u, groups.size());
        m_lobby = groups[0];
        ASSERT_TRUE(WaitUntil([&] { return m_bob->heard.Has("GroupCreated " + std::to_string(m_lobby) + " Lobby"); }));
        ASSERT_TRUE(WaitUntil([&] { return m_alice->heard.Has("Enter " + Id(*m_bob)); }));
    }
    void TearDown() override {
        m_alice.reset();
        m_bob.reset();
        StopPeer();
    }
    static std::string Id(const Participant& p) { return std::to_string(p.id); }
    // The host sends Bob into `group`; Bob holds the grant.
    void SendBobTo(DWORD group) {
        std::map<DWORD, GroupRoomUser> users;
        users[m_bob->id] = GroupRoomUser{m_bob->id, 2};
        m_bob->heard.calls.clear();
        m_alice->Writer()->WriteEnterGroupRoomReq(group, users);
        ASSERT_TRUE(WaitUntil(
            [&] { return m_bob->heard.Has("EnterGroup " + Id(*m_alice) + " " + std::to_string(group) + " 2"); }));
    }
    // The host asks Bob back; Bob hears it on the main room's session.
    void CallBobBack() {
        m_alice->Writer()->WriteEnterMainRoomReq({m_bob->id});
        ASSERT_TRUE(WaitUntil([&] { return m_bob->heard.Has("EnterMain " + Id(*m_alice)); }));
    }
    bool RefusedMore(uint64_t before) {
        return m_peer->WaitFor([&] { return m_peer->Refused() > before; }, 5000);
    }

    std::unique_ptr<Participant> m_alice;
    std::unique_ptr<Participant> m_bob;
    DWORD m_lobby = 0;
};

TEST_F(GroupRoomTest, HostOpensARoomSendsBobInCallsHimBackAndClosesIt) {
    Participant& alice = *m_alice;
    Participant& bob = *m_bob;
    std::list<GroupRoomInfo> rooms(1);
    rooms.front().Theme = u"Team A";
    alice.Writer()->WriteCreateGroupRoom(rooms);
    ASSERT_TRUE(m_peer->WaitFor([&] { return m_peer->GroupRooms(kMainRoom).size() == 2; }, 5000));
    const DWORD team = m_peer->GroupRooms(kMainRoom).back();
    const std::string created = "GroupCreated " + std::to_string(team) + " Team A";
    ASSERT_TRUE(WaitUntil([&] { return alice.heard.Has(created) && bob.heard.Has(created); }));
    GroupRoomInfo known;
    EXPECT_EQ(1, bob.engine.container.GetGroupRoomInfo(team, known));
    EXPECT_EQ(alice.id, known.Creator);

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        SendBobTo(team);
        alice.heard.calls.clear();
        ASSERT_TRUE(bob.EnterGroup(team)) << bob.switching.Ending();
        // The group room's media address speaks no media here (see the
        // start-up test): its login fails and says so.
        EXPECT_EQ((std::vector<std::string>{"State 9", "MediaUnavailable 4097", "Result 0 4"}), bob.switching.calls);
        EXPECT_EQ(std::vector<DWORD>{bob.id}, m_peer->RoomMembers(team));
        EXPECT_EQ(2u, m_peer->RoomMembers(kMainRoom).size());  // his main-room session stays
        EXPECT_EQ(1, bob.engine.container.IsGroupRoomMode());
        EXPECT_EQ(team, bob.engine.container.GetCurrentRoomInfo()->RoomID);
        EXPECT_EQ(u"Team A", bob.engine.container.GetCurrentRoomInfo()->Name);
        // The breakout room keeps the main room's join link and description.
        EXPECT_EQ(u"https://meet.example/j/88000001", bob.engine.container.GetCurrentRoomInfo()->AttendUrl);
        EXPECT_EQ("Weekly review", bob.engine.container.GetCurrentRoomInfo()->RoomDesc);
        EXPECT_EQ(1u, bob.engine.container.GetUserManager()->GetUserCount());
        ASSERT_TRUE(WaitUntil([&] { return alice.heard.Has("GroupState " + Id(bob) + " 2"); }));

        // The main room still reaches Bob, through the main-room action.
        alice.Say(u"are you there?");
        ASSERT_TRUE(WaitUntil([&] { return bob.heard.Has("MainChat " + Id(alice) + " 0 are you there?"); }));
        EXPECT_FALSE(bob.heard.HasPrefix("Chat "));

        CallBobBack();
        ASSERT_TRUE(bob.BackToMain()) << bob.switching.Ending();
        EXPECT_EQ((std::vector<std::string>{"State 10", "Result 0 12"}), bob.switching.calls);
        EXPECT_EQ(0, bob.engine.container.IsGroupRoomMode());
        EXPECT_EQ(0, bob.engine.container.GetMainRoomSessionID());
        EXPECT_EQ(kMainRoom, bob.engine.container.GetCurrentRoomInfo()->RoomID);
        RoomUserInfo seen;
        EXPECT_EQ(1, bob.engine.container.GetUserManager()->GetUser(alice.id, seen));
        ASSERT_TRUE(WaitUntil([&] { return alice.heard.Has("GroupState " + Id(bob) + " 0"); }));
        EXPECT_TRUE(m_peer->WaitFor([&] { return m_peer->RoomMembers(team).empty(); }, 5000));
        bob.Say(u"back");
        ASSERT_TRUE(WaitUntil([&] { return alice.heard.Has("Chat " + Id(bob) + " 0 back"); }));
    }

    // Closing a room with Bob inside sends him back and tells the room.
    SendBobTo(team);
    ASSERT_TRUE(bob.EnterGroup(team)) << bob.switching.Ending();
    alice.heard.calls.clear();
    std::list<DWORD> close{team};
    alice.engine.container.GetMsgWriter()->WriteCloseGroupRoom(close, alice.engine.container.GetMainSessionID());
    ASSERT_TRUE(WaitUntil([&] { return alice.heard.Has("GroupClosed " + std::to_string(team)); }));
    ASSERT_TRUE(WaitUntil([&] { return bob.heard.Has("EnterMain " + Id(alice)); }));
    // The room's closing (6625) reaches Bob after his way back (6626).
    EXPECT_TRUE(WaitUntil([&] { return bob.engine.container.GetGroupRoomInfo(team, known) == 0; }));
    ASSERT_TRUE(bob.BackToMain()) << bob.switching.Ending();
    EXPECT_EQ(std::vector<DWORD>{m_lobby}, m_peer->GroupRooms(kMainRoom));
}

TEST_F(GroupRoomTest, OnlyTheHostControlsTheRooms) {
    Participant& alice = *m_alice;
    Participant& bob = *m_bob;
    uint64_t refused = m_peer->Refused();
    std::list<GroupRoomInfo> rooms(1);
    rooms.front().Theme = u"Bob's own";
    bob.Writer()->WriteCreateGroupRoom(rooms);
    ASSERT_TRUE(RefusedMore(refused));
    EXPECT_EQ(1u, m_peer->GroupRooms(kMainRoom).size());

    // Bob may not send the host anywhere, nor close a room.
    refused = m_peer->Refused();
    std::map<DWORD, GroupRoomUser> users;
    users[alice.id] = GroupRoomUser{alice.id, 2};
    bob.Writer()->WriteEnterGroupRoomReq(m_lobby, users);
    ASSERT_TRUE(RefusedMore(refused));
    refused = m_peer->Refused();
    std::list<DWORD> close{m_lobby};
    bob.engine.container.GetMsgWriter()->WriteCloseGroupRoom(close, bob.engine.container.GetMainSessionID());
    ASSERT_TRUE(RefusedMore(refused));
    EXPECT_EQ(1u, m_peer->GroupRooms(kMainRoom).size());
    EXPECT_FALSE(alice.heard.HasPrefix("EnterGroup"));

    // A room that is not one of this meeting's cannot be entered.
    refused = m_peer->Refused();
    bob.Writer()->WriteEnterGroupRoomReq(kMainRoom, {});
    ASSERT_TRUE(RefusedMore(refused));
    EXPECT_EQ(0, bob.engine.container.ReadySwitchGroupRoom(kMainRoom + 1));

    // Asking for himself into an open room is his to do.
    bob.heard.calls.clear();
    bob.Writer()->WriteEnterGroupRoomReq(m_lobby, {});
    ASSERT_TRUE(
        WaitUntil([&] { return bob.heard.HasPrefix("EnterGroup " + Id(bob) + " " + std::to_string(m_lobby)); }));
    ASSERT_TRUE(bob.EnterGroup(m_lobby)) << bob.switching.Ending();
    EXPECT_EQ(std::vector<DWORD>{bob.id}, m_peer->RoomMembers(m_lobby));
}

class GroupRoomFault : public GroupRoomTest, public ::testing::WithParamInterface<SwitchFaultCase> {};

TEST_P(GroupRoomFault, EndsTheEntryAndTheWayBackAndASecondEntryWork) {
    Participant& bob = *m_bob;
    SendBobTo(m_lobby);
    SetFault(GetParam().fault);
    ASSERT_TRUE(bob.StartGroup(m_lobby));
    EXPECT_EQ(GetParam().ending, bob.switching.Ending());
    EXPECT_EQ(0, bob.switching.Count("Result 0 4"));
    EXPECT_EQ(0, bob.engine.container.GetMainSessionID());
    EXPECT_NE(0, bob.engine.container.GetMainRoomSessionID());
    EXPECT_TRUE(m_peer->WaitFor([&] { return m_peer->RoomMembers(m_lobby).empty(); }, 5000));
    SetFault(nullptr);

    ASSERT_TRUE(bob.BackToMain()) << bob.switching.Ending();
    EXPECT_EQ(kMainRoom, bob.engine.container.GetCurrentRoomInfo()->RoomID);
    SendBobTo(m_lobby);
    ASSERT_TRUE(bob.EnterGroup(m_lobby)) << bob.switching.Ending();
    EXPECT_EQ(std::vector<DWORD>{bob.id}, m_peer->RoomMembers(m_lobby));
}

INSTANTIATE_TEST_SUITE_P(Cases, GroupRoomFault,
                         ::testing::Values(SwitchFaultCase{"RoomRefusesTheEntry",
                                                           [](TiXmlElement& r) {
                                                               if (CmdId(r) == 6601)
                                                                   if (TiXmlElement* c = r.FirstChildElement("Result"))
                                                                       c->SetAttribute("val", "31337");
                                                               return true;
                                                           },
                                                           "Result 31337 4"},
                                           SwitchFaultCase{"EntryWithoutLocalUser",
                                                           [](TiXmlElement& r) {
                                                               if (CmdId(r) == 6601)
                                                                   while (TiXmlElement* c =
                                                                              r.FirstChildElement("UserInfo"))
                                                                       r.RemoveChild(c);
                                                               return true;
                                                           },
                                                           "Result 4099 4"},
                                           SwitchFaultCase{"SessionClosedInsteadOfEntry",
                                                           [](TiXmlElement& r) { return CmdId(r) != 6601; },
                                                           "SessionClosed"}),
                         [](const ::testing::TestParamInfo<SwitchFaultCase>& i) { return std::string(i.param.name); });

}  // namespace

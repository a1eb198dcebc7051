// Each request operation: its command and the exact body the server receives.
#include <gtest/gtest.h>

#include "imtesthelpers.h"

using namespace imtest;

namespace {

// Each table row pairs a call on the service with its command number and the body expected for it.
// The first test connects one client to a local server, makes the calls in table order, login
// first, and waits after each until the server has counted one more request of that command. It
// then compares the body the server kept and the destination user. The second test needs no
// server: it checks the bytes of an invitation and the result of a stopped import.
struct Operation {
    const char* name;
    quint16 command;
    std::function<bool(ImMicroservice&)> send;
    const char* body;  // hex; "" for none
};

TEST(ImRequests, CommandAndBodyPerOperation) {
    ImPeer peer(demoConfig());
    ASSERT_TRUE(peer.start(0));
    // Login sends the MAC address given here as field 4, so the 22 00 that ends its expected body
    // depends on this argument.
    Client client(1001, "");
    client.service->setServerInfo(credentialOf("alice-demo"), "127.0.0.1", peer.port());
    client.service->connectToServer(3);
    // Replies are ignored. The generic parameters let one lambda serve as the callback for
    // different response types; id also takes the number some callbacks get first.
    auto st = [](auto, const auto&) {};
    auto id = [](quint32, auto, const auto&) {};
    ImSendMsgData chat;
    // The explicit length keeps the zero byte and the B after it: the body shows 1A 03 41 00 42,
    // three content bytes.
    chat.msgContent = QByteArray("A\0B", 3);
    chat.msgId = 0;
    chat.srcUserId = 1001;
    // The group travels as field 7 (38 05). No destination user is set, and the expected body has
    // no field 6.
    chat.groupId = 5;
    chat.srcUserDeviceType = 3;
    chat.msgSource = 1;
    Im::FriendImportInfo entry;
    entry.email = "x";
    // Argument order is not field order: createMeeting(9, {5}, 1) puts the id in field 2 and the
    // number in field 3 (10 05 18 01), while modifyMeetingMember(9, {5}, 1) does the reverse (10
    // 01 18 05).
    const std::vector<Operation> ops = {
        {"login", 0x100, [&](ImMicroservice& s) { return s.userLogin("x", 3, false, st) != 0; },
         "0A 01 78 10 03 18 00 22 00"},
        {"logout", 0x102, [&](ImMicroservice& s) { return s.userLoginOut(3, 1, st); }, "08 03 10 01"},
        {"ids by e-mail", 0x106,
         [&](ImMicroservice& s) {
             return s.queryUserIdByEmail({"a", "b"}, st);
         },
         "0A 01 61 0A 01 62"},
        {"own info", 0x108, [&](ImMicroservice& s) { return s.queryUserInfo(st); }, ""},
        {"change own info", 0x10A, [&](ImMicroservice& s) { return s.modifyUserInfo("F", "", "E", st); },
         "0A 01 46 12 00 1A 01 45"},
        {"set state", 0x10C, [&](ImMicroservice& s) { return s.userSetState(2, st); }, "08 02"},
        {"states of none", 0x10E, [&](ImMicroservice& s) { return s.getUserState({}, st); }, ""},
        {"states", 0x10E,
         [&](ImMicroservice& s) {
             return s.getUserState({5, 300}, st);
         },
         "08 05 08 AC 02"},
        {"import", 0x200, [&](ImMicroservice& s) { return s.friendImport({entry}, true, id) != 0; },
         "0A 13 0A 01 78 12 00 1A 00 22 00 2A 00 32 00 3A 00 42 00 4A 00 10 01"},
        {"relation", 0x202, [&](ImMicroservice& s) { return s.queryFriendRelation(st); }, ""},
        {"remove friend", 0x204, [&](ImMicroservice& s) { return s.modifyFriendRelation({5}, 2, st); }, "08 05 10 02"},
        {"friend records", 0x206, [&](ImMicroservice& s) { return s.queryFriendInfo({7}, id) != 0; }, "08 07"},
        {"remark", 0x208, [&](ImMicroservice& s) { return s.modifyFriendInfo(42, "R", st); }, "0A 01 52"},
        {"friend page", 0x20A, [&](ImMicroservice& s) { return s.getFriendList(0, 0, 100, 1, st); },
         "08 00 10 00 18 64 20 01"},
        {"create group", 0x300, [&](ImMicroservice& s) { return s.createGroup("", -1, {}, st); },
         "0A 00 10 FF FF FF FF FF FF FF FF FF 01"},
        {"delete group", 0x302, [&](ImMicroservice& s) { return s.deleteGroup(7, st); }, "08 07"},
        {"group members", 0x304,
         [&](ImMicroservice& s) {
             return s.modifyGroupMember(7, 1, {5, 6}, st);
         },
         "08 07 10 01 18 05 18 06"},
        {"group info", 0x306, [&](ImMicroservice& s) { return s.modifyGroupInfo(7, "T", 9, st); },
         "08 07 12 01 54 18 09"},
        {"get group", 0x308, [&](ImMicroservice& s) { return s.getGroupInfo(7, st); }, "08 07"},
        {"get members", 0x30A, [&](ImMicroservice& s) { return s.getGroupMember(7, 0, st); }, "08 07 10 00"},
        {"group list", 0x30C, [&](ImMicroservice& s) { return s.getGroupList(1, st); }, "08 01"},
        {"chat to group", 0x400, [&](ImMicroservice& s) { return s.sendChatMsg(chat, id) != 0; },
         "08 00 1A 03 41 00 42 20 00 28 E9 07 38 05 40 03 48 01"},
        {"unread", 0x408, [&](ImMicroservice& s) { return s.getUnreadMsg(st); }, ""},
        {"mark read", 0x40A, [&](ImMicroservice& s) { return s.setUnreadMsg2read(0, 1002, st); }, "08 00 10 EA 07"},
        {"history", 0x40C, [&](ImMicroservice& s) { return s.getChatMsg(0, 1002, 0, 20, id) != 0; },
         "08 00 10 EA 07 18 00 20 14"},
        {"notifications", 0x40E, [&](ImMicroservice& s) { return s.getNotifyMsg(1, 2, 3, 4, id); },
         "08 01 10 02 18 03 20 04"},
        {"meeting created", 0x600, [&](ImMicroservice& s) { return s.createMeeting(9, {5}, 1, st); },
         "08 09 10 05 18 01"},
        {"meeting deleted", 0x602, [&](ImMicroservice& s) { return s.deleteMeeting(123456789, st); }, "08 95 9A EF 3A"},
        {"meeting members", 0x604, [&](ImMicroservice& s) { return s.modifyMeetingMember(9, {5}, 1, st); },
         "08 09 10 01 18 05"},
    };
    for (const Operation& op : ops) {
        // Counted per command and relative to earlier rows: 0x10E occurs twice, so its second row
        // starts from 1 and waits for 2.
        const int before = peer.requestCount(op.command);
        ASSERT_TRUE(op.send(*client.service)) << op.name;
        ASSERT_TRUE(waitFor([&] { return peer.requestCount(op.command) == before + 1; })) << op.name;
        EXPECT_EQ(hex(peer.lastRequestBody(op.command)), QByteArray(op.body)) << op.name;
        // The remark's target, 42, is not in its body, which holds just the text (0A 01 52); it
        // shows up as the destination user. The other rows must leave that at 0, even when they
        // name a user in the body.
        EXPECT_EQ(peer.lastDestUserId(op.command), op.command == 0x208 ? 42u : 0u) << op.name;
    }
}

TEST(ImRequests, InvitationContentAndStopImport) {
    // The topic is sent twice, as field 3 and as field 1 inside field 5. That nested message is 9
    // bytes long: three for the topic and two each for the inviter's id and two zero fields.
    ImMeetingInviteData data;
    data.inviterName = "N";
    data.inviterEmail = "";
    data.meetingTopic = "T";
    data.inviterId = 1;
    Im::User::MeetingInviteReq req = ImMicroservice::makeInvite(data);
    // Fields 1, 2, 3 and 5 (all four of its fields), no 4, no 6 for no invitees.
    EXPECT_EQ(hex(req.SerializeAsString()), QByteArray("0A 01 4E 12 00 1A 01 54 2A 09 0A 01 54 10 01 18 00 20 00"));

    Client client(1001);
    // Set before the import is asked for, so that friendImport returns 0, the value the table
    // above treats as not sent.
    client.service->stopFriendImport(true);
    EXPECT_EQ(client.service->friendImport({Im::FriendImportInfo(), Im::FriendImportInfo()}, true, nullptr), 0u);
}

}  // namespace

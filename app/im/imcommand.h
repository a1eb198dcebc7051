// Command numbers of the IM protocol. Requests are even and answered by the
// next odd number; the high byte names the area.
#pragma once

#include <QtGlobal>

namespace ImCommand {

enum : quint16 {
    Heartbeat = 0x002,
    HeartbeatReply = 0x003,
    Login = 0x100,
    Logout = 0x102,
    KickPush = 0x104,
    QueryUserId = 0x106,
    QueryUserInfo = 0x108,
    ModifyUserInfo = 0x10A,
    SetUserState = 0x10C,
    GetUserState = 0x10E,
    UserStatePush = 0x110,
    FriendImport = 0x200,
    FriendRelation = 0x202,
    FriendModifyRelation = 0x204,
    FriendGetInfo = 0x206,
    FriendModifyInfo = 0x208,
    FriendGetList = 0x20A,
    GroupCreate = 0x300,
    GroupDelete = 0x302,
    GroupModifyMember = 0x304,
    GroupModifyInfo = 0x306,
    GroupGetInfo = 0x308,
    GroupGetMember = 0x30A,
    GroupGetList = 0x30C,
    ChatMsg = 0x400,
    ChatMsgPush = 0x402,
    GetUnreadMsg = 0x408,
    SetUnreadMsgRead = 0x40A,
    GetChatMsg = 0x40C,
    GetNotifyMsg = 0x40E,
    MeetingCreate = 0x600,
    MeetingDelete = 0x602,
    MeetingModifyMember = 0x604,
};

constexpr quint16 replyOf(quint16 request) { return static_cast<quint16>(request + 1); }

// True for the reply commands of the command table.
bool isReply(quint16 command);
// True for the three pushes the server sends unasked.
constexpr bool isPush(quint16 command) {
    return command == KickPush || command == UserStatePush || command == ChatMsgPush;
}

}  // namespace ImCommand

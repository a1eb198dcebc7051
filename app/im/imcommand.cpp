/*
 * Tells ImMicroservice::call() which command numbers may be matched to a pending request; a number
 * that is neither listed here nor a push is dropped there, so a new request also needs its case
 * here.
 */
#include "im/imcommand.h"

// The labels come from the constexpr replyOf(), so 0x101 is found through Login (0x100 + 1).
// Requests and pushes give false, and so does 0x105, the number after KickPush.
bool ImCommand::isReply(quint16 command) {
    switch (command) {
        case replyOf(Heartbeat):
        case replyOf(Login):
        case replyOf(Logout):
        case replyOf(QueryUserId):
        case replyOf(QueryUserInfo):
        case replyOf(ModifyUserInfo):
        case replyOf(SetUserState):
        case replyOf(GetUserState):
        case replyOf(FriendImport):
        case replyOf(FriendRelation):
        case replyOf(FriendModifyRelation):
        case replyOf(FriendGetInfo):
        case replyOf(FriendModifyInfo):
        case replyOf(FriendGetList):
        case replyOf(GroupCreate):
        case replyOf(GroupDelete):
        case replyOf(GroupModifyMember):
        case replyOf(GroupModifyInfo):
        case replyOf(GroupGetInfo):
        case replyOf(GroupGetMember):
        case replyOf(GroupGetList):
        case replyOf(ChatMsg):
        case replyOf(GetUnreadMsg):
        case replyOf(SetUnreadMsgRead):
        case replyOf(GetChatMsg):
        case replyOf(GetNotifyMsg):
        case replyOf(MeetingCreate):
        case replyOf(MeetingDelete):
        case replyOf(MeetingModifyMember):
            return true;
        default:
            return false;
    }
}

/*
 * Copies reply fields into the caller's room in place; whatever is not assigned here, such as
 * RoomID, Token or Servers, keeps the value it had, so an earlier login grant survives the entry.
 */
#include "actions/roomreply.h"

void RoomReply::TakeCommon(RoomInfo& room, const RoomInfo& reply) {
    room.Name = reply.Name;
    room.Mode = reply.Mode;
    room.Lock = reply.Lock;
    room.EnableRecord = reply.EnableRecord;
    room.EnableChat = reply.EnableChat;
    room.EnableP2PChat = reply.EnableP2PChat;
    room.EnablePubChat = reply.EnablePubChat;
    room.EnableSendFile = reply.EnableSendFile;
    room.StartTime = reply.StartTime;
    room.UseAVSetting = reply.UseAVSetting;
}

void RoomReply::TakeAll(RoomInfo& room, const RoomInfo& reply) {
    TakeCommon(room, reply);
    room.AttendUrl = reply.AttendUrl;
    room.RoomDesc = reply.RoomDesc;
    room.ChairID = reply.ChairID;
    room.RemainTime = reply.RemainTime;
}

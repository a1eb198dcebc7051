// What the current room takes from a room-entry reply (6601). Entering a
// room and switching into a breakout room both take the room's name, mode,
// lock, five enable switches, start time and audio/video-setting flag; only
// a room entry also takes the attend address, description, chair and
// remaining time: a breakout room keeps the main room's.
#pragma once

#include "conference/confrecords.h"

class RoomReply {
public:
    // The fields both entries take.
    static void TakeCommon(RoomInfo& room, const RoomInfo& reply);
    // All of them, for a room entry.
    static void TakeAll(RoomInfo& room, const RoomInfo& reply);
};

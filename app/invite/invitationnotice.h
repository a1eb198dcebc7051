// What an IM meeting notice means to an open invitation window: both
// invitation windows (signed in and guest) follow their room the same way.
#pragma once

#include <QtGlobal>

#include "Im.Base.pb.h"

namespace invitation {

enum class NoticeAction { None, Reload, Close };

// 1025/1026 reload, 1027/1028/1030 close; a failed notice, another room (room
// ids are unsigned 32-bit, so any high bit means no room of ours) or another
// type changes nothing.
inline NoticeAction noticeAction(bool success, Im::Base::MsgType type, quint64 noticeRoomId, uint roomId) {
    if (!success || (noticeRoomId >> 32) != 0 || static_cast<uint>(noticeRoomId) != roomId) return NoticeAction::None;
    switch (type) {
        case Im::Base::MSG_TYPE_MEETING_1025:
        case Im::Base::MSG_TYPE_MEETING_1026:
            return NoticeAction::Reload;
        case Im::Base::MSG_TYPE_MEETING_1027:
        case Im::Base::MSG_TYPE_MEETING_1028:
        case Im::Base::MSG_TYPE_MEETING_1030:
            return NoticeAction::Close;
        default:
            return NoticeAction::None;
    }
}

}  // namespace invitation

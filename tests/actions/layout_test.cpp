// The main program implements IConfMainNotify and the core calls it through
// its table of virtual operations, so the order of the operations is part of
// the interface. With the Itanium C++ ABI (GCC, Clang) a pointer to a virtual
// member holds 1 + the operation's byte offset in that table.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "actions/iaction.h"
#include "actions/iconfmainaction.h"
#include "actions/iconfmainnotify.h"
#include "actions/ivirtualvideodevconfig.h"

namespace {

// Finds the position of a virtual operation from the raw bits of its member pointer, without
// needing an object. With 8-byte pointers, slot 3 lies at offset 24 and is held as 25, and (25 -
// 1) / 8 gives 3 again.
template <class MemberFn>
std::ptrdiff_t Slot(MemberFn fn) {
    // Stops the build where a member pointer is not two words long, since the copy below would
    // then read too much or too little.
    static_assert(sizeof(MemberFn) == 2 * sizeof(void*), "Itanium member pointer");
    std::ptrdiff_t words[2];
    // The language has no cast from a member pointer to an integer, so its bytes are copied. The
    // first word holds the function part and the second the adjustment of the object pointer,
    // which is not used here.
    std::memcpy(words, &fn, sizeof(words));
    // An even first word is a plain function address. The -1 returned for it can match no expected
    // slot, as those start at 0, so an operation that stops being virtual fails its check.
    if ((words[0] & 1) == 0) return -1;  // not virtual
    // The size is cast to a signed type so that the whole division stays signed.
    return (words[0] - 1) / static_cast<std::ptrdiff_t>(sizeof(void*));
}

// Builds one row in the field order of Entry: measured slot, expected slot, name. The operation's
// name is turned into text so that a failure can show it.
#define SLOT_ENTRY(cls, op, slot) \
    { Slot(&cls::op), slot, #op }

// The expected numbers are written out and not counted, so they hold the order fixed. An operation
// inserted before OnUserLeave would move that one from 3 to 4 and shift each later row as well,
// while one appended after the last leaves the rows as they are.
TEST(InterfaceLayout, ConfMainNotifyOperationsSitInTheirSlots) {
    // Both numbers are signed so that the -1 from Slot reaches the comparison unchanged.
    struct Entry {
        std::ptrdiff_t actual;
        std::ptrdiff_t expected;
        const char* name;
    };
    // Overloads are not used on this interface, so &IConfMainNotify::X is unambiguous.
    const Entry entries[] = {
        SLOT_ENTRY(IConfMainNotify, OnActionResult, 0),
        SLOT_ENTRY(IConfMainNotify, OnUserOnline, 1),
        SLOT_ENTRY(IConfMainNotify, OnUserEnter, 2),
        SLOT_ENTRY(IConfMainNotify, OnUserLeave, 3),
        SLOT_ENTRY(IConfMainNotify, OnUserAVInfoState, 4),
        SLOT_ENTRY(IConfMainNotify, OnUserAudioState, 5),
        SLOT_ENTRY(IConfMainNotify, OnUserDataState, 6),
        SLOT_ENTRY(IConfMainNotify, OnUserVideoState, 7),
        SLOT_ENTRY(IConfMainNotify, OnUserVNCState, 8),
        SLOT_ENTRY(IConfMainNotify, OnUserMediaShare, 9),
        SLOT_ENTRY(IConfMainNotify, OnUserAudioOutMute, 10),
        SLOT_ENTRY(IConfMainNotify, OnUserPrivateTalkState2, 11),
        SLOT_ENTRY(IConfMainNotify, OnUserPrivateTalkState, 12),
        SLOT_ENTRY(IConfMainNotify, OnUserUpdateInfo, 13),
        SLOT_ENTRY(IConfMainNotify, OnUserWBMarkState, 14),
        SLOT_ENTRY(IConfMainNotify, OnOpenVideoResult, 15),
        SLOT_ENTRY(IConfMainNotify, OnAllowAllWBMarkState, 16),
        SLOT_ENTRY(IConfMainNotify, OnCloseShareMediaPage, 17),
        SLOT_ENTRY(IConfMainNotify, OnSyncShareMediaPlayInfo, 18),
        SLOT_ENTRY(IConfMainNotify, OnSetRoomMode, 19),
        SLOT_ENTRY(IConfMainNotify, OnSetRoomLock, 20),
        SLOT_ENTRY(IConfMainNotify, OnSetRoomRecord, 21),
        SLOT_ENTRY(IConfMainNotify, OnChatMsg, 22),
        SLOT_ENTRY(IConfMainNotify, OnMeetingCharNotify, 23),
        SLOT_ENTRY(IConfMainNotify, OnWndState, 24),
        SLOT_ENTRY(IConfMainNotify, OnVNCControlState, 25),
        SLOT_ENTRY(IConfMainNotify, OnAudioParamRep, 26),
        SLOT_ENTRY(IConfMainNotify, OnVideoParamRep, 27),
        SLOT_ENTRY(IConfMainNotify, OnCameraParamRep, 28),
        SLOT_ENTRY(IConfMainNotify, OnKnockUserNotify, 29),
        SLOT_ENTRY(IConfMainNotify, OnSendFileNotify, 30),
        SLOT_ENTRY(IConfMainNotify, OnTransDataFileStatus, 31),
        SLOT_ENTRY(IConfMainNotify, OnAVMixParamRep, 32),
        SLOT_ENTRY(IConfMainNotify, OnSysMsg, 33),
        SLOT_ENTRY(IConfMainNotify, OnCloseRoomNotify, 34),
        SLOT_ENTRY(IConfMainNotify, OnStartQuickRollCall, 35),
        SLOT_ENTRY(IConfMainNotify, OnStopQuickRollCall, 36),
        SLOT_ENTRY(IConfMainNotify, OnAckQuickRollCall, 37),
        SLOT_ENTRY(IConfMainNotify, OnUserRight, 38),
        SLOT_ENTRY(IConfMainNotify, OnReqChairRightRet, 39),
        SLOT_ENTRY(IConfMainNotify, OnRoomEnableChat, 40),
        SLOT_ENTRY(IConfMainNotify, OnRoomEnableP2PChat, 41),
        SLOT_ENTRY(IConfMainNotify, OnRoomEnablePubChat, 42),
        SLOT_ENTRY(IConfMainNotify, OnRoomEnableSendFile, 43),
        SLOT_ENTRY(IConfMainNotify, OnUserEnableChat, 44),
        SLOT_ENTRY(IConfMainNotify, OnVideoPollPreNotify, 45),
        SLOT_ENTRY(IConfMainNotify, OnOSDParamNoitfy, 46),
        SLOT_ENTRY(IConfMainNotify, OnSilentNotify, 47),
        SLOT_ENTRY(IConfMainNotify, OnUserKicked, 48),
        SLOT_ENTRY(IConfMainNotify, OnCloseRoom, 49),
        SLOT_ENTRY(IConfMainNotify, OnPreCloseRoom, 50),
        SLOT_ENTRY(IConfMainNotify, OnStartVote, 51),
        SLOT_ENTRY(IConfMainNotify, OnStopVote, 52),
        SLOT_ENTRY(IConfMainNotify, OnCloseVote, 53),
        SLOT_ENTRY(IConfMainNotify, OnBrdVoteResult, 54),
        SLOT_ENTRY(IConfMainNotify, OnVoteResult, 55),
        SLOT_ENTRY(IConfMainNotify, OnAddFile, 56),
        SLOT_ENTRY(IConfMainNotify, OnDelFile, 57),
        SLOT_ENTRY(IConfMainNotify, OnAddDir, 58),
        SLOT_ENTRY(IConfMainNotify, OnDelDir, 59),
        SLOT_ENTRY(IConfMainNotify, OnRenameRep, 60),
        SLOT_ENTRY(IConfMainNotify, OnMoveFileRep, 61),
        SLOT_ENTRY(IConfMainNotify, OnCreateGroupRoomMsg, 62),
        SLOT_ENTRY(IConfMainNotify, OnUserGroupStateMsg, 63),
        SLOT_ENTRY(IConfMainNotify, OnUserEnterGroupRoomRep, 64),
        SLOT_ENTRY(IConfMainNotify, OnUserEnterMainRoomRep, 65),
        SLOT_ENTRY(IConfMainNotify, OnCloseGroupRoomMsg, 66),
        SLOT_ENTRY(IConfMainNotify, OnSessionReconnecting, 67),
        SLOT_ENTRY(IConfMainNotify, OnSessionReconnected, 68),
        SLOT_ENTRY(IConfMainNotify, OnSessionClosed, 69),
        SLOT_ENTRY(IConfMainNotify, OnMainRoomUserChanged, 70),
        SLOT_ENTRY(IConfMainNotify, OnMainRoomUserEnter, 71),
        SLOT_ENTRY(IConfMainNotify, OnMainRoomUserLeave, 72),
        SLOT_ENTRY(IConfMainNotify, OnMainRoomUserAVInfoState, 73),
        SLOT_ENTRY(IConfMainNotify, OnMainRoomUserAudioState, 74),
        SLOT_ENTRY(IConfMainNotify, OnMainRoomUserDataState, 75),
        SLOT_ENTRY(IConfMainNotify, OnMainRoomUserVideoState, 76),
        SLOT_ENTRY(IConfMainNotify, OnMainRoomUserAudioOutMute, 77),
        SLOT_ENTRY(IConfMainNotify, OnMainRoomUserPrivateTalkState, 78),
        SLOT_ENTRY(IConfMainNotify, OnMainRoomUserRight, 79),
        SLOT_ENTRY(IConfMainNotify, OnMainRoomUserEnableChat, 80),
        SLOT_ENTRY(IConfMainNotify, OnMainRoomUserGroupStateMsg, 81),
        SLOT_ENTRY(IConfMainNotify, OnMainRoomUserUpdateInfo, 82),
        SLOT_ENTRY(IConfMainNotify, OnMainRoomUserKicked, 83),
        SLOT_ENTRY(IConfMainNotify, OnMainRoomCloseRoom, 84),
        SLOT_ENTRY(IConfMainNotify, OnMainRoomChatMsg, 85),
        SLOT_ENTRY(IConfMainNotify, OnMainRoomSysMsg, 86),
        SLOT_ENTRY(IConfMainNotify, OnModifyMeetingName, 87),
        SLOT_ENTRY(IConfMainNotify, OnModifyMeetingDesc, 88),
        SLOT_ENTRY(IConfMainNotify, OnLiveUser, 89),
        SLOT_ENTRY(IConfMainNotify, OnMeetingVoting, 90),
    };
    // Expectations let the loop go on after a mismatch, so a shift is reported for each row it
    // touches and the first name printed shows where it begins.
    for (const Entry& e : entries) EXPECT_EQ(e.expected, e.actual) << e.name;
    // Slots 0 to 90 make 91 rows. This guards against a row lost from the table; it counts the
    // rows and not the operations of the interface, so a new row needs a new number here.
    EXPECT_EQ(91u, sizeof(entries) / sizeof(entries[0]));
}

// Each interface has its own table and its own count from 0. The first named operation in slot 0
// also means that nothing virtual comes before it: a virtual destructor declared first would take
// two entries in this ABI and push it to 2.
TEST(InterfaceLayout, ActionInterfacesSitInTheirSlots) {
    EXPECT_EQ(0, Slot(&IAction::Cancel));
    EXPECT_EQ(1, Slot(&IAction::Done));
    EXPECT_EQ(2, Slot(&IAction::Excute));
    // GetDataContainer comes after the two switching operations, so callers built against this
    // order reach it at index 2.
    EXPECT_EQ(0, Slot(&IConfMainAction::DoSwitchVideoState));
    EXPECT_EQ(1, Slot(&IConfMainAction::DoSwitchMicState));
    EXPECT_EQ(2, Slot(&IConfMainAction::GetDataContainer));
    // The parsing operation holds slot 0 and the device count comes last, which is not the order
    // in which the device tests use them.
    EXPECT_EQ(0, Slot(&IVirtualVideoDevConfig::ParseVirualDevName));
    EXPECT_EQ(1, Slot(&IVirtualVideoDevConfig::GetVirtualDevName));
    EXPECT_EQ(2, Slot(&IVirtualVideoDevConfig::GetCurrentVirtualDev));
    EXPECT_EQ(3, Slot(&IVirtualVideoDevConfig::SetCurrentVirtualDev));
    EXPECT_EQ(4, Slot(&IVirtualVideoDevConfig::GetVirtualDevCount));
}

}  // namespace

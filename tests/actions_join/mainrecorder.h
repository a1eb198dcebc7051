// An in-meeting notification that records the calls the join road and the
// breakout rooms care about (entries, departures, chat, session trouble,
// breakout rooms and the main room seen from one) as lines and ignores the
// rest. UI thread.
#pragma once

#include <QString>
#include <string>
#include <vector>

#include "actions/iconfmainnotify.h"

// Turns meeting callbacks into plain text lines, so that a test can check what one participant
// heard and in which order. Each recorded callback appends a line to one shared vector, made of a
// fixed word followed by its numbers or text, separated by spaces. Tests search that vector with
// the two lookups or read it directly. Nothing here clears it, so a line from an earlier step
// still matches later unless the test empties the vector itself. There is no lock, so callbacks
// and lookups must run on the same thread.
class MainRecorder : public IConfMainNotify {
public:
    // Lines stand in the order of arrival and repeats are kept, so a test can also count an event
    // or compare the positions of two events.
    std::vector<std::string> calls;

    // Compares whole lines, so the numbers must be complete: "Enter 12" is not found by asking for
    // "Enter 1".
    bool Has(const std::string& line) const {
        for (const std::string& c : calls)
            if (c == line) return true;
        return false;
    }
    // A search that may start only at position 0, so the rest of a long line is not scanned. The
    // prefix can match more than intended: "Enter 1" also finds "Enter 12", and "Enter" also finds
    // "EnterGroup" and "EnterMain" lines. End the word with a space to keep them apart. An empty
    // prefix matches as soon as one line exists.
    bool HasPrefix(const std::string& prefix) const {
        for (const std::string& c : calls)
            if (c.rfind(prefix, 0) == 0) return true;
        return false;
    }

    // Records the result first and the kind second, both in decimal, so result 0 of kind 4 reads
    // "Result 0 4".
    void OnActionResult(int result, int kind) override {
        calls.push_back("Result " + std::to_string(result) + " " + std::to_string(kind));
    }
    void OnUserEnter(const RoomUserInfo& user) override { calls.push_back("Enter " + std::to_string(user.UserID)); }
    void OnUserLeave(const RoomUserInfo& user) override { calls.push_back("Leave " + std::to_string(user.UserID)); }
    // Sender, receiver and text are kept; colour, font and the other arguments are dropped. Null
    // text is recorded as empty text, so the line then ends with the space after the receiver. The
    // text is converted to UTF-8, which is what a test must compare with.
    void OnChatMsg(DWORD src, DWORD dst, COLORREF, const char16_t* text, const LOGFONTW*, int, DWORD,
                   const char*) override {
        calls.push_back("Chat " + std::to_string(src) + " " + std::to_string(dst) + " " +
                        QString::fromUtf16(text ? text : u"").toStdString());
    }
    // The argument is left out of the line, so these three session events can be compared as bare
    // words.
    void OnSessionReconnecting(WORD) override { calls.push_back("Reconnecting"); }
    void OnSessionReconnected(WORD) override { calls.push_back("Reconnected"); }
    void OnSessionClosed(WORD) override { calls.push_back("SessionClosed"); }

    // The empty bodies from here on leave no trace in the list. A test that needs one of these
    // events has to give it a line first, since its absence from the list proves nothing.
    void OnUserOnline(const RoomUserInfo&) override {}
    void OnUserAVInfoState(DWORD) override {}
    void OnUserAudioState(DWORD, BYTE, BYTE) override {}
    void OnUserDataState(DWORD, BYTE) override {}
    void OnUserVideoState(DWORD, BYTE, BYTE) override {}
    void OnUserVNCState(DWORD, BYTE) override {}
    void OnUserMediaShare(DWORD, BYTE, BYTE) override {}
    void OnUserAudioOutMute(DWORD, BYTE) override {}
    void OnUserPrivateTalkState2(DWORD, DWORD, DWORD, BYTE, BYTE) override {}
    void OnUserPrivateTalkState(DWORD, DWORD, DWORD, BYTE) override {}
    void OnUserUpdateInfo(const RoomUserInfo&) override {}
    void OnUserWBMarkState(DWORD, BYTE) override {}
    void OnOpenVideoResult(DWORD, BYTE) override {}
    void OnAllowAllWBMarkState(int) override {}
    void OnCloseShareMediaPage() override {}
    void OnSyncShareMediaPlayInfo(const char16_t*, const char16_t*, int) override {}
    void OnSetRoomMode(BYTE) override {}
    void OnSetRoomLock(BYTE) override {}
    void OnSetRoomRecord(BYTE) override {}
    void OnMeetingCharNotify(std::u16string, int, DWORD) override {}
    void OnWndState(const RoomWndState&, const std::list<RECORD_VIDEOITEMPOS>&, int) override {}
    void OnVNCControlState(DWORD, DWORD, BYTE) override {}
    void OnAudioParamRep(DWORD, DWORD, const RemoteAudioParam&) override {}
    void OnVideoParamRep(DWORD, DWORD, const RemoteVideoParam&) override {}
    void OnCameraParamRep(DWORD, DWORD, const std::list<RemoteCameraParam>&) override {}
    void OnKnockUserNotify(DWORD, const char16_t*, int) override {}
    void OnSendFileNotify(DWORD, const GUID&, const std::u16string&, DWORD, DWORD, WORD, const std::string&) override {}
    void OnTransDataFileStatus(DWORD, DWORD, const GUID&, BYTE) override {}
    void OnAVMixParamRep(const AudioMixParam&, const VideoMixParam&) override {}
    void OnSysMsg(int, const char16_t*) override {}
    void OnCloseRoomNotify(int, const char16_t*) override {}
    void OnStartQuickRollCall(DWORD, const GUID&, DWORD) override {}
    void OnStopQuickRollCall(DWORD, const GUID&) override {}
    void OnAckQuickRollCall(DWORD, DWORD, const GUID&) override {}
    void OnUserRight(DWORD, BYTE) override {}
    void OnReqChairRightRet(BYTE, int) override {}
    void OnRoomEnableChat(int) override {}
    void OnRoomEnableP2PChat(int) override {}
    void OnRoomEnablePubChat(int) override {}
    void OnRoomEnableSendFile(int) override {}
    void OnUserEnableChat(DWORD, int) override {}
    void OnVideoPollPreNotify(DWORD, DWORD, BYTE, DWORD) override {}
    void OnOSDParamNoitfy(const VideoOSDParam&) override {}
    void OnSilentNotify() override {}
    void OnUserKicked(DWORD) override {}
    void OnCloseRoom(int) override {}
    void OnPreCloseRoom(int) override {}
    void OnStartVote(DWORD, const CVoteInfo&) override {}
    void OnStopVote(DWORD, DWORD) override {}
    void OnCloseVote(DWORD, DWORD) override {}
    void OnBrdVoteResult(DWORD, const CVoteInfo&) override {}
    void OnVoteResult(DWORD, DWORD, int, const std::list<VoteItemResult>&) override {}
    void OnAddFile(const WFILELISTITEM*) override {}
    void OnDelFile(const GUID*) override {}
    void OnAddDir(const WFILELISTITEM*) override {}
    void OnDelDir(const GUID*) override {}
    void OnRenameRep(const GUID&, const char16_t*, WORD) override {}
    void OnMoveFileRep(const GUID&, const GUID&, WORD) override {}
    // One line for each room, in list order, so a message with two rooms gives two lines and an
    // empty list gives none.
    void OnCreateGroupRoomMsg(const std::list<GroupRoomInfo>& rooms) override {
        for (const GroupRoomInfo& r : rooms)
            calls.push_back("GroupCreated " + std::to_string(r.RoomID) + " " +
                            QString::fromStdU16String(r.Theme).toStdString());
    }
    // The BYTE is widened to int by to_string, so state 1 is written as the digit "1" and not as a
    // raw character.
    void OnUserGroupStateMsg(DWORD user, BYTE state) override {
        calls.push_back("GroupState " + std::to_string(user) + " " + std::to_string(state));
    }
    // Only the room's id is kept from the room information; the line reads source, room, right.
    void OnUserEnterGroupRoomRep(DWORD src, const GroupRoomInfo& room, BYTE right) override {
        calls.push_back("EnterGroup " + std::to_string(src) + " " + std::to_string(room.RoomID) + " " +
                        std::to_string(right));
    }
    void OnUserEnterMainRoomRep(DWORD src) override { calls.push_back("EnterMain " + std::to_string(src)); }
    // Closed rooms get a line each, so a test can look for one id whatever else was closed in the
    // same message.
    void OnCloseGroupRoomMsg(const std::list<DWORD>& ids) override {
        for (DWORD id : ids) calls.push_back("GroupClosed " + std::to_string(id));
    }
    // The main room's events have their own words, so someone entering the main room is not
    // mistaken for an "Enter" in the room the participant is in.
    void OnMainRoomUserChanged(const RoomUserInfo& user) override {
        calls.push_back("MainChanged " + std::to_string(user.UserID));
    }
    void OnMainRoomUserEnter(const RoomUserInfo& user) override {
        calls.push_back("MainEnter " + std::to_string(user.UserID));
    }
    void OnMainRoomUserLeave(const RoomUserInfo& user) override {
        calls.push_back("MainLeave " + std::to_string(user.UserID));
    }
    void OnMainRoomUserAVInfoState(DWORD) override {}
    void OnMainRoomUserAudioState(DWORD, BYTE, BYTE) override {}
    void OnMainRoomUserDataState(DWORD, BYTE) override {}
    void OnMainRoomUserVideoState(DWORD, BYTE, BYTE) override {}
    void OnMainRoomUserAudioOutMute(DWORD, BYTE) override {}
    void OnMainRoomUserPrivateTalkState(DWORD, DWORD, DWORD, BYTE, BYTE) override {}
    void OnMainRoomUserRight(DWORD, BYTE) override {}
    void OnMainRoomUserEnableChat(DWORD, int) override {}
    // Same layout as "GroupState", with the word changed, so a test can tell which of the two
    // callbacks delivered the state.
    void OnMainRoomUserGroupStateMsg(DWORD user, BYTE state) override {
        calls.push_back("MainGroupState " + std::to_string(user) + " " + std::to_string(state));
    }
    void OnMainRoomUserUpdateInfo(const RoomUserInfo&) override {}
    void OnMainRoomUserKicked(DWORD) override {}
    void OnMainRoomCloseRoom(int) override {}
    // Null text is handled as in OnChatMsg: it becomes empty text and the line keeps its trailing
    // space.
    void OnMainRoomChatMsg(DWORD src, DWORD dst, COLORREF, const char16_t* text, const LOGFONTW*, int) override {
        calls.push_back("MainChat " + std::to_string(src) + " " + std::to_string(dst) + " " +
                        QString::fromUtf16(text ? text : u"").toStdString());
    }
    void OnMainRoomSysMsg(int, const char16_t*) override {}
    void OnModifyMeetingName(const char*) override {}
    void OnModifyMeetingDesc(const char*) override {}
    void OnLiveUser(DWORD, DWORD, const char*) override {}
    // This line begins with the callback's full name, unlike the shorter words used above, and a
    // lookup has to spell it that way.
    void OnMeetingVoting(DWORD voteId, DWORD userId) override {
        calls.push_back("OnMeetingVoting " + std::to_string(voteId) + " " + std::to_string(userId));
    }
};

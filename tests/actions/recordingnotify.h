// A notification that records every call as one line ("OnUserAudioState 7 1
// 2"), in order, so that tests compare what the action raised with a table.
#pragma once

#include <QString>
#include <cstdio>
#include <string>
#include <vector>

#include "actions/iconfmainnotify.h"

// Turns notifications into text so that a test can compare them with plain strings. An override
// joins its operation name and its arguments with single spaces and passes the line to Record,
// which appends it to the shared list. The argument's type selects the Fmt overload: numbers
// become decimals, text is quoted, and structures are cut down to a few fields. The lines are
// copies and stay valid after the caller's pointers are gone. The list has no lock, so calls must
// not arrive from several threads at once.
class RecordingNotify : public IConfMainNotify {
public:
    // Grows until Clear is called; tests may read it directly or filter it with Named.
    std::vector<std::string> calls;

    // Lets a test drop the lines raised by its preparation and compare just those that follow.
    void Clear() { calls.clear(); }
    // The calls whose operation name is `name`.
    std::vector<std::string> Named(const std::string& name) const {
        // Filled in the order of the calls, and left empty when the operation was not called.
        std::vector<std::string> out;
        // A line matches if it equals the name, which covers operations without arguments, or
        // starts with the name and a space. The space matters: without it, OnUserPrivateTalkState
        // would also pick up the lines of OnUserPrivateTalkState2.
        for (const std::string& c : calls)
            if (c == name || c.rfind(name + " ", 0) == 0) out.push_back(c);
        return out;
    }

    void OnActionResult(int result, int kind) override {
        Record(std::string("OnActionResult") + " " + Fmt(result) + " " + Fmt(kind));
    }
    // Of the user record, the id and the display name reach the line; a change in another field
    // cannot be seen in the recorded text.
    void OnUserOnline(const RoomUserInfo& user) override { Record(std::string("OnUserOnline") + " " + Fmt(user)); }
    void OnUserEnter(const RoomUserInfo& user) override { Record(std::string("OnUserEnter") + " " + Fmt(user)); }
    void OnUserLeave(const RoomUserInfo& user) override { Record(std::string("OnUserLeave") + " " + Fmt(user)); }
    void OnUserAVInfoState(DWORD userId) override { Record(std::string("OnUserAVInfoState") + " " + Fmt(userId)); }
    // The channel comes before the state, so channel 1 going to state 2 for user 7 ends in "7 1
    // 2".
    void OnUserAudioState(DWORD userId, BYTE channelId, BYTE state) override {
        Record(std::string("OnUserAudioState") + " " + Fmt(userId) + " " + Fmt(channelId) + " " + Fmt(state));
    }
    void OnUserDataState(DWORD userId, BYTE state) override {
        Record(std::string("OnUserDataState") + " " + Fmt(userId) + " " + Fmt(state));
    }
    // Here the state comes before the media id, the reverse of the audio call, which matters when
    // writing the expected line.
    void OnUserVideoState(DWORD userId, BYTE state, BYTE mediaId) override {
        Record(std::string("OnUserVideoState") + " " + Fmt(userId) + " " + Fmt(state) + " " + Fmt(mediaId));
    }
    void OnUserVNCState(DWORD userId, BYTE state) override {
        Record(std::string("OnUserVNCState") + " " + Fmt(userId) + " " + Fmt(state));
    }
    void OnUserMediaShare(DWORD userId, BYTE audioShareId, BYTE videoShareId) override {
        Record(std::string("OnUserMediaShare") + " " + Fmt(userId) + " " + Fmt(audioShareId) + " " + Fmt(videoShareId));
    }
    void OnUserAudioOutMute(DWORD userId, BYTE value) override {
        Record(std::string("OnUserAudioOutMute") + " " + Fmt(userId) + " " + Fmt(value));
    }
    // Carries both states, the new one before the old one. A change from 1 to 2 therefore ends in
    // "2 1".
    void OnUserPrivateTalkState2(DWORD operatorId, DWORD userId, DWORD partnerId, BYTE newState,
                                 BYTE oldState) override {
        Record(std::string("OnUserPrivateTalkState2") + " " + Fmt(operatorId) + " " + Fmt(userId) + " " +
               Fmt(partnerId) + " " + Fmt(newState) + " " + Fmt(oldState));
    }
    // Has one state where the call above has two, so its line is one number shorter.
    void OnUserPrivateTalkState(DWORD operatorId, DWORD userId, DWORD partnerId, BYTE state) override {
        Record(std::string("OnUserPrivateTalkState") + " " + Fmt(operatorId) + " " + Fmt(userId) + " " +
               Fmt(partnerId) + " " + Fmt(state));
    }
    void OnUserUpdateInfo(const RoomUserInfo& user) override {
        Record(std::string("OnUserUpdateInfo") + " " + Fmt(user));
    }
    void OnUserWBMarkState(DWORD userId, BYTE state) override {
        Record(std::string("OnUserWBMarkState") + " " + Fmt(userId) + " " + Fmt(state));
    }
    void OnOpenVideoResult(DWORD userId, BYTE result) override {
        Record(std::string("OnOpenVideoResult") + " " + Fmt(userId) + " " + Fmt(result));
    }
    void OnAllowAllWBMarkState(int allow) override { Record(std::string("OnAllowAllWBMarkState") + " " + Fmt(allow)); }
    // Without arguments the line is the bare name with no trailing space, and Named finds it by
    // equality.
    void OnCloseShareMediaPage() override { Record("OnCloseShareMediaPage"); }
    // Both times are recorded as quoted text, so an empty time appears as '' and a null pointer as
    // null.
    void OnSyncShareMediaPlayInfo(const char16_t* currentTime, const char16_t* totalTime, int playState) override {
        Record(std::string("OnSyncShareMediaPlayInfo") + " " + Fmt(currentTime) + " " + Fmt(totalTime) + " " +
               Fmt(playState));
    }
    void OnSetRoomMode(BYTE mode) override { Record(std::string("OnSetRoomMode") + " " + Fmt(mode)); }
    void OnSetRoomLock(BYTE lock) override { Record(std::string("OnSetRoomLock") + " " + Fmt(lock)); }
    void OnSetRoomRecord(BYTE enable) override { Record(std::string("OnSetRoomRecord") + " " + Fmt(enable)); }
    // The colour is written as one decimal number, so pure red, 0x0000FF in a COLORREF, becomes
    // 255. Message text is not escaped: spaces and quotes in it appear as they are, so the line
    // cannot be split back into arguments safely by spaces.
    void OnChatMsg(DWORD srcUserId, DWORD dstUserId, COLORREF color, const char16_t* text, const LOGFONTW* font,
                   int pointSize, DWORD liveUserId, const char* liveUserName) override {
        Record(std::string("OnChatMsg") + " " + Fmt(srcUserId) + " " + Fmt(dstUserId) + " " + Fmt(color) + " " +
               Fmt(text) + " " + Fmt(font) + " " + Fmt(pointSize) + " " + Fmt(liveUserId) + " " + Fmt(liveUserName));
    }
    void OnMeetingCharNotify(std::u16string content, int rollTime, DWORD fontColor) override {
        Record(std::string("OnMeetingCharNotify") + " " + Fmt(content) + " " + Fmt(rollTime) + " " + Fmt(fontColor));
    }
    // The window state and the position list are each written without inner spaces, so they stay
    // single words in the line.
    void OnWndState(const RoomWndState& state, const std::list<RECORD_VIDEOITEMPOS>& positions,
                    int validFullMode) override {
        Record(std::string("OnWndState") + " " + Fmt(state) + " " + Fmt(positions) + " " + Fmt(validFullMode));
    }
    void OnVNCControlState(DWORD src, DWORD dst, BYTE state) override {
        Record(std::string("OnVNCControlState") + " " + Fmt(src) + " " + Fmt(dst) + " " + Fmt(state));
    }
    void OnAudioParamRep(DWORD src, DWORD dst, const RemoteAudioParam& param) override {
        Record(std::string("OnAudioParamRep") + " " + Fmt(src) + " " + Fmt(dst) + " " + Fmt(param));
    }
    void OnVideoParamRep(DWORD src, DWORD dst, const RemoteVideoParam& param) override {
        Record(std::string("OnVideoParamRep") + " " + Fmt(src) + " " + Fmt(dst) + " " + Fmt(param));
    }
    // An empty list is still written, as [], so the line always has three arguments.
    void OnCameraParamRep(DWORD src, DWORD dst, const std::list<RemoteCameraParam>& params) override {
        Record(std::string("OnCameraParamRep") + " " + Fmt(src) + " " + Fmt(dst) + " " + Fmt(params));
    }
    void OnKnockUserNotify(DWORD userId, const char16_t* displayName, int online) override {
        Record(std::string("OnKnockUserNotify") + " " + Fmt(userId) + " " + Fmt(displayName) + " " + Fmt(online));
    }
    // The file id is shortened to its first field, while name, size, check code, application id
    // and address are written in full.
    void OnSendFileNotify(DWORD srcUserId, const GUID& fileId, const std::u16string& name, DWORD size, DWORD checkCode,
                          WORD serverAppId, const std::string& serverAddressLink) override {
        Record(std::string("OnSendFileNotify") + " " + Fmt(srcUserId) + " " + Fmt(fileId) + " " + Fmt(name) + " " +
               Fmt(size) + " " + Fmt(checkCode) + " " + Fmt(serverAppId) + " " + Fmt(serverAddressLink));
    }
    void OnTransDataFileStatus(DWORD src, DWORD dst, const GUID& fileId, BYTE receiveState) override {
        Record(std::string("OnTransDataFileStatus") + " " + Fmt(src) + " " + Fmt(dst) + " " + Fmt(fileId) + " " +
               Fmt(receiveState));
    }
    void OnAVMixParamRep(const AudioMixParam& audio, const VideoMixParam& video) override {
        Record(std::string("OnAVMixParamRep") + " " + Fmt(audio) + " " + Fmt(video));
    }
    void OnSysMsg(int type, const char16_t* text) override {
        Record(std::string("OnSysMsg") + " " + Fmt(type) + " " + Fmt(text));
    }
    void OnCloseRoomNotify(int type, const char16_t* text) override {
        Record(std::string("OnCloseRoomNotify") + " " + Fmt(type) + " " + Fmt(text));
    }
    // The roll call is identified by the shortened id, so the start, stop and acknowledge lines of
    // one roll call can be matched by that text.
    void OnStartQuickRollCall(DWORD src, const GUID& rollCallId, DWORD duration) override {
        Record(std::string("OnStartQuickRollCall") + " " + Fmt(src) + " " + Fmt(rollCallId) + " " + Fmt(duration));
    }
    void OnStopQuickRollCall(DWORD src, const GUID& rollCallId) override {
        Record(std::string("OnStopQuickRollCall") + " " + Fmt(src) + " " + Fmt(rollCallId));
    }
    void OnAckQuickRollCall(DWORD src, DWORD dst, const GUID& rollCallId) override {
        Record(std::string("OnAckQuickRollCall") + " " + Fmt(src) + " " + Fmt(dst) + " " + Fmt(rollCallId));
    }
    void OnUserRight(DWORD userId, BYTE right) override {
        Record(std::string("OnUserRight") + " " + Fmt(userId) + " " + Fmt(right));
    }
    void OnReqChairRightRet(BYTE result, int value) override {
        Record(std::string("OnReqChairRightRet") + " " + Fmt(result) + " " + Fmt(value));
    }
    // The value is written as received and not reduced to 0 or 1, so a caller that passes 2 for
    // "on" yields a different line.
    void OnRoomEnableChat(int enable) override { Record(std::string("OnRoomEnableChat") + " " + Fmt(enable)); }
    void OnRoomEnableP2PChat(int enable) override { Record(std::string("OnRoomEnableP2PChat") + " " + Fmt(enable)); }
    void OnRoomEnablePubChat(int enable) override { Record(std::string("OnRoomEnablePubChat") + " " + Fmt(enable)); }
    void OnRoomEnableSendFile(int enable) override { Record(std::string("OnRoomEnableSendFile") + " " + Fmt(enable)); }
    void OnUserEnableChat(DWORD userId, int enable) override {
        Record(std::string("OnUserEnableChat") + " " + Fmt(userId) + " " + Fmt(enable));
    }
    void OnVideoPollPreNotify(DWORD src, DWORD userId, BYTE mediaId, DWORD remainTime) override {
        Record(std::string("OnVideoPollPreNotify") + " " + Fmt(src) + " " + Fmt(userId) + " " + Fmt(mediaId) + " " +
               Fmt(remainTime));
    }
    void OnOSDParamNoitfy(const VideoOSDParam& osd) override {
        Record(std::string("OnOSDParamNoitfy") + " " + Fmt(osd));
    }
    void OnSilentNotify() override { Record("OnSilentNotify"); }
    void OnUserKicked(DWORD userId) override { Record(std::string("OnUserKicked") + " " + Fmt(userId)); }
    void OnCloseRoom(int reason) override { Record(std::string("OnCloseRoom") + " " + Fmt(reason)); }
    void OnPreCloseRoom(int reason) override { Record(std::string("OnPreCloseRoom") + " " + Fmt(reason)); }
    // Just the vote's id and name are recorded; its other contents need a separate check.
    void OnStartVote(DWORD src, const CVoteInfo& vote) override {
        Record(std::string("OnStartVote") + " " + Fmt(src) + " " + Fmt(vote));
    }
    void OnStopVote(DWORD src, DWORD voteId) override {
        Record(std::string("OnStopVote") + " " + Fmt(src) + " " + Fmt(voteId));
    }
    void OnCloseVote(DWORD src, DWORD voteId) override {
        Record(std::string("OnCloseVote") + " " + Fmt(src) + " " + Fmt(voteId));
    }
    void OnBrdVoteResult(DWORD src, const CVoteInfo& vote) override {
        Record(std::string("OnBrdVoteResult") + " " + Fmt(src) + " " + Fmt(vote));
    }
    // The results go last because their length varies, after the vote id and the flag for giving
    // up.
    void OnVoteResult(DWORD src, DWORD voteId, int giveUp, const std::list<VoteItemResult>& results) override {
        Record(std::string("OnVoteResult") + " " + Fmt(src) + " " + Fmt(voteId) + " " + Fmt(giveUp) + " " +
               Fmt(results));
    }
    // File and folder entries are formatted alike, by display name, so the operation name is what
    // tells them apart in the log.
    void OnAddFile(const WFILELISTITEM* item) override { Record(std::string("OnAddFile") + " " + Fmt(item)); }
    // Takes a pointer, so a null id is recorded as null and not followed.
    void OnDelFile(const GUID* fileId) override { Record(std::string("OnDelFile") + " " + Fmt(fileId)); }
    void OnAddDir(const WFILELISTITEM* item) override { Record(std::string("OnAddDir") + " " + Fmt(item)); }
    void OnDelDir(const GUID* folderId) override { Record(std::string("OnDelDir") + " " + Fmt(folderId)); }
    void OnRenameRep(const GUID& id, const char16_t* newName, WORD result) override {
        Record(std::string("OnRenameRep") + " " + Fmt(id) + " " + Fmt(newName) + " " + Fmt(result));
    }
    // The id of the moved entry comes first and the target folder second. Both are shortened in
    // the same way, so swapped arguments show up if their first fields differ.
    void OnMoveFileRep(const GUID& id, const GUID& folderId, WORD result) override {
        Record(std::string("OnMoveFileRep") + " " + Fmt(id) + " " + Fmt(folderId) + " " + Fmt(result));
    }
    void OnCreateGroupRoomMsg(const std::list<GroupRoomInfo>& rooms) override {
        Record(std::string("OnCreateGroupRoomMsg") + " " + Fmt(rooms));
    }
    void OnUserGroupStateMsg(DWORD userId, BYTE state) override {
        Record(std::string("OnUserGroupStateMsg") + " " + Fmt(userId) + " " + Fmt(state));
    }
    void OnUserEnterGroupRoomRep(DWORD userId, const GroupRoomInfo& room, BYTE right) override {
        Record(std::string("OnUserEnterGroupRoomRep") + " " + Fmt(userId) + " " + Fmt(room) + " " + Fmt(right));
    }
    void OnUserEnterMainRoomRep(DWORD userId) override {
        Record(std::string("OnUserEnterMainRoomRep") + " " + Fmt(userId));
    }
    // Contains bare room ids and not room records: rooms 3 and 5 are written as [3;5;].
    void OnCloseGroupRoomMsg(const std::list<DWORD>& roomIds) override {
        Record(std::string("OnCloseGroupRoomMsg") + " " + Fmt(roomIds));
    }
    void OnSessionReconnecting(WORD sessionId) override {
        Record(std::string("OnSessionReconnecting") + " " + Fmt(sessionId));
    }
    void OnSessionReconnected(WORD sessionId) override {
        Record(std::string("OnSessionReconnected") + " " + Fmt(sessionId));
    }
    void OnSessionClosed(WORD sessionId) override { Record(std::string("OnSessionClosed") + " " + Fmt(sessionId)); }
    // The main room calls have their own prefix. Named compares from the start of the line, so
    // asking for OnUserEnter does not return OnMainRoomUserEnter.
    void OnMainRoomUserChanged(const RoomUserInfo& user) override {
        Record(std::string("OnMainRoomUserChanged") + " " + Fmt(user));
    }
    void OnMainRoomUserEnter(const RoomUserInfo& user) override {
        Record(std::string("OnMainRoomUserEnter") + " " + Fmt(user));
    }
    void OnMainRoomUserLeave(const RoomUserInfo& user) override {
        Record(std::string("OnMainRoomUserLeave") + " " + Fmt(user));
    }
    void OnMainRoomUserAVInfoState(DWORD userId) override {
        Record(std::string("OnMainRoomUserAVInfoState") + " " + Fmt(userId));
    }
    void OnMainRoomUserAudioState(DWORD userId, BYTE channelId, BYTE state) override {
        Record(std::string("OnMainRoomUserAudioState") + " " + Fmt(userId) + " " + Fmt(channelId) + " " + Fmt(state));
    }
    void OnMainRoomUserDataState(DWORD userId, BYTE state) override {
        Record(std::string("OnMainRoomUserDataState") + " " + Fmt(userId) + " " + Fmt(state));
    }
    void OnMainRoomUserVideoState(DWORD userId, BYTE state, BYTE mediaId) override {
        Record(std::string("OnMainRoomUserVideoState") + " " + Fmt(userId) + " " + Fmt(state) + " " + Fmt(mediaId));
    }
    void OnMainRoomUserAudioOutMute(DWORD userId, BYTE value) override {
        Record(std::string("OnMainRoomUserAudioOutMute") + " " + Fmt(userId) + " " + Fmt(value));
    }
    // Records the new and the old state like OnUserPrivateTalkState2, although its name has no 2;
    // the line has five numbers.
    void OnMainRoomUserPrivateTalkState(DWORD operatorId, DWORD userId, DWORD partnerId, BYTE newState,
                                        BYTE oldState) override {
        Record(std::string("OnMainRoomUserPrivateTalkState") + " " + Fmt(operatorId) + " " + Fmt(userId) + " " +
               Fmt(partnerId) + " " + Fmt(newState) + " " + Fmt(oldState));
    }
    void OnMainRoomUserRight(DWORD userId, BYTE right) override {
        Record(std::string("OnMainRoomUserRight") + " " + Fmt(userId) + " " + Fmt(right));
    }
    void OnMainRoomUserEnableChat(DWORD userId, int enable) override {
        Record(std::string("OnMainRoomUserEnableChat") + " " + Fmt(userId) + " " + Fmt(enable));
    }
    void OnMainRoomUserGroupStateMsg(DWORD userId, BYTE state) override {
        Record(std::string("OnMainRoomUserGroupStateMsg") + " " + Fmt(userId) + " " + Fmt(state));
    }
    void OnMainRoomUserUpdateInfo(const RoomUserInfo& user) override {
        Record(std::string("OnMainRoomUserUpdateInfo") + " " + Fmt(user));
    }
    void OnMainRoomUserKicked(DWORD userId) override {
        Record(std::string("OnMainRoomUserKicked") + " " + Fmt(userId));
    }
    void OnMainRoomCloseRoom(int reason) override { Record(std::string("OnMainRoomCloseRoom") + " " + Fmt(reason)); }
    // Ends with the point size. The live user's id and name, which OnChatMsg adds, are not part of
    // this call.
    void OnMainRoomChatMsg(DWORD srcUserId, DWORD dstUserId, COLORREF color, const char16_t* text, const LOGFONTW* font,
                           int pointSize) override {
        Record(std::string("OnMainRoomChatMsg") + " " + Fmt(srcUserId) + " " + Fmt(dstUserId) + " " + Fmt(color) + " " +
               Fmt(text) + " " + Fmt(font) + " " + Fmt(pointSize));
    }
    void OnMainRoomSysMsg(int type, const char16_t* text) override {
        Record(std::string("OnMainRoomSysMsg") + " " + Fmt(type) + " " + Fmt(text));
    }
    // This text is made of single bytes and is recorded unconverted, whereas char16_t text is
    // turned into UTF-8.
    void OnModifyMeetingName(const char* name) override {
        Record(std::string("OnModifyMeetingName") + " " + Fmt(name));
    }
    void OnModifyMeetingDesc(const char* description) override {
        Record(std::string("OnModifyMeetingDesc") + " " + Fmt(description));
    }
    void OnLiveUser(DWORD srcUserId, DWORD liveUserId, const char* liveUserName) override {
        Record(std::string("OnLiveUser") + " " + Fmt(srcUserId) + " " + Fmt(liveUserId) + " " + Fmt(liveUserName));
    }
    // The vote id comes first and the user id second.
    void OnMeetingVoting(DWORD voteId, DWORD userId) override {
        Record(std::string("OnMeetingVoting") + " " + Fmt(voteId) + " " + Fmt(userId));
    }
    void OnMediaConnection(int result) override { Record(std::string("OnMediaConnection") + " " + Fmt(result)); }

private:
    // The one place where lines enter the list, which makes the order of the list the order of the
    // calls.
    void Record(const std::string& line) { calls.push_back(line); }

    // Takes the types without an overload of their own, which means the numbers. An overload for
    // the exact type wins over this template, and a structure without one fails to compile because
    // it has no unary plus. The overloads may stand below their callers, as bodies inside a class
    // see all of its members.
    template <class T>
    static std::string Fmt(T value) {
        // The plus promotes BYTE and WORD to int, so a BYTE of 65 is written as 65 and not as a
        // letter.
        return std::to_string(+value);
    }
    // The quotes separate a real text from a missing one: the word null as text becomes 'null', a
    // null pointer becomes null. QString converts from UTF-16 to UTF-8, so expected lines can be
    // ordinary strings.
    static std::string Fmt(const char16_t* text) {
        return text ? "'" + QString::fromStdU16String(text).toStdString() + "'" : "null";
    }
    // The test for null must come first, because building a std::string from a null pointer is
    // undefined.
    static std::string Fmt(const char* text) { return text ? "'" + std::string(text) + "'" : "null"; }
    // Goes through the pointer version and therefore stops at the first zero character, even if
    // the string is longer.
    static std::string Fmt(const std::u16string& text) { return Fmt(text.c_str()); }
    static std::string Fmt(const std::string& text) { return Fmt(text.c_str()); }
    // Writes the first 32 bits as eight hexadecimal digits, so a Data1 of 42 gives {0000002A}. Ids
    // that differ just in their later fields look the same, so tests need ids with different first
    // fields.
    static std::string Fmt(const GUID& id) {
        // Two braces, eight digits and the terminator need 11 characters, which fit in 16.
        char buf[16];
        std::snprintf(buf, sizeof buf, "{%08X}", id.Data1);
        return buf;
    }
    static std::string Fmt(const GUID* id) { return id ? Fmt(*id) : "null"; }
    // Height and face name stand for the font; a negative height keeps its sign, as in
    // font(-12,'Sans'). A null font has its own word, nofont, so it cannot be taken for a null
    // text beside it.
    static std::string Fmt(const LOGFONTW* font) {
        return font ? "font(" + std::to_string(font->lfHeight) + "," + Fmt(std::u16string(font->lfFaceName)) + ")"
                    : "nofont";
    }
    static std::string Fmt(const RoomUserInfo& u) {
        return "user(" + std::to_string(u.UserID) + "," + Fmt(u.DisplayName) + ")";
    }
    // Six numbers in fixed order: mode, full flag, active data, relay id, then user and media id
    // of the full video. The order is part of the expected text in a test.
    static std::string Fmt(const RoomWndState& s) {
        return "wnd(" + std::to_string(s.Mode) + "," + std::to_string(s.Full) + "," + std::to_string(s.DataActive) +
               "," + std::to_string(s.VideoRelayID) + "," + std::to_string(s.FullVideoID) + "," +
               std::to_string(s.FullVideoMediaID) + ")";
    }
    // Each position is written as user, media and place, closed by a semicolon even when it is the
    // last. User 7 with media 1 at place 0 gives [7:1:0;], and an empty list gives [].
    static std::string Fmt(const std::list<RECORD_VIDEOITEMPOS>& list) {
        std::string s = "[";
        for (const auto& p : list)
            s += std::to_string(p.UserID) + ":" + std::to_string(p.MediaID) + ":" + std::to_string(p.Pos) + ";";
        return s + "]";
    }
    // Both device lists are always named, so empty ones remain visible: encoder 3 without devices
    // gives audio(3,cap=,play=).
    static std::string Fmt(const RemoteAudioParam& p) {
        std::string s = "audio(" + std::to_string(p.AudioEncoder) + ",cap=";
        for (const auto& n : p.CapDevice) s += Fmt(n) + ";";
        s += ",play=";
        for (const auto& n : p.PlayDevice) s += Fmt(n) + ";";
        return s + ")";
    }
    // The size and the current index come first, followed by the devices. Without any device the
    // comma stays, as in video(640x480,0,).
    static std::string Fmt(const RemoteVideoParam& p) {
        std::string s = "video(" + std::to_string(p.MaxVideoWidth) + "x" + std::to_string(p.MaxVideoHeight) + "," +
                        std::to_string(p.IndexCur) + ",";
        // Devices follow one another without a separator; the bracket that closes a device's input
        // list marks its end.
        for (const auto& i : p.ParamItems) {
            s += Fmt(i.CapDevice) + ":" + std::to_string(i.VideoCapture) + "[";
            for (const auto& n : i.VideoInputList) s += Fmt(n) + ";";
            s += "]";
        }
        return s + ")";
    }
    // Keeps the order of the list, so the same cameras in another order give a different text.
    static std::string Fmt(const std::list<RemoteCameraParam>& list) {
        std::string s = "[";
        for (const auto& p : list)
            s += std::to_string(p.MediaID) + ":" + Fmt(p.Name) + ":" + std::to_string(p.Type) + ";";
        return s + "]";
    }
    // Two fields represent the audio settings; differences in others are not visible in the line.
    static std::string Fmt(const AudioMixParam& a) {
        return "amix(" + std::to_string(a.EncoderID) + "," + std::to_string(a.FecType) + ")";
    }
    // A 640 by 480 mix at 256000 is written as vmix(640x480,256000).
    static std::string Fmt(const VideoMixParam& v) {
        return "vmix(" + std::to_string(v.Width) + "x" + std::to_string(v.Height) + "," + std::to_string(v.Bitrate) +
               ")";
    }
    static std::string Fmt(const VideoOSDParam& o) {
        return "osd(" + std::to_string(o.DateTimePos) + "," + std::to_string(o.UserNameColor) + ")";
    }
    static std::string Fmt(const CVoteInfo& v) { return "vote(" + std::to_string(v.ID) + "," + Fmt(v.Name) + ")"; }
    // Each result is its item number, a colon and the selections, each followed by a comma, then a
    // semicolon. Item 1 with the selections 0 and 2 gives [1:0,2,;], and an item without
    // selections gives [1:;].
    static std::string Fmt(const std::list<VoteItemResult>& list) {
        std::string s = "[";
        for (const auto& r : list) {
            s += std::to_string(r.Item) + ":";
            for (int sel : r.Sel) s += std::to_string(sel) + ",";
            s += ";";
        }
        return s + "]";
    }
    // Null is checked before the name is read. The name is taken up to its first zero.
    static std::string Fmt(const WFILELISTITEM* item) {
        return item ? "file(" + Fmt(std::u16string(item->FileDisplayName)) + ")" : "null";
    }
    static std::string Fmt(const GroupRoomInfo& r) {
        return "group(" + std::to_string(r.RoomID) + "," + Fmt(r.Theme) + ")";
    }
    // Uses the formatter for a single room, so a room looks the same in a list as in
    // OnUserEnterGroupRoomRep.
    static std::string Fmt(const std::list<GroupRoomInfo>& list) {
        std::string s = "[";
        for (const auto& r : list) s += Fmt(r) + ";";
        return s + "]";
    }
    // Chosen for lists of plain ids; the numeric template cannot take a list, as that has no unary
    // plus.
    static std::string Fmt(const std::list<DWORD>& list) {
        std::string s = "[";
        for (DWORD id : list) s += std::to_string(id) + ";";
        return s + "]";
    }
};

// IConfMainNotify: everything the core tells the main program about a running
// meeting. Raised synchronously on the UI thread from the handler of a
// conference message or event, after the core's own state was updated (except
// OnUserPrivateTalkState and OnPreCloseRoom); an implementation must not
// block. Records and texts passed in live only for the call.
//
// The order of the operations is part of the interface: do not reorder.
#pragma once

#include <list>
#include <string>

#include "actions/iactionnotify.h"
#include "conference/confrecords.h"
#include "conference/voteinfo.h"
#include "config/configrecords.h"
#include "kvdocstore/wfilelistitem.h"
#include "platform/wintypes.h"

class IConfMainNotify : public IActionNotify {
public:
    // Never raised on this interface.
    void OnActionResult(int result, int kind) override = 0;

    // Participants of the current room.
    virtual void OnUserOnline(const RoomUserInfo& user) = 0;
    virtual void OnUserEnter(const RoomUserInfo& user) = 0;
    // The removed record, or a record holding only the id when it was unknown.
    virtual void OnUserLeave(const RoomUserInfo& user) = 0;
    virtual void OnUserAVInfoState(DWORD userId) = 0;
    // userId is the bound participant's when one exists.
    virtual void OnUserAudioState(DWORD userId, BYTE channelId, BYTE state) = 0;
    virtual void OnUserDataState(DWORD userId, BYTE state) = 0;
    // Once per channel of the message.
    virtual void OnUserVideoState(DWORD userId, BYTE state, BYTE mediaId) = 0;
    virtual void OnUserVNCState(DWORD userId, BYTE state) = 0;
    virtual void OnUserMediaShare(DWORD userId, BYTE audioShareId, BYTE videoShareId) = 0;
    virtual void OnUserAudioOutMute(DWORD userId, BYTE value) = 0;
    // After the private-talk change was applied.
    virtual void OnUserPrivateTalkState2(DWORD operatorId, DWORD userId, DWORD partnerId, BYTE newState,
                                         BYTE oldState) = 0;
    // On arrival, before the change is applied.
    virtual void OnUserPrivateTalkState(DWORD operatorId, DWORD userId, DWORD partnerId, BYTE state) = 0;
    virtual void OnUserUpdateInfo(const RoomUserInfo& user) = 0;
    virtual void OnUserWBMarkState(DWORD userId, BYTE state) = 0;
    virtual void OnOpenVideoResult(DWORD userId, BYTE result) = 0;

    // Shared media page and room state.
    virtual void OnAllowAllWBMarkState(int allow) = 0;
    virtual void OnCloseShareMediaPage() = 0;
    virtual void OnSyncShareMediaPlayInfo(const char16_t* currentTime, const char16_t* totalTime, int playState) = 0;
    virtual void OnSetRoomMode(BYTE mode) = 0;
    virtual void OnSetRoomLock(BYTE lock) = 0;
    virtual void OnSetRoomRecord(BYTE enable) = 0;
    // font is null without a font; pointSize is 12 when absent. liveUserId and
    // liveUserName are 0 and null unless the sender is a live participant.
    virtual void OnChatMsg(DWORD srcUserId, DWORD dstUserId, COLORREF color, const char16_t* text, const LOGFONTW* font,
                           int pointSize, DWORD liveUserId, const char* liveUserName) = 0;
    virtual void OnMeetingCharNotify(std::u16string content, int rollTime, DWORD fontColor) = 0;
    virtual void OnWndState(const RoomWndState& state, const std::list<RECORD_VIDEOITEMPOS>& positions,
                            int validFullMode) = 0;

    // Relayed between participants: src and dst are the envelope's users.
    virtual void OnVNCControlState(DWORD src, DWORD dst, BYTE state) = 0;
    virtual void OnAudioParamRep(DWORD src, DWORD dst, const RemoteAudioParam& param) = 0;
    virtual void OnVideoParamRep(DWORD src, DWORD dst, const RemoteVideoParam& param) = 0;
    virtual void OnCameraParamRep(DWORD src, DWORD dst, const std::list<RemoteCameraParam>& params) = 0;
    virtual void OnKnockUserNotify(DWORD userId, const char16_t* displayName, int online) = 0;
    virtual void OnSendFileNotify(DWORD srcUserId, const GUID& fileId, const std::u16string& name, DWORD size,
                                  DWORD checkCode, WORD serverAppId, const std::string& serverAddressLink) = 0;
    virtual void OnTransDataFileStatus(DWORD src, DWORD dst, const GUID& fileId, BYTE receiveState) = 0;
    virtual void OnAVMixParamRep(const AudioMixParam& audio, const VideoMixParam& video) = 0;
    virtual void OnSysMsg(int type, const char16_t* text) = 0;
    virtual void OnCloseRoomNotify(int type, const char16_t* text) = 0;
    virtual void OnStartQuickRollCall(DWORD src, const GUID& rollCallId, DWORD duration) = 0;
    virtual void OnStopQuickRollCall(DWORD src, const GUID& rollCallId) = 0;
    virtual void OnAckQuickRollCall(DWORD src, DWORD dst, const GUID& rollCallId) = 0;
    virtual void OnUserRight(DWORD userId, BYTE right) = 0;
    virtual void OnReqChairRightRet(BYTE result, int value) = 0;
    virtual void OnRoomEnableChat(int enable) = 0;
    virtual void OnRoomEnableP2PChat(int enable) = 0;
    virtual void OnRoomEnablePubChat(int enable) = 0;
    virtual void OnRoomEnableSendFile(int enable) = 0;
    virtual void OnUserEnableChat(DWORD userId, int enable) = 0;
    virtual void OnVideoPollPreNotify(DWORD src, DWORD userId, BYTE mediaId, DWORD remainTime) = 0;
    virtual void OnOSDParamNoitfy(const VideoOSDParam& osd) = 0;
    virtual void OnSilentNotify() = 0;
    // The local participant was put out, after the room and login sessions
    // were closed; kickUserId is the participant who did it.
    virtual void OnUserKicked(DWORD kickUserId) = 0;
    // After the meeting's components were stopped.
    virtual void OnCloseRoom(int reason) = 0;
    // Before the meeting's components are stopped.
    virtual void OnPreCloseRoom(int reason) = 0;

    // Votes.
    virtual void OnStartVote(DWORD src, const CVoteInfo& vote) = 0;
    virtual void OnStopVote(DWORD src, DWORD voteId) = 0;
    virtual void OnCloseVote(DWORD src, DWORD voteId) = 0;
    virtual void OnBrdVoteResult(DWORD src, const CVoteInfo& vote) = 0;
    virtual void OnVoteResult(DWORD src, DWORD voteId, int giveUp, const std::list<VoteItemResult>& results) = 0;

    // Shared-file list.
    virtual void OnAddFile(const WFILELISTITEM* item) = 0;
    virtual void OnDelFile(const GUID* fileId) = 0;
    virtual void OnAddDir(const WFILELISTITEM* item) = 0;
    virtual void OnDelDir(const GUID* folderId) = 0;
    virtual void OnRenameRep(const GUID& id, const char16_t* newName, WORD result) = 0;
    virtual void OnMoveFileRep(const GUID& id, const GUID& folderId, WORD result) = 0;

    // Breakout rooms.
    virtual void OnCreateGroupRoomMsg(const std::list<GroupRoomInfo>& rooms) = 0;
    virtual void OnUserGroupStateMsg(DWORD userId, BYTE state) = 0;
    virtual void OnUserEnterGroupRoomRep(DWORD userId, const GroupRoomInfo& room, BYTE right) = 0;
    virtual void OnUserEnterMainRoomRep(DWORD userId) = 0;
    virtual void OnCloseGroupRoomMsg(const std::list<DWORD>& roomIds) = 0;

    // Sessions.
    virtual void OnSessionReconnecting(WORD sessionId) = 0;
    virtual void OnSessionReconnected(WORD sessionId) = 0;
    virtual void OnSessionClosed(WORD sessionId) = 0;

    // The main room while the client sits in a breakout room.
    virtual void OnMainRoomUserChanged(const RoomUserInfo& user) = 0;
    virtual void OnMainRoomUserEnter(const RoomUserInfo& user) = 0;
    virtual void OnMainRoomUserLeave(const RoomUserInfo& user) = 0;
    virtual void OnMainRoomUserAVInfoState(DWORD userId) = 0;
    virtual void OnMainRoomUserAudioState(DWORD userId, BYTE channelId, BYTE state) = 0;
    virtual void OnMainRoomUserDataState(DWORD userId, BYTE state) = 0;
    virtual void OnMainRoomUserVideoState(DWORD userId, BYTE state, BYTE mediaId) = 0;
    virtual void OnMainRoomUserAudioOutMute(DWORD userId, BYTE value) = 0;
    virtual void OnMainRoomUserPrivateTalkState(DWORD operatorId, DWORD userId, DWORD partnerId, BYTE newState,
                                                BYTE oldState) = 0;
    virtual void OnMainRoomUserRight(DWORD userId, BYTE right) = 0;
    virtual void OnMainRoomUserEnableChat(DWORD userId, int enable) = 0;
    virtual void OnMainRoomUserGroupStateMsg(DWORD userId, BYTE state) = 0;
    virtual void OnMainRoomUserUpdateInfo(const RoomUserInfo& user) = 0;
    virtual void OnMainRoomUserKicked(DWORD userId) = 0;
    virtual void OnMainRoomCloseRoom(int reason) = 0;
    virtual void OnMainRoomChatMsg(DWORD srcUserId, DWORD dstUserId, COLORREF color, const char16_t* text,
                                   const LOGFONTW* font, int pointSize) = 0;
    virtual void OnMainRoomSysMsg(int type, const char16_t* text) = 0;

    // Room name and description, after the room was updated.
    virtual void OnModifyMeetingName(const char* name) = 0;
    virtual void OnModifyMeetingDesc(const char* description) = 0;
    // A live participant's chat message follows.
    virtual void OnLiveUser(DWORD srcUserId, DWORD liveUserId, const char* liveUserName) = 0;
    virtual void OnMeetingVoting(DWORD voteId, DWORD userId) = 0;

    // The media server connection after the entry: 0 made again, otherwise
    // lost (no sound or pictures until it is made again; the media component
    // keeps trying).
    virtual void OnMediaConnection(int result) { (void)result; }

protected:
    IConfMainNotify() = default;
    IConfMainNotify(const IConfMainNotify&) = default;
    IConfMainNotify& operator=(const IConfMainNotify&) = default;
    ~IConfMainNotify() = default;
};

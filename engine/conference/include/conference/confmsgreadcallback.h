// One operation per incoming conference message. Every operation has an empty
// body: an implementer overrides what it handles and the rest is ignored.
// Records and texts passed in live only for the call; copy what you keep.
// const char* texts are UTF-8 as received; char16_t texts are UTF-16.
#pragma once

#include <list>
#include <map>
#include <string>
#include <vector>

#include "conference/confrecords.h"
#include "conference/voteinfo.h"
#include "platform/wintypes.h"

// Receives what was read from the conference's frames, one call per event, from front-server login
// through room and participant state to votes and group rooms. A reader is given an implementer
// with each frame and calls it while handling that frame, so a slow override delays the reading.
// Replies carry a result to test before the records beside it. Ids such as fileId, rollCallId and
// voteId link calls that belong together. An override must match its signature exactly, or the
// empty body runs instead.
class IConfMsgReadCallback {
public:
    // Front server.
    virtual void OnFrontUserLoginRep(int result, LocalDoMainInfo& domain);
    // Each RoomInfo holds the node id, room id and application id that WriteFrontRoomLoginReq asks
    // for.
    virtual void OnFrontRoomListRep(int result, std::list<RoomInfo>& rooms);
    virtual void OnFrontRoomLoginRep(int result, RoomInfo& room);
    virtual void OnFrontRoomLoginOutRep();
    virtual void OnFrontUserLoginOutRep();
    // Answers WriteTransferRoomIDReq, but without the meeting number, so a caller with several
    // requests open must track which one this belongs to.
    virtual void OnTransferRoomIDRep(int result, DWORD roomId);
    // Room.
    virtual void OnSilentNotify();
    virtual void OnMeetingCharNotify(std::u16string content, int rollTime, DWORD fontColor);
    // The records are references and so are present even when the login failed; test result before
    // relying on them.
    virtual void OnEnterRoomRep(int result, std::list<DeptNodeInfo>& nodes, std::list<DeptNodeInfo>& departments,
                                RoomInfo& room, RoomConfig& config, RoomUserInfo& localUser, VideoParam& video,
                                RoomSrvInfo& server);
    virtual void OnRoomLockedWaiting();
    // Iterate by reference: a RoomUserInfo holds several strings and its channels, which a copy
    // would duplicate for each participant.
    virtual void OnUserEnter(std::vector<RoomUserInfo>& users);
    virtual void OnUserLeave(DWORD userId);
    virtual void OnUserKicked(DWORD kickId, DWORD userId);
    virtual void OnCloseRoom(int reason);
    // Both channel arguments are passed whatever the flags say, so look at hasAudio and hasVideo
    // before replacing stored channels.
    virtual void OnUserAVInfoState(DWORD userId, int hasAudio, int hasVideo, AudioChannel& audio,
                                   std::map<DWORD, VideoChannel>& videos);
    virtual void OnUserAudioState(DWORD userId, BYTE channelId, BYTE state);
    virtual void OnUserDataState(DWORD userId, BYTE state);
    // Delivers a map of channels, although WriteUserVideoState sends a single media id with its
    // state.
    virtual void OnUserVideoState(DWORD userId, std::map<DWORD, VideoChannel>& channels);
    virtual void OnUserVNCState(DWORD userId, BYTE state);
    virtual void OnUserMediaShare(DWORD userId, BYTE audioShareId, BYTE videoShareId);
    virtual void OnUserAudioOutMute(DWORD userId, BYTE mute);
    // Has one id more than WriteUserPrivateTalkState: the operator comes first, ahead of the two
    // users.
    virtual void OnUserPrivateTalkState(DWORD operatorId, DWORD userId, DWORD peerId, BYTE state);
    virtual void OnUserUpdateInfo(const RoomUserInfo& info);
    virtual void OnUserWBMarkState(DWORD userId, BYTE state);
    virtual void OnOpenVideoResult(DWORD userId, BYTE result);
    virtual void OnAllowAllWBMarkState(int allow);
    virtual void OnCloseShareMediaPage();
    virtual void OnSyncShareMediaPlayInfo(char16_t* currentTime, char16_t* totalTime, int playState);
    virtual void OnSetRoomMode(BYTE mode);
    virtual void OnSetRoomLock(BYTE lock);
    virtual void OnSetRoomRecord(BYTE enable);
    // Mixes encodings: text is UTF-16 while liveUserName is UTF-8, so the two need different
    // conversions before display.
    virtual void OnChatMsg(DWORD srcUserId, DWORD dstUserId, DWORD color, const char16_t* text, LOGFONTW* font,
                           int pointSize, DWORD liveUserId, const char* liveUserName);
    virtual void OnWndState(RoomWndState& state, const std::list<RECORD_VIDEOITEMPOS>& positions, int validFullMode);
    // Relayed between participants: src and dst are the envelope's users.
    virtual void OnVNCControlState(DWORD src, DWORD dst, BYTE state);
    virtual void OnControlCamera(DWORD src, DWORD dst, BYTE command, BYTE cameraId);
    // A reply goes the other way, so swap the ids: a request with src 7 and dst 9 is answered by
    // WriteAudioParamRep with src 9 and dst 7.
    virtual void OnAudioParamReq(DWORD src, DWORD dst);
    virtual void OnAudioParamRep(DWORD src, DWORD dst, RemoteAudioParam& param);
    virtual void OnSetAudioParam(DWORD src, DWORD dst, AudioParam& param);
    virtual void OnSetVVDev(DWORD src, DWORD dst, int virtualDevice);
    virtual void OnVideoParamReq(DWORD src, DWORD dst);
    virtual void OnVideoParamRep(DWORD src, DWORD dst, RemoteVideoParam& param);
    virtual void OnSetVideoParam(DWORD src, DWORD dst, int enableQos, VideoParam& param);
    virtual void OnCameraParamReq(DWORD src, DWORD dst);
    virtual void OnCameraParamRep(DWORD src, DWORD dst, std::list<RemoteCameraParam>& params);
    virtual void OnSetCameraParam(DWORD src, DWORD dst, RemoteCameraParam& param);
    virtual void OnKnockUserNotify(DWORD userId, const char16_t* displayName, int online);
    virtual void OnAllowKnockUserNotify(DWORD userId, int allow);
    virtual void OnSendFileNotify(DWORD srcUserId, GUID& fileId, std::u16string& name, DWORD size, DWORD checkCode,
                                  WORD serverAppId, std::string& serverAddressLink);
    // Has only the GUID to name the file; look it up among those given to WriteSendFileInfo.
    virtual void OnTransDataFileStatus(DWORD src, DWORD dst, GUID& fileId, BYTE receiveState);
    virtual void OnAVMixParamRep(const AudioMixParam& audio, const VideoMixParam& video);
    virtual void OnOSDParamNoitfy(const VideoOSDParam& osd);
    virtual void OnSysMsg(int type, const char16_t* text);
    virtual void OnCloseRoomNotify(int type, const char16_t* text);
    virtual void OnStartQuickRollCall(DWORD src, const GUID& rollCallId, DWORD duration);
    virtual void OnStopQuickRollCall(DWORD src, const GUID& rollCallId);
    // Match rollCallId with the roll call in progress, since an answer to an earlier one can
    // arrive after a new one has started.
    virtual void OnAckQuickRollCall(DWORD src, DWORD dst, const GUID& rollCallId);
    virtual void OnUserRight(DWORD userId, BYTE right);
    virtual void OnReqChairRightRet(BYTE chairRight, int result);
    // Takes an int although WriteRoomEnableChat takes a BYTE. A BYTE parameter in an implementer
    // would declare a separate function; the override keyword turns that slip into a compile
    // error.
    virtual void OnRoomEnableChat(int enable);
    virtual void OnRoomEnableP2PChat(int enable);
    virtual void OnRoomEnablePubChat(int enable);
    virtual void OnRoomEnableSendFile(int enable);
    virtual void OnUserEnableChat(DWORD userId, int enable);
    virtual void OnVideoPollPreNotify(DWORD src, DWORD userId, BYTE mediaId, DWORD remainTime);
    virtual void OnStartVote(DWORD src, const CVoteInfo& vote);
    virtual void OnStopVote(DWORD src, DWORD voteId);
    virtual void OnCloseVote(DWORD src, DWORD voteId);
    virtual void OnBrdVoteResult(DWORD src, const CVoteInfo& vote);
    // Here src is the voter, and voteId selects the vote; the destination given to WriteVoteResult
    // is not passed on.
    virtual void OnVoteResult(DWORD src, DWORD voteId, int giveUp, const std::list<VoteItemResult>& results);
    // CreateTick is a tick count of the reading machine, so measure a room's age against the same
    // clock and never compare it with another machine's value.
    virtual void OnCreateGroupRoomMsg(const std::list<GroupRoomInfo>& rooms);
    virtual void OnUserGroupStateMsg(DWORD userId, BYTE state);
    virtual void OnUserEnterGroupRoomRep(DWORD userId, const GroupRoomInfo& room, BYTE right);
    virtual void OnUserEnterMainRoomRep(DWORD userId);
    // Names rooms by id only, so an implementer needs the records it copied from
    // OnCreateGroupRoomMsg to know more about them.
    virtual void OnCloseGroupRoomMsg(std::list<DWORD>& roomIds);
    virtual void OnModifyMeetingName(const char* name);
    virtual void OnModifyMeetingDesc(const char* description);
    virtual void OnLiveUser(DWORD srcUserId, DWORD liveUserId, const char* liveUserName);
    // Adds the user id that WriteMeetingVoting does not take as an argument.
    virtual void OnMeetingVoting(DWORD voteId, DWORD userId);
};

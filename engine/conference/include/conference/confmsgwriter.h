// The outgoing side of the conference protocol: one operation per message,
// plus the reading of received frames.
//
// Every Write operation returns the outcome of its send:
//   S_OK        the frame was handed to the session;
//   E_PENDING   the session could not take it now: the frame is queued and
//               goes out, in order, when FlushPending runs after the
//               session's "can send again" event;
//   E_OUTOFMEMORY the session's queue is full and the frame was dropped;
//   other       not sent (no Init, message too large, session refused it).
#pragma once

#include <list>
#include <map>
#include <string>

#include "conference/confrecords.h"
#include "conference/voteinfo.h"
#include "platform/wintypes.h"

class IConfMsgReadCallback;

// The message carries each of these integers unchanged.
enum CLIENTTYPE : int {};       // the configuration's ClientType
enum TERMINALTYPE : int {};     // the configuration's TerminalType
enum MCUROOMLISTTYPE : int {};  // which rooms the front server lists

class IConfMsgWriter {
public:
    // Front server (30000-30014).
    virtual HRESULT WriteFrontUserLoginReq(OldClientConfig& config, LoginParam& login) = 0;
    virtual HRESULT WriteFrontUserLogoutReq() = 0;
    virtual HRESULT WriteFrontRoomListReq(MCUROOMLISTTYPE listType) = 0;
    virtual HRESULT WriteFrontRoomLoginReq(const char* roomNodeId, DWORD roomId, int roomAppId) = 0;
    virtual HRESULT WriteFrontRoomLoginOutReq(const char* roomNodeId, DWORD roomId) = 0;
    virtual HRESULT WriteTransferRoomIDReq(int meetingNumber) = 0;
    virtual HRESULT WriteFrontRoomLoginReq2(int meetingNumber, OldClientConfig& config, LoginParam& login) = 0;

    virtual HRESULT WriteSendFileInfo(std::list<DWORD>& dstUsers, const GUID& fileId, const char16_t* name, DWORD size,
                                      DWORD checkCode, WORD serverAppId, const char* serverAddrLink) = 0;
    virtual HRESULT WriteTransDataReceiveInfo(DWORD src, DWORD dst, const GUID& fileId, BYTE receiveState) = 0;
    virtual HRESULT WriteCmdMeetingChar(DWORD duration, const char16_t* content, int rollTime, DWORD fontColor) = 0;
    virtual HRESULT WriteCmdSilent() = 0;
    virtual HRESULT WriteAllowKnockNotify(DWORD userId, int allow) = 0;
    virtual HRESULT WriteVNCControlState(DWORD src, DWORD dst, BYTE state) = 0;
    virtual HRESULT WriteControlCamera(DWORD src, DWORD dst, BYTE command, BYTE cameraId) = 0;
    virtual HRESULT WriteAudioParamReq(DWORD src, DWORD dst) = 0;
    virtual HRESULT WriteAudioParamRep(DWORD src, DWORD dst, RemoteAudioParam& param) = 0;
    virtual HRESULT WriteSetAudioParam(DWORD src, DWORD dst, AudioParam& param) = 0;
    virtual HRESULT WriteVideoParamReq(DWORD src, DWORD dst) = 0;
    virtual HRESULT WriteVideoParamRep(DWORD src, DWORD dst, RemoteVideoParam& param) = 0;
    virtual HRESULT WriteSetVideoParam(DWORD src, DWORD dst, VideoParam& param, int enableQos) = 0;
    virtual HRESULT WriteSetVVDev(DWORD src, DWORD dst, int virtualDevice) = 0;
    virtual HRESULT WriteCameraParamReq(DWORD src, DWORD dst) = 0;
    virtual HRESULT WriteCameraParamRep(DWORD src, DWORD dst, std::list<RemoteCameraParam>& params) = 0;
    virtual HRESULT WriteSetCameraParam(DWORD src, DWORD dst, RemoteCameraParam& param) = 0;
    virtual HRESULT WriteWndState(const RoomWndState& state, const std::list<RECORD_VIDEOITEMPOS>& positions,
                                  int validFullMode) = 0;
    virtual HRESULT WriteChatMsg(DWORD src, DWORD dst, DWORD color, const char16_t* text, const LOGFONTW& font,
                                 int pointSize) = 0;
    virtual HRESULT WriteLiveUserChatMsg(DWORD src, DWORD dst, DWORD dstLiveUserId, DWORD color, const char16_t* text,
                                         const LOGFONTW& font, int pointSize) = 0;
    virtual HRESULT WriteRoomLock(BYTE lock) = 0;
    virtual HRESULT WriteRoomMode(BYTE mode) = 0;
    virtual HRESULT WriteRoomRecord(BYTE enable) = 0;
    virtual HRESULT WriteUserDataState(DWORD userId, BYTE state) = 0;
    virtual HRESULT WriteUserVNCState(DWORD userId, BYTE state) = 0;
    virtual HRESULT WriteUserMediaShare(DWORD userId, BYTE audioShareId, BYTE videoShareId) = 0;
    virtual HRESULT WriteUserAudioOutMute(DWORD userId, BYTE mute) = 0;
    virtual HRESULT WriteUserPrivateTalkState(DWORD userId, DWORD peerId, BYTE state) = 0;
    virtual HRESULT WriteUserVideoState(DWORD userId, BYTE mediaId, BYTE state) = 0;
    virtual HRESULT WriteUserAudioState(DWORD userId, BYTE mediaId, BYTE state) = 0;
    virtual HRESULT WriteUserAvInfo(DWORD userId, AudioChannel& audio, std::map<DWORD, VideoChannel>& videos) = 0;
    virtual HRESULT WriteUserUpdateInfo(const RoomUserInfo& info) = 0;
    virtual HRESULT WriteUserWBMarkState(DWORD userId, BYTE state) = 0;
    virtual HRESULT WriteAllowAllWBMarkState(int allow) = 0;
    virtual HRESULT WriteCloseShareMediaPage() = 0;
    virtual HRESULT WriteShareMediaPlayInfo(char16_t* currentTime, char16_t* totalTime, int playState) = 0;
    virtual HRESULT WriteKickUser(DWORD localUserId, DWORD userId) = 0;
    virtual HRESULT WriteReqOfflines() = 0;
    virtual HRESULT WriteLoginReq(CLIENTTYPE clientType, TERMINALTYPE terminalType, const char* roomSrvNodeId,
                                  DWORD roomId, DWORD userId, const char16_t* userName, BYTE userType,
                                  const char* token, int verifyMode, std::string roomPassword,
                                  ClientCapability& capability, int languageCode, const std::string& productId,
                                  const std::string& clientVersion, const std::string& userEmail, DWORD localUserId,
                                  bool sendBroadcastArgs, bool noAutoBroadcastAudio, bool noBroadcastOwnAudio) = 0;
    virtual HRESULT WriteLogoutReq(DWORD userId, DWORD roomId, const char* roomSrvNodeId) = 0;
    virtual HRESULT WriteInitComplete() = 0;
    virtual HRESULT WriteAVMixParamReq() = 0;
    virtual HRESULT WriteSetAVMixParam(int enableDefault, const AudioMixParam& audio, const VideoMixParam& video) = 0;
    virtual HRESULT WriteSetOSDParam(const VideoOSDParam& osd) = 0;
    virtual HRESULT WriteCloseRoom(int reason, const char* description) = 0;
    virtual HRESULT WriteStartQuickRollCall(DWORD src, const std::list<DWORD>& dstUsers, const GUID& rollCallId,
                                            DWORD duration) = 0;
    virtual HRESULT WriteStopQuickRollCall(DWORD src, const std::list<DWORD>& dstUsers, const GUID& rollCallId) = 0;
    virtual HRESULT WriteAckQuickRollCall(DWORD src, DWORD dst, const GUID& rollCallId) = 0;
    virtual HRESULT WriteReqChairRight(BYTE right, const char16_t* password) = 0;
    virtual HRESULT WriteRoomEnableChat(BYTE enable) = 0;
    virtual HRESULT WriteRoomEnableP2PChat(BYTE enable) = 0;
    virtual HRESULT WriteRoomEnablePubChat(BYTE enable) = 0;
    virtual HRESULT WriteRoomEnableSendFile(BYTE enable) = 0;
    virtual HRESULT WriteUserEnableChat(DWORD userId, BYTE enable) = 0;
    virtual HRESULT WriteVideoPollPreNotify(DWORD src, DWORD userId, BYTE mediaId, DWORD remainTime) = 0;
    virtual HRESULT WriteStartVote(DWORD src, std::list<DWORD>& dstUsers, const CVoteInfo& vote) = 0;
    virtual HRESULT WriteStopVote(DWORD src, DWORD voteId) = 0;
    virtual HRESULT WriteCloseVote(DWORD src, DWORD voteId) = 0;
    virtual HRESULT WriteBrdVoteResult(DWORD src, std::list<DWORD>& dstUsers, const CVoteInfo& vote) = 0;
    virtual HRESULT WriteVoteResult(DWORD src, DWORD dst, DWORD voteId, int giveUp,
                                    const std::list<VoteItemResult>& results) = 0;
    virtual HRESULT WriteCreateGroupRoom(std::list<GroupRoomInfo>& rooms) = 0;
    virtual HRESULT WriteEnterGroupRoomReq(DWORD roomId, const std::map<DWORD, GroupRoomUser>& users) = 0;
    virtual HRESULT WriteEnterMainRoomReq(const std::list<DWORD>& users) = 0;
    virtual HRESULT WriteUserGroupState(DWORD userId, BYTE state) = 0;
    // Sent on the given session, not the current one.
    virtual HRESULT WriteCloseGroupRoom(std::list<DWORD>& roomIds, WORD sessionId) = 0;
    virtual HRESULT WriteModifyMeetingName(const char* name) = 0;
    virtual HRESULT WriteModifyMeetingDesc(const char* description) = 0;
    virtual HRESULT WriteMeetingVoting(DWORD voteId) = 0;
    virtual HRESULT WriteModRoomArgs(const RoomArgs& args) = 0;

    // The session on which the Write operations send.
    virtual void SetSessionID(WORD sessionId) = 0;
    // Reads one received frame and calls the callback's operations for it.
    // Always 0.
    virtual int ProcessMsg(const BYTE* data, DWORD length, IConfMsgReadCallback* callback) = 0;

    // After the session's "can send again" event: sends the frames queued by
    // E_PENDING, in order. S_OK when the queue is empty afterwards, E_PENDING
    // when the session refused again (the rest stays queued), or the failure
    // that made the queue be dropped.
    virtual HRESULT FlushPending(WORD sessionId) = 0;
    // Drops what is queued for a closed session.
    virtual void DiscardPending(WORD sessionId) = 0;

protected:
    ~IConfMsgWriter() = default;
};

// The core's one implementation of IConfMsgWriter: builds every outgoing
// conference message, frames it and sends it on the current session, and
// reads received frames into calls of IConfMsgReadCallback.
#pragma once

#include <cstdint>

#include "conference/confmsgframer.h"
#include "conference/confmsgreadcallback.h"
#include "conference/confmsgwriter.h"
#include "conference/confsenderrights.h"
#include "platform/wintypes.h"

// Turns calls into XML messages for the session and received frames back into calls. A Write
// operation fills a TiXmlElement and passes it on to be framed and sent. In the other direction
// ProcessMsg takes a frame and a callback, and the Parse methods each read one kind of element.
// Init comes first, then SetSessionID, then writing and reading; Release ends the use of the frame
// buffers. Both directions share one object, with its framer, session id, sender roles and clocks.
class TiXmlElement;
struct ISessionManager2;

// Callers that only send can hold it as IConfMsgWriter; Init, Release, the sender roles and the
// clocks are reachable only through this type, so its owner needs the concrete class.
class CConfMsgProcessor : public IConfMsgWriter {
public:
    using TickSource = DWORD (*)();     // milliseconds, wrapping
    using ClockSource = int64_t (*)();  // seconds since 1970 (UTC)

    // Leaves the object unready to send: until Init has succeeded, a Write operation returns a
    // failure code instead of sending.
    CConfMsgProcessor();
    // The deleted copies also suppress the implicit moves, so the processor stays where it was
    // created and is passed by pointer or reference. A container that relocates its elements, such
    // as a growing std::vector, cannot hold it by value.
    CConfMsgProcessor(const CConfMsgProcessor&) = delete;
    CConfMsgProcessor& operator=(const CConfMsgProcessor&) = delete;

    // 1 on success; 0 when the manager is null or a frame buffer cannot be had.
    int Init(ISessionManager2* manager);
    // Frees the frame buffers; harmless when repeated.
    void Release();

    // Do not repeat a message that returned E_PENDING: its frame is already queued, and a second
    // call would make it go out twice. E_OUTOFMEMORY is different, since that frame was dropped.
    HRESULT Write(TiXmlElement& message);
    // Names the session explicitly, for a message that must not follow the current one.
    HRESULT Write(TiXmlElement& message, WORD sessionId);

    HRESULT WriteFrontUserLoginReq(OldClientConfig& config, LoginParam& login) override;
    HRESULT WriteFrontUserLogoutReq() override;
    HRESULT WriteFrontRoomListReq(MCUROOMLISTTYPE listType) override;
    // Needs the room's node id, room id and application id, which a RoomInfo from
    // OnFrontRoomListRep carries. WriteFrontRoomLoginReq2 starts from a meeting number instead,
    // together with the configuration and login data.
    HRESULT WriteFrontRoomLoginReq(const char* roomNodeId, DWORD roomId, int roomAppId) override;
    HRESULT WriteFrontRoomLoginOutReq(const char* roomNodeId, DWORD roomId) override;
    HRESULT WriteTransferRoomIDReq(int meetingNumber) override;
    HRESULT WriteFrontRoomLoginReq2(int meetingNumber, OldClientConfig& config, LoginParam& login) override;
    // The file is identified by fileId. OnTransDataFileStatus later reports with that GUID and no
    // name, so the sender must keep it to match a status to its file.
    HRESULT WriteSendFileInfo(std::list<DWORD>& dstUsers, const GUID& fileId, const char16_t* name, DWORD size,
                              DWORD checkCode, WORD serverAppId, const char* serverAddrLink) override;
    HRESULT WriteTransDataReceiveInfo(DWORD src, DWORD dst, const GUID& fileId, BYTE receiveState) override;
    HRESULT WriteCmdMeetingChar(DWORD duration, const char16_t* content, int rollTime, DWORD fontColor) override;
    HRESULT WriteCmdSilent() override;
    HRESULT WriteAllowKnockNotify(DWORD userId, int allow) override;
    HRESULT WriteVNCControlState(DWORD src, DWORD dst, BYTE state) override;
    HRESULT WriteControlCamera(DWORD src, DWORD dst, BYTE command, BYTE cameraId) override;
    HRESULT WriteAudioParamReq(DWORD src, DWORD dst) override;
    HRESULT WriteAudioParamRep(DWORD src, DWORD dst, RemoteAudioParam& param) override;
    HRESULT WriteSetAudioParam(DWORD src, DWORD dst, AudioParam& param) override;
    HRESULT WriteVideoParamReq(DWORD src, DWORD dst) override;
    HRESULT WriteVideoParamRep(DWORD src, DWORD dst, RemoteVideoParam& param) override;
    // The flag comes after the record here but before it in OnSetVideoParam, so take care when
    // forwarding one call to the other.
    HRESULT WriteSetVideoParam(DWORD src, DWORD dst, VideoParam& param, int enableQos) override;
    HRESULT WriteSetVVDev(DWORD src, DWORD dst, int virtualDevice) override;
    HRESULT WriteCameraParamReq(DWORD src, DWORD dst) override;
    HRESULT WriteCameraParamRep(DWORD src, DWORD dst, std::list<RemoteCameraParam>& params) override;
    HRESULT WriteSetCameraParam(DWORD src, DWORD dst, RemoteCameraParam& param) override;
    // A tile is named by user and media id together, because one participant can have several
    // video channels.
    HRESULT WriteWndState(const RoomWndState& state, const std::list<RECORD_VIDEOITEMPOS>& positions,
                          int validFullMode) override;
    HRESULT WriteChatMsg(DWORD src, DWORD dst, DWORD color, const char16_t* text, const LOGFONTW& font,
                         int pointSize) override;
    HRESULT WriteLiveUserChatMsg(DWORD src, DWORD dst, DWORD dstLiveUserId, DWORD color, const char16_t* text,
                                 const LOGFONTW& font, int pointSize) override;
    HRESULT WriteRoomLock(BYTE lock) override;
    HRESULT WriteRoomMode(BYTE mode) override;
    HRESULT WriteRoomRecord(BYTE enable) override;
    HRESULT WriteUserDataState(DWORD userId, BYTE state) override;
    HRESULT WriteUserVNCState(DWORD userId, BYTE state) override;
    HRESULT WriteUserMediaShare(DWORD userId, BYTE audioShareId, BYTE videoShareId) override;
    HRESULT WriteUserAudioOutMute(DWORD userId, BYTE mute) override;
    HRESULT WriteUserPrivateTalkState(DWORD userId, DWORD peerId, BYTE state) override;
    HRESULT WriteUserVideoState(DWORD userId, BYTE mediaId, BYTE state) override;
    HRESULT WriteUserAudioState(DWORD userId, BYTE mediaId, BYTE state) override;
    // Carries the audio channel and the whole video map of a user, where WriteUserVideoState and
    // WriteUserAudioState name a single media id and its state.
    HRESULT WriteUserAvInfo(DWORD userId, AudioChannel& audio, std::map<DWORD, VideoChannel>& videos) override;
    HRESULT WriteUserUpdateInfo(const RoomUserInfo& info) override;
    HRESULT WriteUserWBMarkState(DWORD userId, BYTE state) override;
    HRESULT WriteAllowAllWBMarkState(int allow) override;
    HRESULT WriteCloseShareMediaPage() override;
    // The two texts are pointers to non-const char16_t, so a string literal has to be copied into
    // a buffer before it can be passed.
    HRESULT WriteShareMediaPlayInfo(char16_t* currentTime, char16_t* totalTime, int playState) override;
    HRESULT WriteKickUser(DWORD localUserId, DWORD userId) override;
    HRESULT WriteReqOfflines() override;
    // Room id, server node, token and verify mode have counterparts in the RoomInfo of
    // OnFrontRoomLoginRep, so the front server's room login comes before this one. The last three
    // arguments are all bool and two of them are negative: swapping them still compiles, so check
    // their order at each call.
    HRESULT WriteLoginReq(CLIENTTYPE clientType, TERMINALTYPE terminalType, const char* roomSrvNodeId, DWORD roomId,
                          DWORD userId, const char16_t* userName, BYTE userType, const char* token, int verifyMode,
                          std::string roomPassword, ClientCapability& capability, int languageCode,
                          const std::string& productId, const std::string& clientVersion, const std::string& userEmail,
                          DWORD localUserId, bool sendBroadcastArgs, bool noAutoBroadcastAudio,
                          bool noBroadcastOwnAudio) override;
    HRESULT WriteLogoutReq(DWORD userId, DWORD roomId, const char* roomSrvNodeId) override;
    HRESULT WriteInitComplete() override;
    HRESULT WriteAVMixParamReq() override;
    HRESULT WriteSetAVMixParam(int enableDefault, const AudioMixParam& audio, const VideoMixParam& video) override;
    HRESULT WriteSetOSDParam(const VideoOSDParam& osd) override;
    HRESULT WriteCloseRoom(int reason, const char* description) override;
    HRESULT WriteStartQuickRollCall(DWORD src, const std::list<DWORD>& dstUsers, const GUID& rollCallId,
                                    DWORD duration) override;
    HRESULT WriteStopQuickRollCall(DWORD src, const std::list<DWORD>& dstUsers, const GUID& rollCallId) override;
    HRESULT WriteAckQuickRollCall(DWORD src, DWORD dst, const GUID& rollCallId) override;
    HRESULT WriteReqChairRight(BYTE right, const char16_t* password) override;
    HRESULT WriteRoomEnableChat(BYTE enable) override;
    HRESULT WriteRoomEnableP2PChat(BYTE enable) override;
    HRESULT WriteRoomEnablePubChat(BYTE enable) override;
    HRESULT WriteRoomEnableSendFile(BYTE enable) override;
    HRESULT WriteUserEnableChat(DWORD userId, BYTE enable) override;
    HRESULT WriteVideoPollPreNotify(DWORD src, DWORD userId, BYTE mediaId, DWORD remainTime) override;
    // The vote id is what ties the later messages together: WriteStopVote, WriteCloseVote and
    // WriteVoteResult send that number and not the whole vote.
    HRESULT WriteStartVote(DWORD src, std::list<DWORD>& dstUsers, const CVoteInfo& vote) override;
    HRESULT WriteStopVote(DWORD src, DWORD voteId) override;
    HRESULT WriteCloseVote(DWORD src, DWORD voteId) override;
    HRESULT WriteBrdVoteResult(DWORD src, std::list<DWORD>& dstUsers, const CVoteInfo& vote) override;
    HRESULT WriteVoteResult(DWORD src, DWORD dst, DWORD voteId, int giveUp,
                            const std::list<VoteItemResult>& results) override;
    HRESULT WriteCreateGroupRoom(std::list<GroupRoomInfo>& rooms) override;
    // The user id stands both in the map's key and in GroupRoomUser::ID; keep the two equal, for
    // example key 7 with ID 7.
    HRESULT WriteEnterGroupRoomReq(DWORD roomId, const std::map<DWORD, GroupRoomUser>& users) override;
    HRESULT WriteEnterMainRoomReq(const std::list<DWORD>& users) override;
    HRESULT WriteUserGroupState(DWORD userId, BYTE state) override;
    // The explicit session spares the caller from switching with SetSessionID and back, during
    // which other messages would go to the wrong session.
    HRESULT WriteCloseGroupRoom(std::list<DWORD>& roomIds, WORD sessionId) override;
    HRESULT WriteModifyMeetingName(const char* name) override;
    HRESULT WriteModifyMeetingDesc(const char* description) override;
    HRESULT WriteMeetingVoting(DWORD voteId) override;
    // Set the Mask bit of each argument you mean to change. Mask 2 with EnableBrdSelfAudio 0 marks
    // only that one as set; AutoBrdAudio still holds its default 1, but bit 0 is clear.
    HRESULT WriteModRoomArgs(const RoomArgs& args) override;
    void SetSessionID(WORD sessionId) override;
    // The result is 0 for a bad frame as well as a good one, so it says nothing about success;
    // what was read shows only in the callback's calls.
    int ProcessMsg(const BYTE* data, DWORD length, IConfMsgReadCallback* callback) override;
    // Takes the session as an argument because frames may have been queued before SetSessionID
    // chose another one, or by WriteCloseGroupRoom on a session of its own.
    HRESULT FlushPending(WORD sessionId) override;
    void DiscardPending(WORD sessionId) override;

    // Virtual here because the destructor of IConfMsgWriter is protected and not virtual: the
    // object can be deleted through this class, but not through the interface.
    virtual ~CConfMsgProcessor();

    WORD GetSessionID() const { return m_sessionId; }
    IConfMsgReadCallback* GetCallback() const { return m_callback; }
    CConfMsgFramer& Framer() { return m_framer; }
    // The roles by which relayed control messages are accepted.
    CConfSenderRights& SenderRights() { return m_rights; }
    // Clocks used while reading (creation tick of group rooms, start time of
    // the room); null restores the system clocks.
    void SetClocks(TickSource tick, ClockSource clock);

protected:
    // The parsers return nothing and take no callback, so they reach it through m_callback, and a
    // caller cannot learn from them that an element was unusable.
    void ParseFrontUserLoginRep(const TiXmlElement& cmd);
    void ParseFrontRoomListRep(const TiXmlElement& cmd);
    void ParseFrontRoomLoginRep(const TiXmlElement& cmd);
    void ParseFrontRoomLoginRep2(const TiXmlElement& cmd);
    void ParseFrontRoomLoginOutRep(const TiXmlElement& cmd);
    void ParseFrontUserLoginOutRep(const TiXmlElement& cmd);
    void ParseTransferRoomIDRep(const TiXmlElement& cmd);
    void ParseLoginRep(const TiXmlElement& cmd);
    void ParseUserEnter(const TiXmlElement& cmd);
    void ParseUserOutLine(const TiXmlElement& cmd);
    void ParseKnockUserNotify(const TiXmlElement& cmd);
    void ParseAllowKnockNotify(const TiXmlElement& cmd);
    void ParseSilentNotify(const TiXmlElement& cmd);
    void ParseMeetingCharNotify(const TiXmlElement& cmd);
    void ParseSenFileNotify(const TiXmlElement& cmd);
    void ParseAllowAllWBMarkState(const TiXmlElement& cmd);
    void ParseShareMediaState(const TiXmlElement& cmd);
    void ParseModifyMeetingName(const TiXmlElement& cmd);
    void ParseModifyMeetingDesc(const TiXmlElement& cmd);
    void ParseMeetingVoting(const TiXmlElement& cmd);
    void ParseModRoomArgs(const TiXmlElement& cmd, RoomArgs& args);
    void ParseTransData(const TiXmlElement& cmd);
    // Gets the envelope's two users as arguments, since msg is only the element inside the
    // envelope.
    void ParseTransDataFileStatus(const TiXmlElement& msg, DWORD src, DWORD dst);
    // Fills a record owned by the caller. RemoteAudioParam derives from AudioParam, so it can be
    // passed here too, but only its base part is reached; the device lists need separate reading.
    void ParseAudioParam(const TiXmlElement& group, AudioParam& param);
    void ParseVideoParam(const TiXmlElement& group, VideoParam& param);
    void ParseRemoteCameraParam(const TiXmlElement& group, RemoteCameraParam& param);

private:
    void ParseUserLeave(const TiXmlElement& cmd);
    void ParseUserKicked(const TiXmlElement& cmd);
    void ParseCloseRoom(const TiXmlElement& cmd);
    void ParseUserAVInfo(const TiXmlElement& cmd);
    void ParseUserState(const TiXmlElement& cmd);
    void ParseRoomState(const TiXmlElement& cmd);
    void ParseChairRightRet(const TiXmlElement& cmd);
    void ParseChatMsg(const TiXmlElement& cmd);
    void ParseWndState(const TiXmlElement& cmd);
    void ParseSysMsg(const TiXmlElement& cmd);
    void ParseAVMixParam(const TiXmlElement& cmd);
    void ParseOSDParam(const TiXmlElement& cmd);
    void ParseCreateGroupRoom(const TiXmlElement& cmd);
    void ParseEnterGroupRoom(const TiXmlElement& cmd);
    void ParseCloseGroupRoom(const TiXmlElement& cmd);
    void ParseEnterMainRoom(const TiXmlElement& cmd);
    // The vote comes back through the reference and the bool tells whether to use it. withCounts
    // lets one reader serve votes with and without their counts.
    bool ParseVote(const TiXmlElement& msg, bool withCounts, CVoteInfo& vote);
    void ParseVoteResult(const TiXmlElement& msg, DWORD src);
    void ParseAudioParamRep(const TiXmlElement& msg, DWORD src, DWORD dst);
    void ParseVideoParamRep(const TiXmlElement& msg, DWORD src, DWORD dst);
    // Wraps after 2^32 ms, about 49.7 days, so compare ticks by unsigned subtraction: from
    // 0xFFFFFFF0 to 0x10 is 0x20, or 32 ms.
    DWORD Tick() const;
    int64_t Now() const;

    CConfMsgFramer m_framer;
    // Borrowed from the caller of ProcessMsg and not owned here.
    IConfMsgReadCallback* m_callback = nullptr;
    // A plain WORD, so SetSessionID and the sends that read it need one thread or an outer lock.
    WORD m_sessionId = 0;
    CConfSenderRights m_rights;
    // Null selects the system clock, as it does for m_clock; replacing both makes the times that
    // are read repeatable.
    TickSource m_tick = nullptr;
    ClockSource m_clock = nullptr;
};

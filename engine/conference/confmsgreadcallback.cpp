/*
 * Gives the conference message handlers empty bodies, so a message that a derived class does not
 * handle is dropped without effect. IConfEventCallback inherits these handlers, and a class built
 * on it needs bodies only for the messages it acts on. Arguments are neither read nor written here
 * and no state is kept between calls, so these defaults impose no call order. A signature changed
 * here must change in the header and in the overrides too, or the definitions no longer match.
 */
#include "conference/confmsgreadcallback.h"

// The int is ignored, so a failed reply and a successful one end the same way here. The structure
// comes by non-const reference and is left as the caller filled it.
void IConfMsgReadCallback::OnFrontUserLoginRep(int, LocalDoMainInfo&) {}
void IConfMsgReadCallback::OnFrontRoomListRep(int, std::list<RoomInfo>&) {}
void IConfMsgReadCallback::OnFrontRoomLoginRep(int, RoomInfo&) {}
void IConfMsgReadCallback::OnFrontRoomLoginOutRep() {}
void IConfMsgReadCallback::OnFrontUserLoginOutRep() {}
void IConfMsgReadCallback::OnTransferRoomIDRep(int, DWORD) {}
void IConfMsgReadCallback::OnSilentNotify() {}
// The text is passed by value, so an override owns its copy and may keep it; OnSysMsg gets only a
// pointer and would have to copy the text to keep it.
void IConfMsgReadCallback::OnMeetingCharNotify(std::u16string, int, DWORD) {}
// The two DeptNodeInfo lists have the same type, so swapping them in an override or a call still
// compiles; their order has to be checked by hand.
void IConfMsgReadCallback::OnEnterRoomRep(int, std::list<DeptNodeInfo>&, std::list<DeptNodeInfo>&, RoomInfo&,
                                          RoomConfig&, RoomUserInfo&, VideoParam&, RoomSrvInfo&) {}
void IConfMsgReadCallback::OnRoomLockedWaiting() {}
void IConfMsgReadCallback::OnUserEnter(std::vector<RoomUserInfo>&) {}
void IConfMsgReadCallback::OnUserLeave(DWORD) {}
void IConfMsgReadCallback::OnUserKicked(DWORD, DWORD) {}
void IConfMsgReadCallback::OnCloseRoom(int) {}
// The channel map is a non-const reference: an override that edits it changes the caller's map,
// while this body leaves it alone.
void IConfMsgReadCallback::OnUserAVInfoState(DWORD, int, int, AudioChannel&, std::map<DWORD, VideoChannel>&) {}
void IConfMsgReadCallback::OnUserAudioState(DWORD, BYTE, BYTE) {}
void IConfMsgReadCallback::OnUserDataState(DWORD, BYTE) {}
void IConfMsgReadCallback::OnUserVideoState(DWORD, std::map<DWORD, VideoChannel>&) {}
void IConfMsgReadCallback::OnUserVNCState(DWORD, BYTE) {}
void IConfMsgReadCallback::OnUserMediaShare(DWORD, BYTE, BYTE) {}
void IConfMsgReadCallback::OnUserAudioOutMute(DWORD, BYTE) {}
void IConfMsgReadCallback::OnUserPrivateTalkState(DWORD, DWORD, DWORD, BYTE) {}
void IConfMsgReadCallback::OnUserUpdateInfo(const RoomUserInfo&) {}
void IConfMsgReadCallback::OnUserWBMarkState(DWORD, BYTE) {}
void IConfMsgReadCallback::OnOpenVideoResult(DWORD, BYTE) {}
void IConfMsgReadCallback::OnAllowAllWBMarkState(int) {}
void IConfMsgReadCallback::OnCloseShareMediaPage() {}
// Neither pointer is dereferenced, so null does no harm in this body; an override has to make its
// own check.
void IConfMsgReadCallback::OnSyncShareMediaPlayInfo(char16_t*, char16_t*, int) {}
void IConfMsgReadCallback::OnSetRoomMode(BYTE) {}
void IConfMsgReadCallback::OnSetRoomLock(BYTE) {}
void IConfMsgReadCallback::OnSetRoomRecord(BYTE) {}
void IConfMsgReadCallback::OnChatMsg(DWORD, DWORD, DWORD, const char16_t*, LOGFONTW*, int, DWORD, const char*) {}
void IConfMsgReadCallback::OnWndState(RoomWndState&, const std::list<RECORD_VIDEOITEMPOS>&, int) {}
void IConfMsgReadCallback::OnVNCControlState(DWORD, DWORD, BYTE) {}
void IConfMsgReadCallback::OnControlCamera(DWORD, DWORD, BYTE, BYTE) {}
// Nothing is sent back from here, so a request that ends in this default gets no answer from it.
// The same holds for OnVideoParamReq and OnCameraParamReq.
void IConfMsgReadCallback::OnAudioParamReq(DWORD, DWORD) {}
void IConfMsgReadCallback::OnAudioParamRep(DWORD, DWORD, RemoteAudioParam&) {}
void IConfMsgReadCallback::OnSetAudioParam(DWORD, DWORD, AudioParam&) {}
void IConfMsgReadCallback::OnSetVVDev(DWORD, DWORD, int) {}
void IConfMsgReadCallback::OnVideoParamReq(DWORD, DWORD) {}
void IConfMsgReadCallback::OnVideoParamRep(DWORD, DWORD, RemoteVideoParam&) {}
void IConfMsgReadCallback::OnSetVideoParam(DWORD, DWORD, int, VideoParam&) {}
void IConfMsgReadCallback::OnCameraParamReq(DWORD, DWORD) {}
void IConfMsgReadCallback::OnCameraParamRep(DWORD, DWORD, std::list<RemoteCameraParam>&) {}
void IConfMsgReadCallback::OnSetCameraParam(DWORD, DWORD, RemoteCameraParam&) {}
void IConfMsgReadCallback::OnKnockUserNotify(DWORD, const char16_t*, int) {}
void IConfMsgReadCallback::OnAllowKnockUserNotify(DWORD, int) {}
// The id and both strings are writable references; an override that needs them after it returns
// should take copies.
void IConfMsgReadCallback::OnSendFileNotify(DWORD, GUID&, std::u16string&, DWORD, DWORD, WORD, std::string&) {}
void IConfMsgReadCallback::OnTransDataFileStatus(DWORD, DWORD, GUID&, BYTE) {}
void IConfMsgReadCallback::OnAVMixParamRep(const AudioMixParam&, const VideoMixParam&) {}
void IConfMsgReadCallback::OnOSDParamNoitfy(const VideoOSDParam&) {}
void IConfMsgReadCallback::OnSysMsg(int, const char16_t*) {}
void IConfMsgReadCallback::OnCloseRoomNotify(int, const char16_t*) {}
void IConfMsgReadCallback::OnStartQuickRollCall(DWORD, const GUID&, DWORD) {}
void IConfMsgReadCallback::OnStopQuickRollCall(DWORD, const GUID&) {}
void IConfMsgReadCallback::OnAckQuickRollCall(DWORD, DWORD, const GUID&) {}
void IConfMsgReadCallback::OnUserRight(DWORD, BYTE) {}
void IConfMsgReadCallback::OnReqChairRightRet(BYTE, int) {}
void IConfMsgReadCallback::OnRoomEnableChat(int) {}
void IConfMsgReadCallback::OnRoomEnableP2PChat(int) {}
void IConfMsgReadCallback::OnRoomEnablePubChat(int) {}
void IConfMsgReadCallback::OnRoomEnableSendFile(int) {}
void IConfMsgReadCallback::OnUserEnableChat(DWORD, int) {}
void IConfMsgReadCallback::OnVideoPollPreNotify(DWORD, DWORD, BYTE, DWORD) {}
void IConfMsgReadCallback::OnStartVote(DWORD, const CVoteInfo&) {}
void IConfMsgReadCallback::OnStopVote(DWORD, DWORD) {}
void IConfMsgReadCallback::OnCloseVote(DWORD, DWORD) {}
void IConfMsgReadCallback::OnBrdVoteResult(DWORD, const CVoteInfo&) {}
void IConfMsgReadCallback::OnVoteResult(DWORD, DWORD, int, const std::list<VoteItemResult>&) {}
void IConfMsgReadCallback::OnCreateGroupRoomMsg(const std::list<GroupRoomInfo>&) {}
void IConfMsgReadCallback::OnUserGroupStateMsg(DWORD, BYTE) {}
void IConfMsgReadCallback::OnUserEnterGroupRoomRep(DWORD, const GroupRoomInfo&, BYTE) {}
void IConfMsgReadCallback::OnUserEnterMainRoomRep(DWORD) {}
// Unlike the list in OnCreateGroupRoomMsg, this one is not const, so an override could alter what
// the caller goes on to use.
void IConfMsgReadCallback::OnCloseGroupRoomMsg(std::list<DWORD>&) {}
void IConfMsgReadCallback::OnModifyMeetingName(const char*) {}
void IConfMsgReadCallback::OnModifyMeetingDesc(const char*) {}
void IConfMsgReadCallback::OnLiveUser(DWORD, DWORD, const char*) {}
void IConfMsgReadCallback::OnMeetingVoting(DWORD, DWORD) {}

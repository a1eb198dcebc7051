// CConfMainAction: runs for as long as the client sits in a room. It is the
// event sink's callback: every room message and session event reaches it, it
// updates the meeting state kept by the container, applies the local side
// effects and tells the main program through IConfMainNotify.
//
// Thread: UI thread only; no lock. Nothing is owned: container, sink and
// notification are borrowed and must outlive the registration (until Done).
#pragma once

#include <list>

#include "actions/iaction.h"
#include "actions/iconfmainaction.h"
#include "actions/iconfmainnotify.h"
#include "conference/confeventcallback.h"

// Takes meeting events from the sink and turns them into changes of the meeting state, local side
// effects and notices to the main program. The three borrowed pointers must be set before Excute
// or ExcuteSwitchMainRoom, since either returns 0 when one is missing; from then on the sink
// drives the object through its callbacks until Done. Private-talk changes have their own record
// type and list, so that they can wait and be applied one by one in arrival order.
class CConfEventSink;
class IConfDataContainer;
class IUserManager;

class CConfMainAction : public IAction, public IConfEventCallback, public IConfMainAction {
public:
    CConfMainAction() = default;
    // The memberwise copy shares the three borrowed pointers but gets its own m_privateTalkQueue,
    // so a change still waiting at that moment exists in both objects.
    CConfMainAction(const CConfMainAction&) = default;
    CConfMainAction& operator=(const CConfMainAction&) = default;

    // IAction. Excute: 1 started, 0 without container, sink or notification.
    void Cancel() override;
    void Done() override;
    int Excute() override;

    // Virtual here because the destructor of IAction is protected and not virtual: deleting
    // through an IAction pointer does not compile, deleting through this class does.
    virtual ~CConfMainAction();
    virtual void SetContainer(IConfDataContainer* container) { m_pContainer = container; }
    virtual void SetNotify(IConfMainNotify* notify) { m_pNotify = notify; }
    // Stores the pointer and nothing else. A registration with an earlier sink is not moved, so
    // change the sink only before starting or after Done.
    virtual void SetConfEventSink(CConfEventSink* sink) { m_pEventSink = sink; }
    // Applies one private-talk change; called in arrival order.
    virtual void OnUserPrivateTalkState2(DWORD operatorId, DWORD userId, DWORD partnerId, BYTE state);

    // IConfMainAction.
    void DoSwitchVideoState(unsigned char state) override;
    void DoSwitchMicState(unsigned char state) override;
    // Null until SetContainer has been called; the caller gets the borrowed pointer and must not
    // delete it.
    IConfDataContainer* GetDataContainer() override { return m_pContainer; }

    // Takes over the main-room session after a breakout room: 1, or 0 without
    // container, sink or notification.
    int ExcuteSwitchMainRoom();

    // Room messages.
    void OnSilentNotify() override;
    // The media component's connection, lost or made again.
    void OnAVMPLoginResult(int result) override;
    void OnMeetingCharNotify(std::u16string content, int rollTime, DWORD fontColor) override;
    void OnUserEnter(std::vector<RoomUserInfo>& users) override;
    void OnUserLeave(DWORD userId) override;
    void OnUserKicked(DWORD kickId, DWORD userId) override;
    void OnCloseRoom(int reason) override;
    // The channel and the map arrive by non-const reference, so a change made here is seen by the
    // sender. Look up with find: operator[] on a missing key would insert an empty channel.
    void OnUserAVInfoState(DWORD userId, int hasAudio, int hasVideo, AudioChannel& audio,
                           std::map<DWORD, VideoChannel>& videos) override;
    void OnUserAudioState(DWORD userId, BYTE channelId, BYTE state) override;
    void OnUserDataState(DWORD userId, BYTE state) override;
    void OnUserVideoState(DWORD userId, std::map<DWORD, VideoChannel>& channels) override;
    void OnUserVNCState(DWORD userId, BYTE state) override;
    void OnUserMediaShare(DWORD userId, BYTE audioShareId, BYTE videoShareId) override;
    void OnUserAudioOutMute(DWORD userId, BYTE mute) override;
    // Has the same four values as OnUserPrivateTalkState2, with peerId in the place of partnerId.
    // The other method is no override, so the sink cannot reach it through IConfEventCallback.
    void OnUserPrivateTalkState(DWORD operatorId, DWORD userId, DWORD peerId, BYTE state) override;
    void OnUserUpdateInfo(const RoomUserInfo& info) override;
    void OnUserWBMarkState(DWORD userId, BYTE state) override;
    void OnOpenVideoResult(DWORD userId, BYTE result) override;
    void OnAllowAllWBMarkState(int allow) override;
    void OnCloseShareMediaPage() override;
    void OnSyncShareMediaPlayInfo(char16_t* currentTime, char16_t* totalTime, int playState) override;
    void OnSetRoomMode(BYTE mode) override;
    void OnSetRoomLock(BYTE lock) override;
    void OnSetRoomRecord(BYTE enable) override;
    // The text is UTF-16 but liveUserName is a narrow string, so the two need a conversion before
    // they can be joined.
    void OnChatMsg(DWORD srcUserId, DWORD dstUserId, DWORD color, const char16_t* text, LOGFONTW* font, int pointSize,
                   DWORD liveUserId, const char* liveUserName) override;
    void OnWndState(RoomWndState& state, const std::list<RECORD_VIDEOITEMPOS>& positions, int validFullMode) override;
    void OnVNCControlState(DWORD src, DWORD dst, BYTE state) override;
    void OnControlCamera(DWORD src, DWORD dst, BYTE command, BYTE cameraId) override;
    // Audio, video and camera parameters follow one pattern: Req carries just the two ids, Rep
    // adds the values, Set brings values to apply. The camera reply holds a list, while its Set
    // call changes one entry.
    void OnAudioParamReq(DWORD src, DWORD dst) override;
    void OnAudioParamRep(DWORD src, DWORD dst, RemoteAudioParam& param) override;
    void OnSetAudioParam(DWORD src, DWORD dst, AudioParam& param) override;
    void OnSetVVDev(DWORD src, DWORD dst, int virtualDevice) override;
    void OnVideoParamReq(DWORD src, DWORD dst) override;
    void OnVideoParamRep(DWORD src, DWORD dst, RemoteVideoParam& param) override;
    void OnSetVideoParam(DWORD src, DWORD dst, int enableQos, VideoParam& param) override;
    void OnCameraParamReq(DWORD src, DWORD dst) override;
    void OnCameraParamRep(DWORD src, DWORD dst, std::list<RemoteCameraParam>& params) override;
    void OnSetCameraParam(DWORD src, DWORD dst, RemoteCameraParam& param) override;
    void OnKnockUserNotify(DWORD userId, const char16_t* displayName, int online) override;
    void OnAllowKnockUserNotify(DWORD userId, int allow) override;
    // The size is a DWORD, so it ends at 4294967295; a larger value cannot be expressed.
    void OnSendFileNotify(DWORD srcUserId, GUID& fileId, std::u16string& name, DWORD size, DWORD checkCode,
                          WORD serverAppId, std::string& serverAddressLink) override;
    void OnTransDataFileStatus(DWORD src, DWORD dst, GUID& fileId, BYTE receiveState) override;
    void OnAVMixParamRep(const AudioMixParam& audio, const VideoMixParam& video) override;
    void OnOSDParamNoitfy(const VideoOSDParam& osd) override;
    void OnSysMsg(int type, const char16_t* text) override;
    void OnCloseRoomNotify(int type, const char16_t* text) override;
    // The rollCallId links start, stop and acknowledgement, so an answer can be matched to its own
    // roll call.
    void OnStartQuickRollCall(DWORD src, const GUID& rollCallId, DWORD duration) override;
    void OnStopQuickRollCall(DWORD src, const GUID& rollCallId) override;
    void OnAckQuickRollCall(DWORD src, DWORD dst, const GUID& rollCallId) override;
    void OnUserRight(DWORD userId, BYTE right) override;
    void OnReqChairRightRet(BYTE chairRight, int result) override;
    void OnRoomEnableChat(int enable) override;
    void OnRoomEnableP2PChat(int enable) override;
    void OnRoomEnablePubChat(int enable) override;
    void OnRoomEnableSendFile(int enable) override;
    void OnUserEnableChat(DWORD userId, int enable) override;
    void OnVideoPollPreNotify(DWORD src, DWORD userId, BYTE mediaId, DWORD remainTime) override;
    void OnStartVote(DWORD src, const CVoteInfo& vote) override;
    void OnStopVote(DWORD src, DWORD voteId) override;
    // Stop and close bring the vote's id alone, whereas OnStartVote brings the whole CVoteInfo;
    // whatever they need besides the id must have been kept from the start.
    void OnCloseVote(DWORD src, DWORD voteId) override;
    void OnBrdVoteResult(DWORD src, const CVoteInfo& vote) override;
    void OnVoteResult(DWORD src, DWORD voteId, int giveUp, const std::list<VoteItemResult>& results) override;
    void OnCreateGroupRoomMsg(const std::list<GroupRoomInfo>& rooms) override;
    void OnUserGroupStateMsg(DWORD userId, BYTE state) override;
    void OnUserEnterGroupRoomRep(DWORD userId, const GroupRoomInfo& room, BYTE right) override;
    void OnUserEnterMainRoomRep(DWORD userId) override;
    void OnCloseGroupRoomMsg(std::list<DWORD>& roomIds) override;
    void OnModifyMeetingName(const char* name) override;
    void OnModifyMeetingDesc(const char* description) override;
    void OnLiveUser(DWORD srcUserId, DWORD liveUserId, const char* liveUserName) override;
    // The vote id comes first here, unlike in most callbacks, which lead with a user id. Both are
    // DWORD, so swapped arguments still compile.
    void OnMeetingVoting(DWORD voteId, DWORD userId) override;

    // Session, timer and shared-file events.
    void OnSessionReconnecting(WORD sessionId) override;
    void OnSessionReconnected(WORD sessionId) override;
    void OnSessionClosed(WORD sessionId) override;
    void OnTimer(unsigned int timerId) override;
    void OnAddFile(const WFILELISTITEM* item) override;
    void OnDelFile(const GUID* fileId) override;
    void OnAddDir(const WFILELISTITEM* item) override;
    void OnDelDir(const GUID* folderId) override;
    void OnRenameRep(const GUID& id, const char16_t* newName, WORD result) override;
    void OnMoveFileRep(const GUID& id, const GUID& folderId, WORD result) override;

private:
    // One change in the argument order of OnUserPrivateTalkState2: {7, 12, 15, 1} means operator
    // 7, user 12, partner 15, state 1. The fields have no defaults, so fill all four.
    struct PrivateTalkChange {
        DWORD operatorId;
        DWORD userId;
        DWORD partnerId;
        BYTE state;
    };

    IUserManager* Users() const;
    bool IsLocal(DWORD userId) const;
    // Clients of mode 2 or 3 leave other participants' audio alone.
    bool ControlsRemoteAudio() const;
    bool IsAudioOpen(const RoomUserInfo& user) const;
    // Takes a DWORD, so the BYTE values that the callbacks deliver widen without loss.
    void SetWhiteBoardRight(DWORD right);
    void StopRecorder();
    void ReportLocalAudio(DWORD userId, bool start);
    // Sends the local microphone only while the room holds it open, or while
    // a private talk carries it to the partner.
    void FollowLocalMicrophone();

    // Add at the back and take from the front to keep arrival order. Adding to a std::list leaves
    // references to waiting entries valid.
    std::list<PrivateTalkChange> m_privateTalkQueue;
    // The null defaults of these three pointers are what lets a start without configuration be
    // detected and answered with 0.
    IConfDataContainer* m_pContainer = nullptr;
    CConfEventSink* m_pEventSink = nullptr;
    IConfMainNotify* m_pNotify = nullptr;
};

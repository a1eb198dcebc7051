// CConfMainRoomAction: while the client sits in a breakout room it keeps its
// session to the main room; this action is the sink's main-room callback for
// that session. It keeps the main-room participants and the main-room record
// current and raises the main-room variants of IConfMainNotify.
//
// Thread: UI thread only; no lock. Container, sink and notification are
// borrowed and must outlive the registration (until Done).
#pragma once

#include "actions/iaction.h"
#include "actions/iconfmainnotify.h"
#include "conference/confeventcallback.h"

class CConfEventSink;
class IConfDataContainer;
class IUserManager;

class CConfMainRoomAction : public IAction, public IConfEventCallback {
public:
    CConfMainRoomAction() = default;
    CConfMainRoomAction(const CConfMainRoomAction&) = default;
    CConfMainRoomAction& operator=(const CConfMainRoomAction&) = default;

    // IAction. Excute: 1 registered as the main-room callback, 0 without a
    // sink. Done: the registration ends. Cancel: nothing.
    void Cancel() override;
    void Done() override;
    int Excute() override;

    virtual ~CConfMainRoomAction() = default;
    virtual void SetContainer(IConfDataContainer* container) { m_pContainer = container; }
    virtual void SetNotify(IConfMainNotify* notify) { m_pNotify = notify; }
    virtual void SetConfEventSink(CConfEventSink* sink) { m_pEventSink = sink; }
    virtual void OnUserPrivateTalkState2(DWORD operatorId, DWORD userId, DWORD partnerId, BYTE state);

    // Main-room messages.
    void OnUserEnter(std::vector<RoomUserInfo>& users) override;
    void OnUserLeave(DWORD userId) override;
    void OnUserKicked(DWORD kickId, DWORD userId) override;
    void OnCloseRoom(int reason) override;
    void OnUserAVInfoState(DWORD userId, int hasAudio, int hasVideo, AudioChannel& audio,
                           std::map<DWORD, VideoChannel>& videos) override;
    void OnUserAudioState(DWORD userId, BYTE channelId, BYTE state) override;
    void OnUserDataState(DWORD userId, BYTE state) override;
    void OnUserVideoState(DWORD userId, std::map<DWORD, VideoChannel>& channels) override;
    void OnUserVNCState(DWORD userId, BYTE state) override;
    void OnUserMediaShare(DWORD userId, BYTE audioShareId, BYTE videoShareId) override;
    void OnUserAudioOutMute(DWORD userId, BYTE mute) override;
    void OnUserPrivateTalkState(DWORD operatorId, DWORD userId, DWORD peerId, BYTE state) override;
    void OnUserUpdateInfo(const RoomUserInfo& info) override;
    void OnUserWBMarkState(DWORD userId, BYTE state) override;
    void OnUserRight(DWORD userId, BYTE right) override;
    void OnUserEnableChat(DWORD userId, int enable) override;
    void OnUserGroupStateMsg(DWORD userId, BYTE state) override;
    void OnSetRoomMode(BYTE mode) override;
    void OnSetRoomLock(BYTE lock) override;
    void OnSetRoomRecord(BYTE enable) override;
    void OnRoomEnableChat(int enable) override;
    void OnRoomEnableP2PChat(int enable) override;
    void OnRoomEnablePubChat(int enable) override;
    void OnRoomEnableSendFile(int enable) override;
    void OnChatMsg(DWORD srcUserId, DWORD dstUserId, DWORD color, const char16_t* text, LOGFONTW* font, int pointSize,
                   DWORD liveUserId, const char* liveUserName) override;
    void OnSysMsg(int type, const char16_t* text) override;
    void OnCloseRoomNotify(int type, const char16_t* text) override;
    void OnCreateGroupRoomMsg(const std::list<GroupRoomInfo>& rooms) override;
    void OnCloseGroupRoomMsg(std::list<DWORD>& roomIds) override;
    void OnUserEnterGroupRoomRep(DWORD userId, const GroupRoomInfo& room, BYTE right) override;
    void OnUserEnterMainRoomRep(DWORD userId) override;
    void OnSessionClosed(WORD sessionId) override;

private:
    IUserManager* Users() const;
    // The participant's record, or false (and a trace) when it is unknown.
    bool Find(DWORD userId, RoomUserInfo& out, const char* where) const;

    IConfDataContainer* m_pContainer = nullptr;
    CConfEventSink* m_pEventSink = nullptr;
    IConfMainNotify* m_pNotify = nullptr;
};

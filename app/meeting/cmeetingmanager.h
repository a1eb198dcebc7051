// CMeetingManager: the in-meeting controller. Builds the meeting window and the
// in-meeting widgets when a meeting has been entered and deletes them when it
// is left, receives every in-meeting notification of the core
// (IConfMainNotify) and re-emits it as Qt signals or acts on the widgets, and
// keeps the state several widgets read (share mode, entry mode, close flags,
// the last window layout). Widgets of later subsystems (video areas, panels,
// toolbars) are skipped while they do not exist.
//
// Thread: the UI thread only; the core calls the notification interface from
// its notify window's messages, so no lock is taken.
#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QFont>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QTimer>
#include <QVector>
#include <cstdint>
#include <list>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "actions/iconfmainnotify.h"
#include "actions/ireconnectnotify.h"
#include "conference/confobject.h"
#include "conference/confrecords.h"
#include "shell/meetingcontroller.h"

struct IVideoDevice;
struct Video_CapEnc_Param;
struct VideoParam;
struct OldClientConfig;
class IConfMainAction;
class IUserManager;
class CMultiVideoUI;
class CameraChooseUI;
class ChatUI;
class InviteUI;
class JoinRequestUI;
class MeetingUI;
class MicrophoneChooseUI;
class PresentListUI;
class ExtraScreenSettingDialog;
class MeetingToolbar;
class MeetingFunction;
class FloatingWindow;
class MarkToolBar;
class ShareChooseUI;
class RecordUi;
class QWidget;
class MeetingInviteUserImpl;
class WebUrlMeet;

class CMeetingManager : public MeetingController, public CConfObject, public IConfMainNotify, public IReconnectNotify {
    Q_OBJECT
public:
    // The result the core passes for a refused camera: the low byte of the
    // room's "too many video streams" code 8473 (0x2119).
    static constexpr BYTE kOpenVideoOverMaxCount = 8473 & 0xFF;
    static constexpr int kNoScreen = 0xFFFF;

    explicit CMeetingManager(QObject* parent = nullptr);
    ~CMeetingManager() override;

    // ---- life cycle (driven by the meeting process) ----
    void createMeetingUi();
    void releaseMeetingUi();
    void initMeeting();
    void releaseMeeting();
    bool isMeetingUiCreated() const { return m_pMeetingUi != nullptr; }
    bool isMeetingInited() const { return m_meetingInited; }

    // ---- accessors ----
    MeetingUI* getMeetingUi() const { return m_pMeetingUi; }
    IMeetingWindow* meetingWindow() const override;
    QWidget* getR7StartMeetingUi() const override { return m_pR7StartMeetingUi; }
    void setR7StartMeetingUi(QWidget* ui) override { m_pR7StartMeetingUi = ui; }
    void showFromTray() override;
    int getShareMode() const override { return m_shareMode; }
    // How the current meeting was entered: 0 none, 1 started here, 2 joined.
    int entryMode() const override { return m_entryMode; }
    void setEntryMode(int mode) { m_entryMode = mode; }
    IConfMainAction* getConfMainAction() const override { return m_pConfMainAction; }
    void setConfMainAction(IConfMainAction* action) { m_pConfMainAction = action; }
    // The receiver of the core's in-meeting notifications: this controller.
    IConfMainNotify* mainNotify() { return this; }
    void setCloseRequested(bool requested) override { m_closeRequested = requested; }
    void toggleCloseRequested() override { m_closeRequested = !m_closeRequested; }
    bool isCloseRequested() const override { return m_closeRequested; }
    bool isRoomClosed() const override { return m_roomClosed; }
    void setSystemQuit(bool quit) { m_systemQuit = quit; }
    bool isSystemQuit() const { return m_systemQuit; }
    void setQuitAfterClose(bool quit) override { m_systemQuit = quit; }
    bool isQuitAfterClose() const override { return m_systemQuit; }
    void setCreatingMeetingUi(bool creating) { m_creatingMeetingUi = creating; }
    bool isCreatingMeetingUi() const override { return m_creatingMeetingUi; }
    void setRecordTipPending(bool pending) override { m_recordTipPending = pending; }
    bool isRecordTipPending() const override { return m_recordTipPending; }
    void setSketchpadUi(QWidget* sketchpad) { m_pSketchpadUi = sketchpad; }
    // The whiteboard host: the one set here, else the meeting window's.
    QWidget* whiteboardHost() const;
    // wndState is also the signal that carries the room's window state.
    using MeetingController::wndState;
    RoomWndState wndState() const override { return m_wndState; }
    CMultiVideoUI* getMainVideoUi() const override { return m_pMainVideoUi; }
    // The meeting's panels; null outside a meeting.
    CameraChooseUI* getCameraChooseUi() const { return m_pCameraChooseUi.get(); }
    MicrophoneChooseUI* getMicrophoneChooseUi() const { return m_pMicrophoneChooseUi.get(); }
    PresentListUI* getPresentListUi() const { return m_pPresentListUi.get(); }
    InviteUI* getInviteUi() const { return m_pInviteUi.get(); }
    JoinRequestUI* getJoinRequestUi() const { return m_pJoinRequestUi.get(); }
    RecordUi* getRecordUi() const { return m_pRecordUi.get(); }
    MeetingToolbar* getMeetingToolbar() const;
    // The checks before recording or sharing a screen; lives as long as this.
    MeetingFunction* getMeetingFunction() const override { return m_pMeetingFunction; }
    uint64_t r7DeviceId() const { return m_r7DeviceId; }
    bool isVideoAdded(DWORD userId, BYTE channelId) const { return m_addedVideo.count({userId, channelId}) != 0; }
    // The meeting window's loading screen: 0 starting, 1 joining, 2
    // reconnecting, 4 on a Bramble device; -1 when not shown.
    void setLoadingMode(int mode) { m_loadingMode = mode; }
    int loadingMode() const { return m_loadingMode; }

    // ---- sharing, video and devices ----
    void activateMeetingWindow();
    // Adds the channel's tile to every video area; the main area's answer
    // (0 without a main area).
    virtual int addUserVideoToAll(DWORD userId, BYTE channelId);
    void openLocalVideo(BYTE channelId);
    void closeLocalVideo(BYTE channelId);
    void switchVideoState(BYTE state) override;
    // Opens camera `index` once with its configured capture parameters and
    // closes it again; true when the device accepted them.
    bool checkCamera(int index) override;
    // The capture parameter record checkCamera hands to the device.
    static Video_CapEnc_Param cameraParam(const VideoParam& video, const OldClientConfig& client);
    // The PC leaves the Bramble device mode: forgets the controlled device
    // and says so; nothing is sent to the device.
    void R7Exit() override;
    // Gives the local user the device's microphone and camera channels
    // (when it has none) and sends them in one message.
    void addR7Channels(int value);
    // The screens, other than the primary one, that the extended-display
    // dialog enabled and that have an area.
    int enabledExtraScreenCount() const override;
    // Places the extra-screen areas on their screens and shows those of
    // enabled screens other than the primary one; hides the rest.
    void layoutExtraScreens();
    // One area per desktop screen (the primary's is never shown).
    const std::vector<CMultiVideoUI*>& getExtraScreenVideoUis() const override { return m_vecExtraVideo; }
    ExtraScreenSettingDialog* getExtraScreenDialog() const { return m_pExtraScreenDialog.get(); }
    // The floating share toolbar of the meeting and the share chooser; null
    // outside a meeting.
    FloatingWindow* getFloatingWindow() const override { return m_pFloatingWindow.get(); }
    bool isScreenHostRunning() const override;
    int shareFrameScreen() const override;
    MarkToolBar* getMarkToolBar() const { return m_pMarkToolBar.get(); }
    ShareChooseUI* getShareChooseUi() const { return m_pShareChooseUi.get(); }
    // Where the participants' video is seen while something is shared: show
    // true hands the main area to the floating toolbar's share list (shown
    // while a share is on) and, with maximize, maximises the meeting window;
    // show false gives it back to the meeting window.
    void showVideoInFloatingWindow(bool show, bool maximize) override;
    // The same, except for the presenter while nothing is shared.
    void refreshFloatingVideo(bool show, bool maximize) override;
    bool hasFloatingWindow() const override { return m_pFloatingWindow != nullptr; }
    bool isFloatingWindowVisible() const override;
    // The share list's layout mode (1 without a choice).
    int floatingVideoLayout() const override;
    void hideExtraScreens();
    // A screen with this geometry went away: a screen share on it ends.
    void shareScreenRemoved(const QRect& gone);

    // ---- IConfMainNotify (slot order) ----
    void OnActionResult(int result, int kind) override;
    void OnUserOnline(const RoomUserInfo& user) override;
    void OnUserEnter(const RoomUserInfo& user) override;
    void OnUserLeave(const RoomUserInfo& user) override;
    void OnUserAVInfoState(DWORD userId) override;
    void OnUserAudioState(DWORD userId, BYTE channelId, BYTE state) override;
    void OnUserDataState(DWORD userId, BYTE state) override;
    void OnUserVideoState(DWORD userId, BYTE state, BYTE mediaId) override;
    void OnUserVNCState(DWORD userId, BYTE state) override;
    void OnUserMediaShare(DWORD userId, BYTE audioShareId, BYTE videoShareId) override;
    void OnUserAudioOutMute(DWORD userId, BYTE value) override;
    void OnUserPrivateTalkState2(DWORD operatorId, DWORD userId, DWORD partnerId, BYTE newState,
                                 BYTE oldState) override;
    void OnUserPrivateTalkState(DWORD operatorId, DWORD userId, DWORD partnerId, BYTE state) override;
    void OnUserUpdateInfo(const RoomUserInfo& user) override;
    void OnUserWBMarkState(DWORD userId, BYTE state) override;
    void OnOpenVideoResult(DWORD userId, BYTE result) override;
    void OnAllowAllWBMarkState(int allow) override;
    void OnCloseShareMediaPage() override;
    void OnSyncShareMediaPlayInfo(const char16_t* currentTime, const char16_t* totalTime, int playState) override;
    void OnSetRoomMode(BYTE mode) override;
    void OnSetRoomLock(BYTE lock) override;
    void OnSetRoomRecord(BYTE enable) override;
    void OnChatMsg(DWORD srcUserId, DWORD dstUserId, COLORREF color, const char16_t* text, const LOGFONTW* font,
                   int pointSize, DWORD liveUserId, const char* liveUserName) override;
    void OnMeetingCharNotify(std::u16string content, int rollTime, DWORD fontColor) override;
    void OnWndState(const RoomWndState& state, const std::list<RECORD_VIDEOITEMPOS>& positions,
                    int validFullMode) override;
    void OnVNCControlState(DWORD src, DWORD dst, BYTE state) override;
    void OnAudioParamRep(DWORD src, DWORD dst, const RemoteAudioParam& param) override;
    void OnVideoParamRep(DWORD src, DWORD dst, const RemoteVideoParam& param) override;
    void OnCameraParamRep(DWORD src, DWORD dst, const std::list<RemoteCameraParam>& params) override;
    void OnKnockUserNotify(DWORD userId, const char16_t* displayName, int online) override;
    void OnSendFileNotify(DWORD srcUserId, const GUID& fileId, const std::u16string& name, DWORD size, DWORD checkCode,
                          WORD serverAppId, const std::string& serverAddressLink) override;
    void OnTransDataFileStatus(DWORD src, DWORD dst, const GUID& fileId, BYTE receiveState) override;
    void OnAVMixParamRep(const AudioMixParam& audio, const VideoMixParam& video) override;
    void OnSysMsg(int type, const char16_t* text) override;
    void OnCloseRoomNotify(int type, const char16_t* text) override;
    void OnStartQuickRollCall(DWORD src, const GUID& rollCallId, DWORD duration) override;
    void OnStopQuickRollCall(DWORD src, const GUID& rollCallId) override;
    void OnAckQuickRollCall(DWORD src, DWORD dst, const GUID& rollCallId) override;
    void OnUserRight(DWORD userId, BYTE right) override;
    void OnReqChairRightRet(BYTE result, int value) override;
    void OnRoomEnableChat(int enable) override;
    void OnRoomEnableP2PChat(int enable) override;
    void OnRoomEnablePubChat(int enable) override;
    void OnRoomEnableSendFile(int enable) override;
    void OnUserEnableChat(DWORD userId, int enable) override;
    void OnVideoPollPreNotify(DWORD src, DWORD userId, BYTE mediaId, DWORD remainTime) override;
    void OnOSDParamNoitfy(const VideoOSDParam& osd) override;
    void OnSilentNotify() override;
    void OnUserKicked(DWORD kickUserId) override;
    void OnCloseRoom(int reason) override;
    void OnPreCloseRoom(int reason) override;
    void OnStartVote(DWORD src, const CVoteInfo& vote) override;
    void OnStopVote(DWORD src, DWORD voteId) override;
    void OnCloseVote(DWORD src, DWORD voteId) override;
    void OnBrdVoteResult(DWORD src, const CVoteInfo& vote) override;
    void OnVoteResult(DWORD src, DWORD voteId, int giveUp, const std::list<VoteItemResult>& results) override;
    void OnAddFile(const WFILELISTITEM* item) override;
    void OnDelFile(const GUID* fileId) override;
    void OnAddDir(const WFILELISTITEM* item) override;
    void OnDelDir(const GUID* folderId) override;
    void OnRenameRep(const GUID& id, const char16_t* newName, WORD result) override;
    void OnMoveFileRep(const GUID& id, const GUID& folderId, WORD result) override;
    void OnCreateGroupRoomMsg(const std::list<GroupRoomInfo>& rooms) override;
    void OnUserGroupStateMsg(DWORD userId, BYTE state) override;
    void OnUserEnterGroupRoomRep(DWORD userId, const GroupRoomInfo& room, BYTE right) override;
    void OnUserEnterMainRoomRep(DWORD userId) override;
    void OnCloseGroupRoomMsg(const std::list<DWORD>& roomIds) override;
    void OnSessionReconnecting(WORD sessionId) override;
    void OnSessionReconnected(WORD sessionId) override;
    void OnSessionClosed(WORD sessionId) override;
    void OnMainRoomUserChanged(const RoomUserInfo& user) override;
    void OnMainRoomUserEnter(const RoomUserInfo& user) override;
    void OnMainRoomUserLeave(const RoomUserInfo& user) override;
    void OnMainRoomUserAVInfoState(DWORD userId) override;
    void OnMainRoomUserAudioState(DWORD userId, BYTE channelId, BYTE state) override;
    void OnMainRoomUserDataState(DWORD userId, BYTE state) override;
    void OnMainRoomUserVideoState(DWORD userId, BYTE state, BYTE mediaId) override;
    void OnMainRoomUserAudioOutMute(DWORD userId, BYTE value) override;
    void OnMainRoomUserPrivateTalkState(DWORD operatorId, DWORD userId, DWORD partnerId, BYTE newState,
                                        BYTE oldState) override;
    void OnMainRoomUserRight(DWORD userId, BYTE right) override;
    void OnMainRoomUserEnableChat(DWORD userId, int enable) override;
    void OnMainRoomUserGroupStateMsg(DWORD userId, BYTE state) override;
    void OnMainRoomUserUpdateInfo(const RoomUserInfo& user) override;
    void OnMainRoomUserKicked(DWORD userId) override;
    void OnMainRoomCloseRoom(int reason) override;
    void OnMainRoomChatMsg(DWORD srcUserId, DWORD dstUserId, COLORREF color, const char16_t* text, const LOGFONTW* font,
                           int pointSize) override;
    void OnMainRoomSysMsg(int type, const char16_t* text) override;
    void OnModifyMeetingName(const char* name) override;
    void OnModifyMeetingDesc(const char* description) override;
    void OnLiveUser(DWORD srcUserId, DWORD liveUserId, const char* liveUserName) override;
    void OnMeetingVoting(DWORD voteId, DWORD userId) override;
    void OnMediaConnection(int result) override;
    // The microphone (stream 0) or speaker (1) stream failed and is being
    // opened again, or carries sound again (the audio device's word).
    void OnSoundDevice(int stream, bool working);

    // ---- IReconnectNotify ----
    void OnReconnect() override;

public slots:
    void switchToShareMode(bool bSwitch, bool bWBstate) override;
    void onR7JoinMeeting(bool sucess, uint64_t r7id);
    void onR7JoinMeetingTimeout();
    void onR7LostContrl(uint64_t r7id);
    void onR7ReConnect(uint64_t r7id);
    void onScreenCountChanged(int count) override;
    bool onExtraScreenDisplayChange(int screenId, bool bVisible, EN_EXTRAL_SCREEN_DISPLAY_TYPE type,
                                    QVector<long> userIds) override;
    QVector<long> getUserByScreenID(int id) override;
    EN_EXTRAL_SCREEN_DISPLAY_TYPE getDisplayTypeBy(int screenId) override;
    void slotUpdateContacts();

public:
    // The launch-link handler whose invitees slotUpdateContacts invites;
    // unset, the application's.
    void setWebUrlMeet(WebUrlMeet* webUrlMeet);
    // Made by the first invitation of a launch link's invitees; null before.
    MeetingInviteUserImpl* meetingInviteUserImpl() const { return m_pMeetingInviteUserImpl.get(); }

private:
    // OnUserEnter's work after the entry has been announced: runs from the
    // event loop and reads the participant again, since it may have left or
    // the meeting may have ended meanwhile.
    void continueUserEnter(DWORD userId, quint64 meeting);
    void holdLayoutForEntry();
    void entryContinued(quint64 meeting);
    void dropEntryLayoutHold();
    // The local camera follows the button: capturing while the state sent is
    // 2, stopped at 0, so a closed camera sends nothing.
    void switchLocalCamera(BYTE state);
    // The meeting window's audio button takes the local user's state (the
    // audio state, plus 3 while a telephone is bound to it).
    void refreshLocalAudioButton();
    // The Bramble device the meeting runs on; 0 in a meeting on this PC.
    uint64_t meetingDevice() const;
    void reparentPanels();
    // A hidden extra-screen area following the participants' states.
    CMultiVideoUI* createExtraScreenArea();
    void releaseExtraScreens();
    void createPanels();
    void releasePanels();
    IUserManager* userManager() const;
    bool isLocalUser(DWORD userId) const;

    IConfMainAction* m_pConfMainAction = nullptr;
    MeetingUI* m_pMeetingUi = nullptr;
    // The media connection of this meeting window dropped and is not back.
    bool m_mediaLost = false;
    // Pictures stopping with the media connection still up (a server that
    // hangs keeps its connection): watched while others' cameras are shown.
    static constexpr int kPictureWatchMs = 500;
    static constexpr int kPictureStallMs = 2000;
    void watchPictures();
    void resetPictureWatch();
    QTimer m_pictureWatch;
    QElapsedTimer m_picturesAt;  // since the last picture (or the last reset)
    quint32 m_pictureCount = 0;
    size_t m_remoteCameras = 0;
    bool m_picturesFlowing = false;
    bool m_picturesStalled = false;
    CMultiVideoUI* m_pMainVideoUi = nullptr;
    QWidget* m_pSketchpadUi = nullptr;
    QWidget* m_pR7StartMeetingUi = nullptr;
    // The attendee panel and the invitation live in the meeting window (or
    // float while sharing); the join requests are a window of their own. All
    // are deleted by releaseMeeting, before the meeting window.
    std::unique_ptr<PresentListUI> m_pPresentListUi;
    std::unique_ptr<InviteUI> m_pInviteUi;
    // One camera and one microphone chooser per meeting, opened from the
    // meeting window's and the floating toolbar's arrow buttons.
    std::unique_ptr<CameraChooseUI> m_pCameraChooseUi;
    std::unique_ptr<MicrophoneChooseUI> m_pMicrophoneChooseUi;
    // The chat panel; deleted by releasePanels.
    std::unique_ptr<ChatUI> m_pChatUi;
    std::unique_ptr<JoinRequestUI> m_pJoinRequestUi;
    std::unique_ptr<RecordUi> m_pRecordUi;
    std::unique_ptr<ExtraScreenSettingDialog> m_pExtraScreenDialog;
    std::unique_ptr<FloatingWindow> m_pFloatingWindow;
    std::unique_ptr<MarkToolBar> m_pMarkToolBar;
    std::unique_ptr<ShareChooseUI> m_pShareChooseUi;
    QMetaObject::Connection m_floatingTipConnection;
    // Owned; deleted by releaseMeeting.
    std::vector<CMultiVideoUI*> m_vecExtraVideo;
    // In the meeting window's bottom bar; goes with the window.
    QPointer<MeetingToolbar> m_pMeetingToolbar;
    // A child of this controller.
    MeetingFunction* m_pMeetingFunction = nullptr;
    QMetaObject::Connection m_screenCountConnection;
    QMetaObject::Connection m_screenRemovedConnection;
    QMetaObject::Connection m_recordTipConnection;
    QMetaObject::Connection m_contactsConnection;
    QPointer<WebUrlMeet> m_pWebUrlMeet;
    std::unique_ptr<MeetingInviteUserImpl> m_pMeetingInviteUserImpl;
    std::vector<QMetaObject::Connection> m_deviceConnections;
    bool m_meetingInited = false;
    bool m_closeRequested = false;
    bool m_roomClosed = false;
    bool m_systemQuit = false;
    bool m_creatingMeetingUi = false;
    bool m_recordTipPending = false;
    bool m_skipR7Resync = false;
    uint64_t m_r7DeviceId = 0;
    int m_shareMode = 0;
    int m_entryMode = 0;
    int m_loadingMode = -1;
    RoomWndState m_wndState;
    // The room's allow-all-marking value (2: everyone may mark); the room
    // record does not keep it.
    int m_allowAllWBMark = 0;
    // Channels (user id, channel id) that have a tile in the video areas.
    std::set<std::pair<DWORD, BYTE>> m_addedVideo;
    // Raised by every initMeeting and releaseMeeting, so that continuations
    // queued in one meeting never run in the next.
    quint64 m_meetingSerial = 0;
    // The audio device's stream states while a meeting runs (one reference).
    void watchSoundDevices(bool on);
    struct IMedleySoundState* m_soundState = nullptr;
    // Entries whose continuation is still queued. The main area holds its
    // layout meanwhile and lays out once after the last of a burst, instead
    // of once per tile.
    int m_pendingEntries = 0;
    QPointer<CMultiVideoUI> m_entryHoldArea;
};

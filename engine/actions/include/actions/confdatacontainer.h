// CConfDataContainer: the meeting's one container. It creates the framework
// components of a meeting through the host's component factory, owns the
// message writer and the participant managers, keeps the meeting's state
// (rooms, sessions, group rooms, files) and applies the user's media settings
// to the components.
//
// Thread: the UI thread only (components report through the event sink's
// window, never by calling the container). No lock.
#pragma once

#include <list>
#include <map>
#include <string>

#include "actions/admanager.h"
#include "actions/confrecorder.h"
#include "actions/virtualvideodevconfig.h"
#include "actions/wcameracontrolmanager.h"
#include "conference/confmsgprocessor.h"
#include "conference/filesvrmsgprocessor.h"
#include "conference/iconfdatacontainer.h"
#include "conference/uimarshal.h"
#include "conference/usermanager.h"
#include "medley/mediainterfaces.h"

// Forward declarations are enough, as the header uses these two classes through pointers.
class CConfEventSink;
class CConfConfig;

// Holds its managers, message processors and room data as direct members, and the framework
// components as raw pointers that start null. Getters that return the address of a member cannot
// return null, while component getters return null until the component exists. Pointers handed out
// must not be used after the container is destroyed.
class CConfDataContainer : public IConfDataContainer {
public:
    // Sizes the device and the local render arrays, so valid indexes are 0 to 5.
    static constexpr int kMaxVideoDevices = 6;
    // Must differ from kNameTimerId, because OnTimer receives nothing but the id to tell the
    // timers apart.
    static constexpr UINT kClockTimerId = 1000;
    static constexpr UINT kNameTimerId = 2000;
    static constexpr DWORD kNameFieldChars = 64;  // WFILELISTITEM::FileDisplayName

    CConfDataContainer();
    ~CConfDataContainer() override;
    // A copy would hold the same raw component pointers, and both containers could release them.
    CConfDataContainer(const CConfDataContainer&) = delete;
    CConfDataContainer& operator=(const CConfDataContainer&) = delete;

    // 1 on success, 0 on the first failure (what was obtained stays for Release).
    int Init(IComponentFactory* factory, CConfEventSink* sink, CConfConfig* config, void* reserved1, void* reserved2,
             UiMarshalCallback marshal);
    // Must cope with null component pointers, since an Init that failed partway leaves some of
    // them unset.
    void Release();

    // IConfDataContainer
    int InitRoom() override;
    void ExitRoom() override;
    int CreateComponent() override;
    int InitFileManagerComponent() override;
    int LoginFileServer(DWORD value) override;
    void LogoutFileServer() override;
    void ReleaseFileManagerComponet() override;
    void DestroyComponent() override;
    int ReadySwitchGroupRoom(DWORD groupRoomId) override;
    int SwitchGroupRoom() override;
    int ReadySwitchMainRoom() override;
    int SwitchMainRoom() override;
    IComponentFactory* GetComponentFactory() override { return m_pFactory; }
    ISessionManager2* GetSessionManager() override { return m_pSessionManager; }
    IFileManager* GetFileManager() override { return m_pFileManager; }
    // Not defined inline: CConfConfig is only forward declared here, so the compiler cannot
    // convert m_pConfig to the interface pointer.
    IConfConfig* GetConfig() override;
    IWNetwork* GetNetwork() override { return m_pNetwork; }
    IUserManager* GetUserManager() override { return &m_userManager; }
    // A separate object from the one GetUserManager returns, so a change to one manager does not
    // show in the other.
    IUserManager* GetMainRoomUserManager() override { return &m_mainRoomUserManager; }
    // The same object as MsgProcessor() returns, seen here through its writer interface.
    IConfMsgWriter* GetMsgWriter() override { return &m_msgWriter; }
    IWSketchpad* CreateWhiteBoard(QWidget* parent, int unused) override;
    IWSketchpad* GetWhiteBoard() override { return m_pWhiteBoard; }
    IWExplorer* CreateWExplorer(HWND parent) override;
    IWExplorer* GetExplorer() override { return m_pExplorer; }
    IAudioDevice* GetAudioDevice() override { return m_pAudioDevice; }
    IVideoDevice* GetVideoDevice(int index) override;
    IVideoRenderManager* GetLocalRenderManager(int index) override;
    IVideoRenderManager* GetRemoteRenderManager() override { return m_pRemoteRender; }
    IWCameraControl* GetCameraControl(BYTE index) override;
    // Not null even when nothing is being recorded. The recorder needs its own Init with a
    // container before StartRecord can succeed.
    IConfRecorder* GetRecorder() override { return &m_recorder; }
    // This class offers no local recorder, so callers must be ready for null.
    ILocalRecorder* GetLocalRecorder() override { return nullptr; }
    // Can be null. CConfRecorder fetches it again for each use and tests it, which keeps it from
    // holding a stale pointer.
    IMultiAVMP* GetMultiAVMP() override { return m_pMultiAVMP; }
    int GetVideoDevCount() override { return m_videoDevCount; }
    IVirtualVideoDevConfig* GetVirtualVideoDevConfig() override { return &m_virtualVideoDevConfig; }
    IADManager* GetAdManager() override { return &m_adManager; }
    IAVDevManager* GetAVDevManager() override { return m_pAVDevManager; }
    IFileSvrMsgProcessor* GetFileSvrMsgProcessor() override { return &m_fileSvrMsgProcessor; }
    int ApplyDocShareParam(DocShareParam& param) override;
    int ApplyNetParam(NetworkParam& param) override;
    IMediaGraber* StartMediaShare(char16_t* file, WMEDIAINFO* info) override;
    int MediaShareNext(char16_t* file, WMEDIAINFO* info) override;
    // Null while no media component is set, so callers must test the result.
    IMediaGraber* GetMediaGraber() override { return m_pMediaGraber; }
    void StopMediaShare() override;
    int ApplyMediaShareParam(MediaShareParam& param) override;
    int StartRecvVideo(DWORD userId, DWORD stream, BYTE mediaId) override;
    void StopRecvVideo(DWORD userId, BYTE mediaId) override;
    void StartRecvUserAudio(DWORD userId) override;
    void StopRecvUserAudio(DWORD userId) override;
    IVncHostMP* GetVncHost() override { return m_pVncHost; }
    IVncHostMP* StartVncHost(VNCHostConfig& config) override;
    void VncShowSelf(int show) override;
    void StopVncHost() override;
    IVncViewMP* GetVncView() override { return m_pVncView; }
    IVncViewMP* StartVncView(DWORD userId, VNCViewConfig& config) override;
    void StopVncView() override;
    IScreenPaint* GetScreenPaint() override { return m_pScreenPaint; }
    IMainView* GetMainView() override { return m_pMainView; }
    // Only the pointer is stored. The view has to outlive its use here or be replaced by null
    // first.
    void SetMainView(IMainView* view) override { m_pMainView = view; }
    int StartVideoDevices(BYTE index) override;
    int SetVideoDeviceParam(BYTE index) override;
    int ApplyVideoParam(VideoParam& param) override;
    void EnableVideoDevices(int enable) override;
    int StartAudioDevices() override;
    // param is not const, so its values may come back changed; a caller that needs the originals
    // should keep a copy.
    int ApplyAudioParam(AudioParam& param) override;
    int ApplyCameraParem(CameraParam& param, BYTE index) override;
    void SetAppStep(int step) override { m_appStep = step; }
    int GetAppStep() override { return m_appStep; }
    void ResetErrorCode() override { m_errorCode = 0; }
    // Keeps one code: a later error overwrites an earlier one until ResetErrorCode sets it back to
    // 0.
    void SetErrorCode(unsigned int code) override { m_errorCode = code; }
    unsigned int GetErrorCode() override { return m_errorCode; }
    void GetPinYinString(std::u16string& in, std::u16string& out) override;
    void CloseShareMediaPage() override;
    void SyncShareMediaPlayInfo(char16_t* currentTime, char16_t* totalTime, int playState) override;
    // Returns the live list, not a copy. Changes by the caller act on the container's state, and
    // iterators into it become invalid when ClearRoomFile empties it.
    std::list<WFILELISTITEM>* GetRoomFileList() override { return &m_roomFileList; }
    std::list<RoomInfo>* GetRoomInfoList() override { return &m_roomList; }
    int EnableChangeWnd() override;
    LocalDoMainInfo* GetLocalDomainInfo() override { return &m_localDomainInfo; }
    void AddRoomListInfo(std::list<RoomInfo>& rooms) override;
    void AddRoomFile(const WFILELISTITEM* item) override;
    void DelRoomFile(const GUID* fileId) override;
    void RenameRoomFile(const GUID& fileId, const char16_t* name) override;
    void MoveFileW(const GUID& fileId, const GUID& newParent) override;
    void ClearRoomFile() override { m_roomFileList.clear(); }
    // Also the live list, so a caller that removes an entry while walking it must take the next
    // iterator from erase.
    std::list<GroupRoomInfo>* GetGroupRoomList() override { return &m_groupRoomList; }
    void AddGroupRoom(const std::list<GroupRoomInfo>& rooms) override;
    void DelGroupRoom(std::list<DWORD>& roomIds) override;
    // The room is delivered by copy through out, so it does not follow later changes to
    // m_groupRoomList.
    int GetGroupRoomInfo(DWORD roomId, GroupRoomInfo& out) override;
    void UpdateGroupRoomInfo(const GroupRoomInfo& room) override;
    std::list<ProductInfo>* GetProductList() override { return &m_productList; }
    void ClearProductList() override { m_productList.clear(); }
    void AddProductList(std::list<ProductInfo>& products) override;
    // Copies the text, so the caller's string is unaffected by a later SetKeyCode.
    void GetKeyCode(std::string& out) override { out = m_keyCode; }
    void SetKeyCode(const char* keyCode) override;
    int IsGroupRoomMode() override { return m_groupRoomMode; }
    // The three session setters just store a number, each in its own field. They neither open nor
    // close a session, and overwriting an id does not close the session it named.
    void SetLoginSessionID(WORD id) override { m_loginSessionId = id; }
    void SetMainSessionID(WORD id) override { m_mainSessionId = id; }
    void SetMainRoomSessionID(WORD id) override { m_mainRoomSessionId = id; }
    WORD GetLoginSessionID() override { return m_loginSessionId; }
    WORD GetMainSessionID() override { return m_mainSessionId; }
    WORD GetMainRoomSessionID() override { return m_mainRoomSessionId; }
    void CloseLoginSession() override;
    void CloseMainSession() override;
    void CloseMainRoomSessionID() override;
    // Looks a room up by its login number, whereas the next method uses the room id; the two
    // numbers must not be interchanged, although both are DWORD.
    int GetRoomInfoByLoginRoomNo(DWORD loginRoomNo, RoomInfo& out) override;
    int GetRoomInfoByRoomID(DWORD roomId, RoomInfo& out) override;
    int DelRoom(DWORD roomId) override;
    int SetCurrentRoomByRoomID(DWORD roomId) override;
    // Copies the whole record into the member. A pointer obtained earlier from GetCurrentRoomInfo
    // stays valid and shows the new room's data.
    void SetCurrentRoom(const RoomInfo& room) override { m_currentRoom = room; }
    RoomInfo* GetCurrentRoomInfo() override { return &m_currentRoom; }
    // Kept apart from the current room, so setting one leaves the other unchanged.
    void SetProcessingRoomInfo(const RoomInfo& room) override { m_processingRoom = room; }
    RoomInfo* GetProcessingRoomInfo() override { return &m_processingRoom; }
    RoomInfo* GetMainRoomInfo() override { return &m_mainRoom; }
    RoomSrvInfo* GetRoomSrvInfo() override { return &m_roomSrvInfo; }
    RoomSrvInfo* GetMainRoomSrvInfo() override { return &m_mainRoomSrvInfo; }
    RoomConfig* GetRoomConfig() override { return &m_roomConfig; }
    RoomConfig* GetMainRoomConfig() override { return &m_mainRoomConfig; }
    void OnTimer(unsigned int timerId) override;
    void OnDeviceChange(unsigned int wParam, long lParam) override;
    // Stores the pointer without taking a copy of the service, so the object must stay alive while
    // others fetch it here.
    void SetGlobalWebService(CWebService* service) override { m_pWebService = service; }
    CWebService* GetGloabalWebService() override { return m_pWebService; }
    void SetWBRoot(const WFILELISTITEM* item) override;
    void GetWBRoot(WFILELISTITEM& out) override { out = m_wbRoot; }
    int CreateAudioDeviceCom() override;
    void DestroyAudioDeviceCom() override;
    int CreateVideoDeviceCom() override;
    void DestroyVideoDeviceCom() override;
    int CreateAVDeviceManagerCom() override;
    void DestroyAVDeviceManagerCom() override;
    int GetUserRight() override { return m_userRight; }
    void SetUserRight(int right) override { m_userRight = right; }
    void SetInMeeting(bool inMeeting) override { m_inMeeting = inMeeting; }
    bool IsInMeeting() override { return m_inMeeting; }
    bool IsDataUser() override;
    bool IsHostUser() override;
    // Returned by value, unlike the room getters: changing the result has no effect until it is
    // passed to SetLoadMeetingListInfo.
    LoadMeetingListInfo GetLoadMeetingListInfo() override { return m_loadMeetingListInfo; }
    void SetLoadMeetingListInfo(const LoadMeetingListInfo& info) override { m_loadMeetingListInfo = info; }

    // Gives the concrete type, for callers that need more than the IConfMsgWriter interface.
    CConfMsgProcessor& MsgProcessor() { return m_msgWriter; }
    CConfRecorder& Recorder() { return m_recorder; }
    CVirtualVideoDevConfig& VirtualVideoDevConfig() { return m_virtualVideoDevConfig; }
    // Null until a callback has been stored, so test it before calling.
    UiMarshalCallback GetMarshalCallback() const { return m_marshal; }

protected:
    void CommonReadySwitchRoom();
    void CommonSwitchRoom();
    void SortRoomFileList();
    // Depth-first walk from parent; an entry already taken (a cycle or a
    // repeated GUID) is not taken again.
    void BuildTree(std::list<WFILELISTITEM>& out, const std::list<WFILELISTITEM>& source, const GUID& parent);
    // Returns nothing, so corrections reach the caller through param itself.
    void AdjustAudioParam(AudioParam& param);
    // Like AdjustAudioParam, it can only report through the structure it is given.
    void CheckVideoParam(Video_CapEnc_Param& param);
    void AssuranceDataQuality();

private:
    // Takes the pointer by reference, so that the member itself can be reset; passed by value, it
    // would keep its old address.
    template <class T>
    static void ReleaseComponent(T*& component);
    // source is const and stays as stored; the encoder settings are delivered in out.
    void BuildVideoParam(const VideoParam& source, Video_CapEnc_Param& out);
    // Starts the capture (or changes a running one) with the stored settings.
    int ApplyCaptureParam(BYTE index, const VideoParam& v, bool start);
    void StartOverlayTimers();
    void StopOverlayTimers();
    // Stops recording and the media and says goodbye to the room's front server.
    void LeaveRoomSession();
    void SetMediaServer();
    void UpdateOverlay(bool clock);
    DWORD LocalUserId();
    void TellRecorder(DWORD userId, int kind, int index, int start);

    CConfEventSink* m_pSink = nullptr;
    IMainView* m_pMainView = nullptr;
    IComponentFactory* m_pFactory = nullptr;
    IWNetwork* m_pNetwork = nullptr;
    ISessionManager2* m_pSessionManager = nullptr;
    IVncViewMP* m_pVncView = nullptr;
    IVncHostMP* m_pVncHost = nullptr;
    IAudioDevice* m_pAudioDevice = nullptr;
    // The empty initialiser sets all slots to null, so a missing device can be recognised by its
    // pointer.
    IVideoDevice* m_pVideoDevices[kMaxVideoDevices] = {};
    IVideoRenderManager* m_pRemoteRender = nullptr;
    // Has the same size as m_pVideoDevices, so one checked index fits both arrays.
    IVideoRenderManager* m_pLocalRenders[kMaxVideoDevices] = {};
    int m_videoDevCount = 0;
    IMultiAVMP* m_pMultiAVMP = nullptr;
    IFileManager* m_pFileManager = nullptr;
    IWSketchpad* m_pWhiteBoard = nullptr;
    IWExplorer* m_pExplorer = nullptr;
    IMediaGraber* m_pMediaGraber = nullptr;
    IScreenPaint* m_pScreenPaint = nullptr;
    int m_sharedMediaAudio = 0;
    int m_sharedMediaVideo = 0;
    WCameraControlManager m_cameraControls;
    CVirtualVideoDevConfig m_virtualVideoDevConfig;
    CADManager m_adManager;
    // Members declared below this one, such as m_userManager, are destroyed before it. The running
    // recorder instance was given the container's address, so a recording should be ended before
    // destruction reaches the members.
    CConfRecorder m_recorder;
    IAVDevManager* m_pAVDevManager = nullptr;
    unsigned int m_errorCode = 0;
    int m_appStep = 0;
    WORD m_loginSessionId = 0;
    WORD m_mainSessionId = 0;
    RoomInfo m_currentRoom;
    RoomInfo m_processingRoom;
    RoomSrvInfo m_roomSrvInfo;
    RoomConfig m_roomConfig;
    LocalDoMainInfo m_localDomainInfo;
    std::list<RoomInfo> m_roomList;
    std::list<WFILELISTITEM> m_roomFileList;
    std::list<GroupRoomInfo> m_groupRoomList;
    CConfConfig* m_pConfig = nullptr;
    // Held by value, so the pointer from GetMsgWriter stays the same for the container's whole
    // life.
    CConfMsgProcessor m_msgWriter;
    CUserManager m_userManager;
    DWORD m_extraAudioStream = 0;
    DWORD m_extraAudioUser = 0;
    // A map holds at most one entry for each participant, so a new stream has to replace the old
    // entry.
    std::map<DWORD, DWORD> m_audioStreams;  // participant -> playback stream
    // Holds 0 while no timer has been stored, as does m_nameTimer.
    UINT m_clockTimer = 0;
    UINT m_nameTimer = 0;
    int m_groupRoomMode = 0;
    // This field and the main-room fields below mirror m_currentRoom, m_roomSrvInfo, m_roomConfig
    // and m_userManager. Separate storage lets the main room's data survive while the current
    // fields describe another room.
    RoomInfo m_mainRoom;
    RoomSrvInfo m_mainRoomSrvInfo;
    RoomConfig m_mainRoomConfig;
    WORD m_mainRoomSessionId = 0;
    CUserManager m_mainRoomUserManager;
    std::list<ProductInfo> m_productList;
    std::string m_keyCode;
    CFileSvrMsgProcessor m_fileSvrMsgProcessor;
    CWebService* m_pWebService = nullptr;
    // GetWBRoot hands out a copy, so callers cannot change this entry through it.
    WFILELISTITEM m_wbRoot;
    void* m_reserved[2] = {nullptr, nullptr};
    int m_userRight = 0;
    bool m_inMeeting = false;
    UiMarshalCallback m_marshal = nullptr;
    LoadMeetingListInfo m_loadMeetingListInfo;
    bool m_ownsTraceLogger = false;
};

// A container that does nothing: every operation returns 0, null or false.
// Tests derive from it and override what they need.
#pragma once

#include "conference/iconfdatacontainer.h"

// Gives a test a complete, silent IConfDataContainer, so that a subclass has to define just the
// methods its subject calls. Nothing is stored: setters drop their argument and getters answer the
// same fixed value whatever was set before, so no order of calls matters. Out parameters stay as
// the caller left them. Since the methods are marked override, a signature that changes in the
// interface stops the build here, and a new pure virtual method there needs an entry here, or
// subclasses that lack it cannot be instantiated.
class ContainerStub : public IConfDataContainer {
public:
    int InitRoom() override { return 0; }
    void ExitRoom() override {}
    int CreateComponent() override { return 0; }
    int InitFileManagerComponent() override { return 0; }
    // Parameters stay unnamed, as they are ignored; this keeps unused-parameter warnings away.
    int LoginFileServer(DWORD) override { return 0; }
    void LogoutFileServer() override {}
    void ReleaseFileManagerComponet() override {}
    void DestroyComponent() override {}
    int ReadySwitchGroupRoom(DWORD) override { return 0; }
    int SwitchGroupRoom() override { return 0; }
    int ReadySwitchMainRoom() override { return 0; }
    int SwitchMainRoom() override { return 0; }
    IComponentFactory* GetComponentFactory() override { return nullptr; }
    ISessionManager2* GetSessionManager() override { return nullptr; }
    IFileManager* GetFileManager() override { return nullptr; }
    IConfConfig* GetConfig() override { return nullptr; }
    IWNetwork* GetNetwork() override { return nullptr; }
    IUserManager* GetUserManager() override { return nullptr; }
    IUserManager* GetMainRoomUserManager() override { return nullptr; }
    // A test sees null unless it overrides this; WriterContainer in the channel tests does so to
    // hand out a real writer.
    IConfMsgWriter* GetMsgWriter() override { return nullptr; }
    // The widget is not touched, so a test can pass null and needs no running Qt application.
    IWSketchpad* CreateWhiteBoard(QWidget*, int) override { return nullptr; }
    IWSketchpad* GetWhiteBoard() override { return nullptr; }
    IWExplorer* CreateWExplorer(HWND) override { return nullptr; }
    IWExplorer* GetExplorer() override { return nullptr; }
    IAudioDevice* GetAudioDevice() override { return nullptr; }
    IVideoDevice* GetVideoDevice(int) override { return nullptr; }
    IVideoRenderManager* GetLocalRenderManager(int) override { return nullptr; }
    IVideoRenderManager* GetRemoteRenderManager() override { return nullptr; }
    IWCameraControl* GetCameraControl(BYTE) override { return nullptr; }
    IConfRecorder* GetRecorder() override { return nullptr; }
    ILocalRecorder* GetLocalRecorder() override { return nullptr; }
    IMultiAVMP* GetMultiAVMP() override { return nullptr; }
    // Zero devices agrees with GetVideoDevice, which is null for every index, so a loop up to this
    // count asks for no device.
    int GetVideoDevCount() override { return 0; }
    IVirtualVideoDevConfig* GetVirtualVideoDevConfig() override { return nullptr; }
    IADManager* GetAdManager() override { return nullptr; }
    IAVDevManager* GetAVDevManager() override { return nullptr; }
    IFileSvrMsgProcessor* GetFileSvrMsgProcessor() override { return nullptr; }
    // Taken by non-const reference, yet neither read nor changed; the same holds for the other
    // Apply methods.
    int ApplyDocShareParam(DocShareParam&) override { return 0; }
    int ApplyNetParam(NetworkParam&) override { return 0; }
    // The WMEDIAINFO is not filled in, so after the null result a caller has nothing to read from
    // it.
    IMediaGraber* StartMediaShare(char16_t*, WMEDIAINFO*) override { return nullptr; }
    int MediaShareNext(char16_t*, WMEDIAINFO*) override { return 0; }
    IMediaGraber* GetMediaGraber() override { return nullptr; }
    void StopMediaShare() override {}
    int ApplyMediaShareParam(MediaShareParam&) override { return 0; }
    int StartRecvVideo(DWORD, DWORD, BYTE) override { return 0; }
    void StopRecvVideo(DWORD, BYTE) override {}
    void StartRecvUserAudio(DWORD) override {}
    void StopRecvUserAudio(DWORD) override {}
    IVncHostMP* GetVncHost() override { return nullptr; }
    // Starting leaves no trace: GetVncHost still returns null afterwards. StartVncView and
    // GetVncView behave alike.
    IVncHostMP* StartVncHost(VNCHostConfig&) override { return nullptr; }
    void VncShowSelf(int) override {}
    void StopVncHost() override {}
    IVncViewMP* GetVncView() override { return nullptr; }
    IVncViewMP* StartVncView(DWORD, VNCViewConfig&) override { return nullptr; }
    void StopVncView() override {}
    IScreenPaint* GetScreenPaint() override { return nullptr; }
    IMainView* GetMainView() override { return nullptr; }
    void SetMainView(IMainView*) override {}
    int StartVideoDevices(BYTE) override { return 0; }
    int SetVideoDeviceParam(BYTE) override { return 0; }
    int ApplyVideoParam(VideoParam&) override { return 0; }
    void EnableVideoDevices(int) override {}
    int StartAudioDevices() override { return 0; }
    int ApplyAudioParam(AudioParam&) override { return 0; }
    int ApplyCameraParem(CameraParam&, BYTE) override { return 0; }
    void SetAppStep(int) override {}
    int GetAppStep() override { return 0; }
    void ResetErrorCode() override {}
    // The code is dropped, so GetErrorCode returns 0 even right after an error was set; a test of
    // error reporting has to override both.
    void SetErrorCode(unsigned int) override {}
    unsigned int GetErrorCode() override { return 0; }
    // Neither string is written, so a string passed in keeps its old content rather than becoming
    // empty.
    void GetPinYinString(std::u16string&, std::u16string&) override {}
    void CloseShareMediaPage() override {}
    void SyncShareMediaPlayInfo(char16_t*, char16_t*, int) override {}
    // Null, not an empty list: code that walks the result has to check it, or the test has to
    // override this. The room info, group room and product lists are the same.
    std::list<WFILELISTITEM>* GetRoomFileList() override { return nullptr; }
    std::list<RoomInfo>* GetRoomInfoList() override { return nullptr; }
    int EnableChangeWnd() override { return 0; }
    LocalDoMainInfo* GetLocalDomainInfo() override { return nullptr; }
    void AddRoomListInfo(std::list<RoomInfo>&) override {}
    void AddRoomFile(const WFILELISTITEM*) override {}
    void DelRoomFile(const GUID*) override {}
    void RenameRoomFile(const GUID&, const char16_t*) override {}
    void MoveFileW(const GUID&, const GUID&) override {}
    void ClearRoomFile() override {}
    std::list<GroupRoomInfo>* GetGroupRoomList() override { return nullptr; }
    void AddGroupRoom(const std::list<GroupRoomInfo>&) override {}
    void DelGroupRoom(std::list<DWORD>&) override {}
    // Leaves the GroupRoomInfo as it came in, so its fields hold whatever the caller put there.
    // The two RoomInfo lookups further down do the same.
    int GetGroupRoomInfo(DWORD, GroupRoomInfo&) override { return 0; }
    void UpdateGroupRoomInfo(const GroupRoomInfo&) override {}
    std::list<ProductInfo>* GetProductList() override { return nullptr; }
    void ClearProductList() override {}
    void AddProductList(std::list<ProductInfo>&) override {}
    void GetKeyCode(std::string&) override {}
    void SetKeyCode(const char*) override {}
    int IsGroupRoomMode() override { return 0; }
    // Session ids set here are not kept; the getters below give 0 for the login, main and main
    // room sessions alike.
    void SetLoginSessionID(WORD) override {}
    void SetMainSessionID(WORD) override {}
    void SetMainRoomSessionID(WORD) override {}
    WORD GetLoginSessionID() override { return 0; }
    WORD GetMainSessionID() override { return 0; }
    WORD GetMainRoomSessionID() override { return 0; }
    void CloseLoginSession() override {}
    void CloseMainSession() override {}
    void CloseMainRoomSessionID() override {}
    int GetRoomInfoByLoginRoomNo(DWORD, RoomInfo&) override { return 0; }
    int GetRoomInfoByRoomID(DWORD, RoomInfo&) override { return 0; }
    int DelRoom(DWORD) override { return 0; }
    int SetCurrentRoomByRoomID(DWORD) override { return 0; }
    // The room is not copied, so GetCurrentRoomInfo stays null after this call.
    void SetCurrentRoom(const RoomInfo&) override {}
    RoomInfo* GetCurrentRoomInfo() override { return nullptr; }
    void SetProcessingRoomInfo(const RoomInfo&) override {}
    RoomInfo* GetProcessingRoomInfo() override { return nullptr; }
    RoomInfo* GetMainRoomInfo() override { return nullptr; }
    RoomSrvInfo* GetRoomSrvInfo() override { return nullptr; }
    RoomSrvInfo* GetMainRoomSrvInfo() override { return nullptr; }
    RoomConfig* GetRoomConfig() override { return nullptr; }
    RoomConfig* GetMainRoomConfig() override { return nullptr; }
    void OnTimer(unsigned int) override {}
    void OnDeviceChange(unsigned int, long) override {}
    void SetGlobalWebService(CWebService*) override {}
    CWebService* GetGloabalWebService() override { return nullptr; }
    void SetWBRoot(const WFILELISTITEM*) override {}
    // With no return value, a caller cannot tell that nothing was written, so the item should be
    // initialized before the call.
    void GetWBRoot(WFILELISTITEM&) override {}
    int CreateAudioDeviceCom() override { return 0; }
    void DestroyAudioDeviceCom() override {}
    int CreateVideoDeviceCom() override { return 0; }
    void DestroyVideoDeviceCom() override {}
    int CreateAVDeviceManagerCom() override { return 0; }
    void DestroyAVDeviceManagerCom() override {}
    int GetUserRight() override { return 0; }
    // Has no effect on GetUserRight, which stays 0, nor on IsHostUser, which stays false.
    void SetUserRight(int) override {}
    void SetInMeeting(bool) override {}
    bool IsInMeeting() override { return false; }
    bool IsDataUser() override { return false; }
    bool IsHostUser() override { return false; }
    // Returned by value, so a default-built object takes the place of the null used elsewhere;
    // what SetLoadMeetingListInfo received does not show up in it.
    LoadMeetingListInfo GetLoadMeetingListInfo() override { return LoadMeetingListInfo(); }
    void SetLoadMeetingListInfo(const LoadMeetingListInfo&) override {}
};

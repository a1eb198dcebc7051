// IConfDataContainer: the meeting as the conference actions and the main
// program's windows see it. One container per process, used on the UI thread
// only; it takes no lock.
#pragma once

#include <list>
#include <string>

#include "conference/confrecords.h"
#include "config/configrecords.h"
#include "config/roomconfig.h"
#include "kvdocstore/wfilelistitem.h"
#include "platform/wintypes.h"

// Describes the meeting's shared state and components as one purely abstract interface: every
// member but the destructor is pure virtual, so no state lives here. Calls fall into create and
// destroy, start and stop, or set and get groups, and components come back as raw pointers. The
// component types are only declared in advance, because pointers and references need no more, and
// a caller that uses a component must include its header. Records passed by value or held in lists
// come from the included headers.
struct IComponentFactory;
struct ISessionManager2;
struct IWNetwork;
struct IFileManager;
struct IWSketchpad;
class QWidget;
struct IScreenPaint;
struct IWExplorer;
struct IAudioDevice;
struct IVideoDevice;
struct IVideoRenderManager;
struct IWCameraControl;
struct IMultiAVMP;
struct IAVDevManager;
struct IMediaGraber;
struct IVncHostMP;
struct IVncViewMP;
struct WMEDIAINFO;
struct VNCHostConfig;
struct VNCViewConfig;
class IConfConfig;
class IUserManager;
class IConfMsgWriter;
class IConfRecorder;
class ILocalRecorder;
class IVirtualVideoDevConfig;
class IADManager;
class IFileSvrMsgProcessor;
class IMainView;
class CWebService;

// State of the meeting-list loading, kept for the main program.
struct LoadMeetingListInfo {
    // All four words start at zero. GetLoadMeetingListInfo returns the struct by value, so
    // changing the result has no effect until it goes back through SetLoadMeetingListInfo.
    DWORD Value[4] = {0, 0, 0, 0};
};

class IConfDataContainer {
public:
    virtual int InitRoom() = 0;
    virtual void ExitRoom() = 0;
    virtual int CreateComponent() = 0;
    virtual int InitFileManagerComponent() = 0;
    virtual int LoginFileServer(DWORD value) = 0;
    // The file-server message processor keeps its own login flag, which the container sets to 0
    // through SetBeLogined when it logs out. IsFileSvrLogined depends on that step.
    virtual void LogoutFileServer() = 0;
    virtual void ReleaseFileManagerComponet() = 0;
    virtual void DestroyComponent() = 0;
    virtual int ReadySwitchGroupRoom(DWORD groupRoomId) = 0;
    virtual int SwitchGroupRoom() = 0;
    virtual int ReadySwitchMainRoom() = 0;
    virtual int SwitchMainRoom() = 0;
    virtual IComponentFactory* GetComponentFactory() = 0;
    virtual ISessionManager2* GetSessionManager() = 0;
    virtual IFileManager* GetFileManager() = 0;
    virtual IConfConfig* GetConfig() = 0;
    virtual IWNetwork* GetNetwork() = 0;
    // IUserManager has a protected destructor, so a caller cannot delete what it gets here. The
    // main room's participants have a separate accessor, so choose the one whose room the user id
    // belongs to.
    virtual IUserManager* GetUserManager() = 0;
    virtual IUserManager* GetMainRoomUserManager() = 0;
    virtual IConfMsgWriter* GetMsgWriter() = 0;
    virtual IWSketchpad* CreateWhiteBoard(QWidget* parent, int unused) = 0;
    virtual IWSketchpad* GetWhiteBoard() = 0;
    virtual IWExplorer* CreateWExplorer(HWND parent) = 0;
    virtual IWExplorer* GetExplorer() = 0;
    virtual IAudioDevice* GetAudioDevice() = 0;
    virtual IVideoDevice* GetVideoDevice(int index) = 0;
    virtual IVideoRenderManager* GetLocalRenderManager(int index) = 0;
    virtual IVideoRenderManager* GetRemoteRenderManager() = 0;
    // The index is a BYTE here but an int in GetVideoDevice and the local render manager getter.
    // An int argument is narrowed without an error: 256 would arrive as 0.
    virtual IWCameraControl* GetCameraControl(BYTE index) = 0;
    virtual IConfRecorder* GetRecorder() = 0;
    virtual ILocalRecorder* GetLocalRecorder() = 0;
    virtual IMultiAVMP* GetMultiAVMP() = 0;
    virtual int GetVideoDevCount() = 0;
    virtual IVirtualVideoDevConfig* GetVirtualVideoDevConfig() = 0;
    virtual IADManager* GetAdManager() = 0;
    virtual IAVDevManager* GetAVDevManager() = 0;
    virtual IFileSvrMsgProcessor* GetFileSvrMsgProcessor() = 0;
    // The parameter record is taken by non-const reference, here and in the other Apply calls, so
    // an implementation may write to it. Pass a copy if the original values must survive.
    virtual int ApplyDocShareParam(DocShareParam& param) = 0;
    virtual int ApplyNetParam(NetworkParam& param) = 0;
    // The path is a pointer to non-const characters, so a string literal does not compile here;
    // pass a writable buffer.
    virtual IMediaGraber* StartMediaShare(char16_t* file, WMEDIAINFO* info) = 0;
    virtual int MediaShareNext(char16_t* file, WMEDIAINFO* info) = 0;
    virtual IMediaGraber* GetMediaGraber() = 0;
    virtual void StopMediaShare() = 0;
    virtual int ApplyMediaShareParam(MediaShareParam& param) = 0;
    // A channel is named by user id and media id together, because each participant has its own
    // table of channels. Media id 1 of user 5 and media id 1 of user 9 are different channels.
    // StopRecvVideo needs the same pair but not the stream.
    virtual int StartRecvVideo(DWORD userId, DWORD stream, BYTE mediaId) = 0;
    virtual void StopRecvVideo(DWORD userId, BYTE mediaId) = 0;
    virtual void StartRecvUserAudio(DWORD userId) = 0;
    virtual void StopRecvUserAudio(DWORD userId) = 0;
    virtual IVncHostMP* GetVncHost() = 0;
    virtual IVncHostMP* StartVncHost(VNCHostConfig& config) = 0;
    virtual void VncShowSelf(int show) = 0;
    virtual void StopVncHost() = 0;
    virtual IVncViewMP* GetVncView() = 0;
    virtual IVncViewMP* StartVncView(DWORD userId, VNCViewConfig& config) = 0;
    virtual void StopVncView() = 0;
    virtual IScreenPaint* GetScreenPaint() = 0;
    virtual IMainView* GetMainView() = 0;
    // The main program implements the view and keeps its ownership: the protected destructor of
    // IMainView rules out deletion through this pointer.
    virtual void SetMainView(IMainView* view) = 0;
    virtual int StartVideoDevices(BYTE index) = 0;
    virtual int SetVideoDeviceParam(BYTE index) = 0;
    virtual int ApplyVideoParam(VideoParam& param) = 0;
    virtual void EnableVideoDevices(int enable) = 0;
    virtual int StartAudioDevices() = 0;
    virtual int ApplyAudioParam(AudioParam& param) = 0;
    virtual int ApplyCameraParem(CameraParam& param, BYTE index) = 0;
    virtual void SetAppStep(int step) = 0;
    virtual int GetAppStep() = 0;
    virtual void ResetErrorCode() = 0;
    virtual void SetErrorCode(unsigned int code) = 0;
    virtual unsigned int GetErrorCode() = 0;
    virtual void GetPinYinString(std::u16string& in, std::u16string& out) = 0;
    virtual void CloseShareMediaPage() = 0;
    virtual void SyncShareMediaPlayInfo(char16_t* currentTime, char16_t* totalTime, int playState) = 0;
    // Returns a pointer, not a copy. Do not keep iterators to entries across calls that delete or
    // clear files, since erasing a std::list element invalidates the iterators to it.
    virtual std::list<WFILELISTITEM>* GetRoomFileList() = 0;
    virtual std::list<RoomInfo>* GetRoomInfoList() = 0;
    virtual int EnableChangeWnd() = 0;
    virtual LocalDoMainInfo* GetLocalDomainInfo() = 0;
    virtual void AddRoomListInfo(std::list<RoomInfo>& rooms) = 0;
    virtual void AddRoomFile(const WFILELISTITEM* item) = 0;
    virtual void DelRoomFile(const GUID* fileId) = 0;
    // The entry is found by its GUID, not by its old name. A rename the server refused is still
    // reported to the processor's receivers but is not applied here.
    virtual void RenameRoomFile(const GUID& fileId, const char16_t* name) = 0;
    virtual void MoveFileW(const GUID& fileId, const GUID& newParent) = 0;
    virtual void ClearRoomFile() = 0;
    virtual std::list<GroupRoomInfo>* GetGroupRoomList() = 0;
    virtual void AddGroupRoom(const std::list<GroupRoomInfo>& rooms) = 0;
    virtual void DelGroupRoom(std::list<DWORD>& roomIds) = 0;
    virtual int GetGroupRoomInfo(DWORD roomId, GroupRoomInfo& out) = 0;
    // No room id is passed separately, so the record itself has to identify the room it updates.
    virtual void UpdateGroupRoomInfo(const GroupRoomInfo& room) = 0;
    virtual std::list<ProductInfo>* GetProductList() = 0;
    virtual void ClearProductList() = 0;
    virtual void AddProductList(std::list<ProductInfo>& products) = 0;
    virtual void GetKeyCode(std::string& out) = 0;
    // No length goes with the pointer, so the text must be null-terminated and cannot carry an
    // embedded null.
    virtual void SetKeyCode(const char* keyCode) = 0;
    virtual int IsGroupRoomMode() = 0;
    // Login, main and main-room sessions each have their own setter, getter and close call. The
    // ids are 16 bits wide, so a larger value loses its upper bits: 65537 becomes 1.
    virtual void SetLoginSessionID(WORD sessionId) = 0;
    virtual void SetMainSessionID(WORD sessionId) = 0;
    virtual void SetMainRoomSessionID(WORD sessionId) = 0;
    virtual WORD GetLoginSessionID() = 0;
    virtual WORD GetMainSessionID() = 0;
    virtual WORD GetMainRoomSessionID() = 0;
    virtual void CloseLoginSession() = 0;
    virtual void CloseMainSession() = 0;
    virtual void CloseMainRoomSessionID() = 0;
    // The login room number and the room id are different keys of the same DWORD type, so the
    // compiler does not notice when one is passed for the other.
    virtual int GetRoomInfoByLoginRoomNo(DWORD loginRoomNo, RoomInfo& out) = 0;
    virtual int GetRoomInfoByRoomID(DWORD roomId, RoomInfo& out) = 0;
    virtual int DelRoom(DWORD roomId) = 0;
    // Takes only an id and returns an int result, whereas SetCurrentRoom takes the whole record
    // and reports nothing.
    virtual int SetCurrentRoomByRoomID(DWORD roomId) = 0;
    virtual void SetCurrentRoom(const RoomInfo& room) = 0;
    virtual RoomInfo* GetCurrentRoomInfo() = 0;
    virtual void SetProcessingRoomInfo(const RoomInfo& room) = 0;
    virtual RoomInfo* GetProcessingRoomInfo() = 0;
    virtual RoomInfo* GetMainRoomInfo() = 0;
    virtual RoomSrvInfo* GetRoomSrvInfo() = 0;
    virtual RoomSrvInfo* GetMainRoomSrvInfo() = 0;
    virtual RoomConfig* GetRoomConfig() = 0;
    virtual RoomConfig* GetMainRoomConfig() = 0;
    virtual void OnTimer(unsigned int timerId) = 0;
    virtual void OnDeviceChange(unsigned int wParam, long lParam) = 0;
    virtual void SetGlobalWebService(CWebService* service) = 0;
    virtual CWebService* GetGloabalWebService() = 0;
    virtual void SetWBRoot(const WFILELISTITEM* item) = 0;
    virtual void GetWBRoot(WFILELISTITEM& out) = 0;
    // Audio, video and device-manager components have create and destroy pairs of their own
    // besides CreateComponent and DestroyComponent. Fetch device pointers again after such a pair
    // has run instead of keeping old ones.
    virtual int CreateAudioDeviceCom() = 0;
    virtual void DestroyAudioDeviceCom() = 0;
    virtual int CreateVideoDeviceCom() = 0;
    virtual void DestroyVideoDeviceCom() = 0;
    virtual int CreateAVDeviceManagerCom() = 0;
    virtual void DestroyAVDeviceManagerCom() = 0;
    virtual int GetUserRight() = 0;
    virtual void SetUserRight(int right) = 0;
    virtual void SetInMeeting(bool inMeeting) = 0;
    virtual bool IsInMeeting() = 0;
    virtual bool IsDataUser() = 0;
    virtual bool IsHostUser() = 0;
    virtual LoadMeetingListInfo GetLoadMeetingListInfo() = 0;
    virtual void SetLoadMeetingListInfo(const LoadMeetingListInfo& info) = 0;
    // Public and virtual, so the container can be deleted through this interface, unlike the user
    // manager, view and file-processor interfaces.
    virtual ~IConfDataContainer() = default;
};

/*
 * Builds and tears down the components of a meeting and tells the servers when the user leaves.
 * Init() obtains the network and session manager that the rest depends on; InitRoom() then creates
 * media, file, whiteboard and web components according to the configuration and starts the overlay
 * timers. ExitRoom() logs out of each open session before the room's components are destroyed, and
 * Release() runs it first, while the session manager still works. The components share the session
 * manager, and one message writer serves several sessions, so its session ID is set before each
 * logout.
 */
#include "actions/confdatacontainer.h"

#include <algorithm>
#include <cstring>

#include "actions/confdatacontainerprivate.h"
#include "conference/confeventsink.h"
#include "config/confconfig.h"
#include "config/coretrace.h"
#include "kvdocstore/ifilemanager.h"
#include "kvlink/isessionmanager.h"
#include "nexel32/icomponentfactory.h"
#include "nexel32/iwnetwork.h"
#include "sketchpad/iwsketchpad.h"

// The container's start-up, its components and the meeting's ways in and out.
// Its devices, media and rooms have sources of their own
// (confdatacontainerdevices.cpp, confdatacontainermedia.cpp,
// confdatacontainerrooms.cpp).

CConfDataContainer::CConfDataContainer() { std::memset(&m_wbRoot, 0, sizeof m_wbRoot); }

CConfDataContainer::~CConfDataContainer() = default;

IConfConfig* CConfDataContainer::GetConfig() { return m_pConfig; }

// The ID belongs to the current room, so the media, whiteboard and web logins that use it need
// m_currentRoom filled in first.
DWORD CConfDataContainer::LocalUserId() { return m_currentRoom.RoomUserID; }

// ---- start-up and shutdown ----

int CConfDataContainer::Init(IComponentFactory* factory, CConfEventSink* sink, CConfConfig* config, void* reserved1,
                             void* reserved2, UiMarshalCallback marshal) {
    // The pointers are stored before the factory is checked, so they are set even when Init()
    // returns 0.
    m_pSink = sink;
    m_pFactory = factory;
    m_pConfig = config;
    m_reserved[0] = reserved1;
    m_reserved[1] = reserved2;
    m_marshal = marshal;
    if (!factory) return 0;

    // The logger is global. It counts as owned only if there was none before this call, so a
    // container that finds one in place leaves it alone in Release().
    const bool hadLogger = FRAMEWORKSDK::GetTraceLogger() != nullptr;
    CreateCoreTraceLogger(factory);
    m_ownsTraceLogger = !hadLogger && FRAMEWORKSDK::GetTraceLogger() != nullptr;

    // The network interface is queried from the factory itself, while the session manager is
    // created as a new component.
    HRESULT hr = factory->QueryInterface(IID_IWNetwork, reinterpret_cast<void**>(&m_pNetwork));
    if (FAILED(hr)) {
        m_pNetwork = nullptr;
        CTRACE("QueryInterface IID_IWNetwork failed,hr = %08x.\n", static_cast<unsigned>(hr));
        return 0;
    }
    hr = factory->CreateComponent(CLSID_SessionManager2, IID_ISessionManager2, nullptr,
                                  reinterpret_cast<void**>(&m_pSessionManager));
    if (FAILED(hr) || !m_pSessionManager) {
        m_pSessionManager = nullptr;
        CTRACE("CreateComponent CLSID_SessionManager2 failed,hr = %08x.\n", static_cast<unsigned>(hr));
        return 0;
    }
    // A failure here returns 0 but keeps the network and session manager; Release() gives them
    // back.
    if (FAILED(m_pSessionManager->Start(0))) {
        CTRACE("Start session manager failed.\n");
        return 0;
    }
    // The writer sends through the session manager, so it is set up only once that has started.
    m_msgWriter.Init(m_pSessionManager);
    m_adManager.SetContainer(this);
    m_adManager.Init();
    SysParam sys;
    if (m_pConfig) m_pConfig->ReadSysParam(sys);
    m_userManager.SetShowUserTree(static_cast<int>(sys.ShowDept));
    m_mainRoomUserManager.SetShowUserTree(static_cast<int>(sys.ShowDept));
    m_errorCode = 0;
    m_fileSvrMsgProcessor.SetContainer(this);
    m_fileSvrMsgProcessor.SetMarshal(marshal);
    m_fileSvrMsgProcessor.SetLoginSink(sink);
    return 1;
}

void CConfDataContainer::Release() {
    // Must come first: the logouts need the sessions and the writer, and closing play streams
    // needs the audio device destroyed below.
    ExitRoom();
    m_adManager.ReleaseForNoWait();
    LogoutFileServer();
    // ExitRoom() has already released the whiteboard and web page, which were given this file
    // manager in their Init().
    ReleaseFileManagerComponet();
    DestroyAudioDeviceCom();
    DestroyVideoDeviceCom();
    if (m_pSessionManager) {
        m_pSessionManager->Stop();
        ReleaseComponent(m_pSessionManager);
    }
    ReleaseComponent(m_pNetwork);
    m_msgWriter.Release();
    // The logger came from this factory; it must not outlive it.
    if (m_ownsTraceLogger) {
        ReleaseCoreTraceLogger();
        m_ownsTraceLogger = false;
    }
}

// ---- components ----

int CConfDataContainer::CreateComponent() {
    OldClientConfig cfg;
    if (m_pConfig) m_pConfig->ReadClientConfig(cfg);
    if (!m_pFactory) return 1;

    CreateAVDeviceManagerCom();
    // The audio device and remote renderer are passed to the media component's Init(), so they are
    // made before it.
    if (!m_pAudioDevice) CreateAudioDeviceCom();
    if (m_videoDevCount == 0 || !m_pRemoteRender) CreateVideoDeviceCom();

    CTRACE("Initializing multiavmp component.\n");
    if ((cfg.EnableAudio || cfg.EnableVideo) && !m_pMultiAVMP) {
        if (CreateFromFactory(m_pFactory, CLSID_MultiAVMP, IID_IMultiAVMP, m_pMultiAVMP,
                              "Create videomp component failed.\n")) {
            if (FAILED(m_pMultiAVMP->Init(m_pAudioDevice, m_pRemoteRender, m_pSessionManager)))
                CTRACE("Initialize videomp failed.\n");
            if (cfg.EnableVideo) {
                for (int i = 0; i < m_videoDevCount; ++i) {
                    if (FAILED(m_pMultiAVMP->AddStreamSource(MEDIA_KIND_VIDEO, static_cast<DWORD>(i),
                                                             m_pVideoDevices[i]))) {
                        CTRACE("add video device failed.\n");
                        // A source that fails is skipped without renumbering the rest: if device 1
                        // of three fails, devices 0 and 2 keep their numbers and receive limits
                        // under them.
                        continue;
                    }
                    // The configured bitrate is multiplied by 1000 here, so 512 is passed on as
                    // 512000.
                    const DWORD limits[4] = {cfg.MaxVideoWidth, cfg.MaxVideoHeight, cfg.MaxFrameRate,
                                             cfg.MaxVideoBitrate * 1000};
                    m_pMultiAVMP->SetVideoLimits(static_cast<DWORD>(i), limits);
                }
            }
            if (cfg.EnableAudio && m_pAudioDevice &&
                FAILED(m_pMultiAVMP->AddStreamSource(MEDIA_KIND_AUDIO, 0, m_pAudioDevice)))
                CTRACE("add audio device failed.\n");
        }
    }
    NetworkParam net;
    if (m_pConfig) m_pConfig->ReadNetParam(net);
    // Applied before SetMediaServer(), so the port reuse setting is in place when the media
    // component is given its server.
    ApplyNetParam(net);
    SetMediaServer();

    CTRACE("Initializing cameral control component.\n");

    // The whiteboard takes the file manager: it is made first.
    if (!InitFileManagerComponent()) CTRACE("The room has no shared files.\n");

    CTRACE("Initializing whiteboard component.\n");
    if (cfg.EnableWB && !m_pWhiteBoard) {
        if (CreateFromFactory(m_pFactory, CLSID_WSketchpad, IID_IWSketchpad, m_pWhiteBoard,
                              "Create Sketchpad Component Failed.\n")) {
            GRAIN_NOTIFY notify{};
            if (m_pSink) m_pSink->GetWBNotify(notify);
            if (FAILED(m_pWhiteBoard->Init(m_pSessionManager, m_pFileManager, &notify, m_marshal))) {
                CTRACE("Initialize Sketchpad Failed.\n");
            } else {
                if (m_pConfig && m_pConfig->IsHardwareClient()) {
                    FileParam files;
                    m_pConfig->ReadFileParam(files);
                    char16_t folder[MAX_PATH] = {};
                    // At most MAX_PATH - 1 units are copied. The array starts zeroed, so the last
                    // unit stays zero and ends the string: with a MAX_PATH of 260, a path of 300
                    // units is cut to 259.
                    const size_t n = std::min<size_t>(files.FileFixedFolder.size(), MAX_PATH - 1);
                    std::copy(files.FileFixedFolder.begin(), files.FileFixedFolder.begin() + n, folder);
                    m_pWhiteBoard->SetSavePath(folder);
                }
            }
        }
    }

    CTRACE("Initializing web component.\n");
    if (cfg.EnableWEB && !m_pExplorer) {
        if (CreateFromFactory(m_pFactory, CLSID_WExplorer, IID_IWExplorer, m_pExplorer,
                              "Create WExplorer Component Failed.\n")) {
            GRAIN_NOTIFY notify{};
            if (m_pSink) m_pSink->GetWebNotify(notify);
            if (FAILED(m_pExplorer->Init(m_pSessionManager, m_pFileManager, &notify)))
                CTRACE("Initialize WExplorer Failed.\n");
        }
    }

    CTRACE("Initializing record component.\n");
    m_recorder.Init(this);
    CTRACE("Finished to create component.\n");
    return 1;
}

// Does nothing without a media component. The server address, check code and user ID come from the
// room data, which must be filled in before the call.
void CConfDataContainer::SetMediaServer() {
    if (!m_pMultiAVMP) return;
    // A room holds the local microphone closed until it says otherwise:
    // nothing of it goes to the room's media server before (the in-meeting
    // action follows the room's word).
    if (m_pAudioDevice) m_pAudioDevice->SetSendMute(1);
    GRAIN_NOTIFY notify{};
    if (m_pSink) m_pSink->GetAVMPNotify(notify);
    m_pMultiAVMP->SetMediaServer(m_roomSrvInfo.AVGuid, LocalUserId(), static_cast<DWORD>(m_roomSrvInfo.AVCheckCode),
                                 m_roomSrvInfo.AVAppID, m_roomSrvInfo.AVAddr.c_str(), &notify);
}

int CConfDataContainer::InitFileManagerComponent() {
    if (m_pFileManager) return 1;
    CTRACE("Initializing file manager component.\n");
    if (!m_pFactory) return 0;
    if (!CreateFromFactory(m_pFactory, CLSID_FileManager, IID_IFileManager, m_pFileManager,
                           "Create FileManager Component failed.\n"))
        return 0;
    if (FAILED(m_pFileManager->Init(m_pSessionManager, m_marshal, 0, 0))) {
        CTRACE("Initialize FileManager failed.\n");
        // A manager that failed to initialise is given back at once, so that the whiteboard and
        // web page are not built on it.
        ReleaseComponent(m_pFileManager);
        return 0;
    }
    return 1;
}

// ExitRoom() only logs the file manager out, so it can serve the next room; Release() gives it
// back through this call.
void CConfDataContainer::ReleaseFileManagerComponet() { ReleaseComponent(m_pFileManager); }

void CConfDataContainer::StartOverlayTimers() {
    OldClientConfig cfg;
    if (m_pConfig) m_pConfig->ReadClientConfig(cfg);
    if (!m_pSink) return;
    // A zero handle means the timer is not running, so a repeated call does not start a second
    // one.
    if (m_clockTimer == 0) m_clockTimer = m_pSink->SetTimer(kClockTimerId, 1000);
    if (cfg.OverlayNameOnLocalVideo && m_nameTimer == 0) m_nameTimer = m_pSink->SetTimer(kNameTimerId, 2000);
}

void CConfDataContainer::StopOverlayTimers() {
    if (m_clockTimer && m_pSink) m_pSink->KillTimer(m_clockTimer);
    if (m_nameTimer && m_pSink) m_pSink->KillTimer(m_nameTimer);
    // Cleared even without a sink, so that StartOverlayTimers() can set the timers again.
    m_clockTimer = 0;
    m_nameTimer = 0;
}

int CConfDataContainer::InitRoom() {
    CTRACE("Starting initialize component.\n");
    if (!CreateComponent()) return 0;
    StartOverlayTimers();
    CTRACE("Finished initialize component.\n");
    return 1;
}

void CConfDataContainer::LeaveRoomSession() {
    // Recording ends before the media component it runs beside is stopped.
    m_recorder.StopRecord();
    StopOverlayTimers();
    if (m_pMultiAVMP) m_pMultiAVMP->Stop();
    if (m_loginSessionId != 0) {
        // The room logout goes out before the user logout, both on the login session, which can be
        // closed only after they are written.
        m_msgWriter.SetSessionID(m_loginSessionId);
        m_msgWriter.WriteFrontRoomLoginOutReq(m_currentRoom.RoomNodeID.c_str(), m_currentRoom.RoomID);
        m_msgWriter.WriteFrontUserLogoutReq();
        CloseLoginSession();
    }
}

void CConfDataContainer::ExitRoom() {
    CTRACE("Start to exit room.\n");
    if (m_pAudioDevice) m_pAudioDevice->CloseAllDevices();
    LeaveRoomSession();
    // A zero ID means there is no such session. For the main session and the main room's session
    // alike, the logout is written first and the session closed afterwards.
    if (m_mainSessionId != 0) {
        m_msgWriter.SetSessionID(m_mainSessionId);
        m_msgWriter.WriteLogoutReq(m_currentRoom.RoomUserID, m_currentRoom.RoomID, m_currentRoom.RoomSrvNodeID.c_str());
        CloseMainSession();
    }
    if (m_mainRoomSessionId != 0) {
        m_msgWriter.SetSessionID(m_mainRoomSessionId);
        m_msgWriter.WriteLogoutReq(m_mainRoom.RoomUserID, m_mainRoom.RoomID, m_mainRoom.RoomSrvNodeID.c_str());
        CloseMainRoomSessionID();
    }
    // Logged out whatever the login's state: a login still under way ends too.
    if (m_pFileManager) m_pFileManager->Logout();
    m_fileSvrMsgProcessor.SetBeLogined(0);
    m_roomFileList.clear();
    DestroyComponent();
    // DestroyComponent() does not call DestroyAudioDeviceCom(); Release() does so after this
    // method, so the remaining play streams can still be closed here.
    if (m_extraAudioStream && m_pAudioDevice) m_pAudioDevice->ClosePlayStream(m_extraAudioStream);
    m_extraAudioStream = 0;
    for (const auto& entry : m_audioStreams)
        if (m_pAudioDevice) m_pAudioDevice->ClosePlayStream(entry.second);
    m_audioStreams.clear();
    m_extraAudioUser = 0;
    m_groupRoomMode = 0;
    m_userManager.Clear();
    m_mainRoomUserManager.Clear();
    m_groupRoomList.clear();
    CTRACE("Finished to exit room.\n");
}

// The recorder, the VNC view and host, and the media share end before the media component is
// released. The file manager is left in place.
void CConfDataContainer::DestroyComponent() {
    m_recorder.Release();
    StopVncView();
    StopVncHost();
    StopMediaShare();
    DestroyAVDeviceManagerCom();
    if (m_pMultiAVMP) {
        m_pMultiAVMP->Shutdown();
        m_pMultiAVMP->Stop();
        ReleaseComponent(m_pMultiAVMP);
    }
    m_virtualVideoDevConfig.Release();
    m_cameraControls.DeleteControl();
    // The core holds the whiteboard's one reference; its boards go with it.
    if (m_pWhiteBoard) ReleaseComponent(m_pWhiteBoard);
    if (m_pExplorer) {
        m_pExplorer->Close();
        ReleaseComponent(m_pExplorer);
    }
}

// ---- whiteboard, web page, settings ----

IWSketchpad* CConfDataContainer::CreateWhiteBoard(QWidget* parent, int) {
    if (!m_pWhiteBoard) return nullptr;
    // Reset first, so that a board from an earlier call does not carry over into the new
    // attachment.
    m_pWhiteBoard->Reset();
    if (FAILED(m_pWhiteBoard->Attach(parent, 2, &m_roomSrvInfo.WBGuid, LocalUserId(),
                                     static_cast<uint32_t>(m_roomSrvInfo.WBCheckCode), m_roomSrvInfo.WBAppID,
                                     m_roomSrvInfo.WBAddr.c_str()))) {
        CTRACE("Create WhiteBoard Failed.\n");
        return nullptr;
    }
    m_pWhiteBoard->Reserved6(20);
    RoomUserInfo user;
    m_userManager.GetLocalUser(user);
    // A data user gets 0xFFFF whatever the mark state. Others get 1 if WBMarkState is 2, and
    // otherwise 0.
    m_pWhiteBoard->SetPermission(IsDataUser() ? 0xFFFF : (user.WBMarkState == 2 ? 1 : 0));
    // The container keeps its reference and DestroyComponent() releases it, so the caller must not
    // use the pointer after leaving the room.
    return m_pWhiteBoard;
}

IWExplorer* CConfDataContainer::CreateWExplorer(HWND parent) {
    if (!m_pExplorer) return nullptr;
    // An earlier page is closed before the component logs in again under the new parent window.
    m_pExplorer->Close();
    if (FAILED(m_pExplorer->Login(parent, 2, m_roomSrvInfo.WebGuid, LocalUserId(),
                                  static_cast<DWORD>(m_roomSrvInfo.WebCheckCode), m_roomSrvInfo.WebAppID,
                                  m_roomSrvInfo.WebAddr.c_str()))) {
        CTRACE("Create WExplorer Failed.\n");
        return nullptr;
    }
    m_pExplorer->SetOption(20);
    m_pExplorer->SetRight(IsDataUser() ? 2 : 1);
    return m_pExplorer;
}

int CConfDataContainer::ApplyDocShareParam(DocShareParam&) {
    // The whiteboard component has no place for these values.
    return 1;
}

// Without PreferLoginIP the preferred address is reset to 0. With it, the login session's remote
// address is used. If there is no login session, or its details cannot be read, the previous
// preference stays, so the call has to be repeated after login to take effect.
int CConfDataContainer::ApplyNetParam(NetworkParam& param) {
    if (m_pMultiAVMP) m_pMultiAVMP->SetReusePort(param.ReusePort);
    if (!m_pSessionManager) return 1;
    if (!param.PreferLoginIP) {
        m_pSessionManager->SetPreferAddr(0);
    } else if (m_loginSessionId != 0) {
        SESSION_INFO info{};
        if (SUCCEEDED(m_pSessionManager->GetSessionInfo(m_loginSessionId, &info)))
            m_pSessionManager->SetPreferAddr(info.remoteIp);
    }
    return 1;
}

// In mode 0 anyone may change the window as long as there is no data user. Once there is one, or
// in another mode, only the host or the data user may: an ordinary user gets 1 in an empty mode 0
// room and 0 after someone becomes data user.
int CConfDataContainer::EnableChangeWnd() {
    if (m_currentRoom.Mode == 0 && !m_userManager.HasDataUser()) return 1;
    return IsHostUser() || IsDataUser() ? 1 : 0;
}

void CConfDataContainer::GetPinYinString(std::u16string& in, std::u16string& out) {
    if (in.empty()) out.clear();
}

// No session ID is set here or in the next method, so the writer uses the one it was last given.
void CConfDataContainer::CloseShareMediaPage() { m_msgWriter.WriteCloseShareMediaPage(); }

void CConfDataContainer::SyncShareMediaPlayInfo(char16_t* currentTime, char16_t* totalTime, int playState) {
    m_msgWriter.WriteShareMediaPlayInfo(currentTime, totalTime, playState);
}

bool CConfDataContainer::IsHostUser() {
    RoomUserInfo user;
    // While the local user is not in the list, GetLocalUser() fails and the answer is false.
    // IsDataUser() follows the same rule.
    return m_userManager.GetLocalUser(user) && user.Right == 3;
}

bool CConfDataContainer::IsDataUser() {
    RoomUserInfo user;
    return m_userManager.GetLocalUser(user) && user.DataState == 2;
}

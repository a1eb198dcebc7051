#include "actions/confdatacontainer.h"

#include <QString>
#include <algorithm>
#include <cstring>
#include <ctime>
#include <map>
#include <set>
#include <vector>

#include "conference/confeventsink.h"
#include "config/confconfig.h"
#include "config/coretrace.h"
#include "config/videocaptureparam.h"
#include "kvdocstore/ifilemanager.h"
#include "kvlink/isessionmanager.h"
#include "nexel32/icomponentfactory.h"
#include "nexel32/iwnetwork.h"
#include "sdk/tracelog.h"
#include "sketchpad/iwsketchpad.h"

#define CTRACE(...) ::FRAMEWORKSDK::TraceLog(__VA_ARGS__)

namespace {

std::string Utf8(const std::u16string& text) { return QString::fromStdU16String(text).toStdString(); }

bool SameNameNoCase(const std::u16string& a, const std::u16string& b) {
    return QString::fromStdU16String(a).compare(QString::fromStdU16String(b), Qt::CaseInsensitive) == 0;
}

std::u16string DeviceName(bool capture, IAudioDevice* audio, int index) {
    char16_t buffer[AV_DEVICE_NAME_CHARS] = {};
    const BOOL known = capture ? audio->GetCaptureDeviceName(index, buffer) : audio->GetPlayDeviceName(index, buffer);
    if (!known) return std::u16string();
    buffer[AV_DEVICE_NAME_CHARS - 1] = 0;
    return buffer;
}

// Creates a component through the factory; on failure leaves it null and
// traces `failure`.
template <class T>
bool CreateFromFactory(IComponentFactory* factory, REFCLSID clsid, REFIID iid, T*& component, const char* failure) {
    const HRESULT hr = factory->CreateComponent(clsid, iid, nullptr, reinterpret_cast<void**>(&component));
    if (SUCCEEDED(hr) && component) return true;
    component = nullptr;
    CTRACE("%s", failure);
    return false;
}

}  // namespace

CConfDataContainer::CConfDataContainer() { std::memset(&m_wbRoot, 0, sizeof m_wbRoot); }

CConfDataContainer::~CConfDataContainer() = default;

template <class T>
void CConfDataContainer::ReleaseComponent(T*& component) {
    if (component) {
        component->Release();
        component = nullptr;
    }
}

IConfConfig* CConfDataContainer::GetConfig() { return m_pConfig; }

DWORD CConfDataContainer::LocalUserId() { return m_currentRoom.RoomUserID; }

void CConfDataContainer::TellRecorder(DWORD userId, int kind, int index, int start) {
    m_recorder.OnRecvMedia(userId, kind, index, start, 0);
}

// ---- start-up and shutdown ----

int CConfDataContainer::Init(IComponentFactory* factory, CConfEventSink* sink, CConfConfig* config, void* reserved1,
                             void* reserved2, UiMarshalCallback marshal) {
    m_pSink = sink;
    m_pFactory = factory;
    m_pConfig = config;
    m_reserved[0] = reserved1;
    m_reserved[1] = reserved2;
    m_marshal = marshal;
    if (!factory) return 0;

    const bool hadLogger = FRAMEWORKSDK::GetTraceLogger() != nullptr;
    CreateCoreTraceLogger(factory);
    m_ownsTraceLogger = !hadLogger && FRAMEWORKSDK::GetTraceLogger() != nullptr;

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
    if (FAILED(m_pSessionManager->Start(0))) {
        CTRACE("Start session manager failed.\n");
        return 0;
    }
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
    ExitRoom();
    m_adManager.ReleaseForNoWait();
    LogoutFileServer();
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
                        continue;
                    }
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

int CConfDataContainer::CreateAudioDeviceCom() {
    CTRACE("Creating audio device.\n");
    if (m_pAudioDevice) return 1;
    if (!m_pFactory) return 0;
    if (!CreateFromFactory(m_pFactory, CLSID_AudioDevice, IID_IAudioDevice, m_pAudioDevice,
                           "Create Audio Device Component Failed.\n"))
        return 0;
    return 1;
}

void CConfDataContainer::DestroyAudioDeviceCom() {
    if (!m_pAudioDevice) return;
    m_pAudioDevice->CloseAllDevices();
    ReleaseComponent(m_pAudioDevice);
}

int CConfDataContainer::CreateVideoDeviceCom() {
    CTRACE("Creating video device.\n");
    // Entries left by an earlier run would otherwise lose their references.
    DestroyVideoDeviceCom();
    OldClientConfig cfg;
    if (m_pConfig) m_pConfig->ReadClientConfig(cfg);
    if (!m_pFactory) return 0;
    for (int i = 0; i < kMaxVideoDevices; ++i) {
        if (!CreateFromFactory(m_pFactory, CLSID_VideoDevice, IID_IVideoDevice, m_pVideoDevices[i],
                               "Create Video Device Component Failed.\n"))
            return 0;
        if (m_videoDevCount == 0) {
            const int n = m_pVideoDevices[0]->GetCaptureDevCount();
            if (n <= 0) {
                ReleaseComponent(m_pVideoDevices[0]);
                break;
            }
            m_videoDevCount = cfg.SupportMultiVideoChannel ? std::min(n, kMaxVideoDevices) : 1;
        }
        const HRESULT hr =
            m_pVideoDevices[i]->QueryInterface(IID_IVideoRenderManager, reinterpret_cast<void**>(&m_pLocalRenders[i]));
        if (FAILED(hr) || !m_pLocalRenders[i]) {
            m_pLocalRenders[i] = nullptr;
            CTRACE("Query Local VideoRenderManager Interface Failed.\n");
            return 0;
        }
        if (!m_pVideoDevices[0] || i + 1 >= m_videoDevCount) break;
    }
    if (cfg.EnableVirtualVideoDev) m_virtualVideoDevConfig.Init(this, m_pVideoDevices[0]);
    if (!CreateFromFactory(m_pFactory, CLSID_RemoteVideoRenderManager, IID_IVideoRenderManager, m_pRemoteRender,
                           "Create Remote VideoRenderManager Failed.\n"))
        return 0;
    return 1;
}

void CConfDataContainer::DestroyVideoDeviceCom() {
    ReleaseComponent(m_pRemoteRender);
    for (int i = 0; i < kMaxVideoDevices; ++i) {
        ReleaseComponent(m_pLocalRenders[i]);
        if (m_pVideoDevices[i]) {
            m_pVideoDevices[i]->StopCapture();
            ReleaseComponent(m_pVideoDevices[i]);
        }
    }
    m_videoDevCount = 0;
}

int CConfDataContainer::CreateAVDeviceManagerCom() {
    OldClientConfig cfg;
    if (m_pConfig) m_pConfig->ReadClientConfig(cfg);
    CTRACE("Createing AVDevManager.\n");
    if (!(cfg.EnableAudio || cfg.EnableVideo) || m_pAVDevManager) return 1;
    if (!m_pFactory) return 0;
    if (!CreateFromFactory(m_pFactory, CLSID_AVDevManager, IID_IAVDevManager, m_pAVDevManager,
                           "Create AVDevManager Component Failed.\n"))
        return 0;
    return 1;
}

void CConfDataContainer::DestroyAVDeviceManagerCom() { ReleaseComponent(m_pAVDevManager); }

int CConfDataContainer::InitFileManagerComponent() {
    if (m_pFileManager) return 1;
    CTRACE("Initializing file manager component.\n");
    if (!m_pFactory) return 0;
    if (!CreateFromFactory(m_pFactory, CLSID_FileManager, IID_IFileManager, m_pFileManager,
                           "Create FileManager Component failed.\n"))
        return 0;
    if (FAILED(m_pFileManager->Init(m_pSessionManager, m_marshal, 0, 0))) {
        CTRACE("Initialize FileManager failed.\n");
        ReleaseComponent(m_pFileManager);
        return 0;
    }
    return 1;
}

void CConfDataContainer::ReleaseFileManagerComponet() { ReleaseComponent(m_pFileManager); }

void CConfDataContainer::StartOverlayTimers() {
    OldClientConfig cfg;
    if (m_pConfig) m_pConfig->ReadClientConfig(cfg);
    if (!m_pSink) return;
    if (m_clockTimer == 0) m_clockTimer = m_pSink->SetTimer(kClockTimerId, 1000);
    if (cfg.OverlayNameOnLocalVideo && m_nameTimer == 0) m_nameTimer = m_pSink->SetTimer(kNameTimerId, 2000);
}

void CConfDataContainer::StopOverlayTimers() {
    if (m_clockTimer && m_pSink) m_pSink->KillTimer(m_clockTimer);
    if (m_nameTimer && m_pSink) m_pSink->KillTimer(m_nameTimer);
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

void CConfDataContainer::ExitRoom() {
    CTRACE("Start to exit room.\n");
    if (m_pAudioDevice) m_pAudioDevice->CloseAllDevices();
    m_recorder.StopRecord();
    StopOverlayTimers();
    if (m_pMultiAVMP) m_pMultiAVMP->Stop();
    if (m_loginSessionId != 0) {
        m_msgWriter.SetSessionID(m_loginSessionId);
        m_msgWriter.WriteFrontRoomLoginOutReq(m_currentRoom.RoomNodeID.c_str(), m_currentRoom.RoomID);
        m_msgWriter.WriteFrontUserLogoutReq();
        CloseLoginSession();
    }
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

// ---- indexed getters ----

IVideoDevice* CConfDataContainer::GetVideoDevice(int index) {
    return m_pVideoDevices[index >= 0 && index < m_videoDevCount ? index : 0];
}

IVideoRenderManager* CConfDataContainer::GetLocalRenderManager(int index) {
    return m_pLocalRenders[index >= 0 && index < m_videoDevCount ? index : 0];
}

IWCameraControl* CConfDataContainer::GetCameraControl(BYTE index) {
    return m_cameraControls.GetWCarmeraControl(index < m_videoDevCount ? index : 0);
}

// ---- video ----

void CConfDataContainer::BuildVideoParam(const VideoParam& v, Video_CapEnc_Param& out) {
    out = CVideoCaptureParam::Build(v);
}

void CConfDataContainer::CheckVideoParam(Video_CapEnc_Param& p) {
    OldClientConfig cfg;
    if (m_pConfig) m_pConfig->ReadClientConfig(cfg);
    p.Width = std::min(p.Width, cfg.MaxVideoWidth);
    p.Height = std::min(p.Height, cfg.MaxVideoHeight);
    CVideoCaptureParam::Limit(p, cfg);
}

int CConfDataContainer::StartVideoDevices(BYTE index) {
    if (index >= kMaxVideoDevices || !m_pVideoDevices[index]) return 0;
    VideoParam v;
    if (m_pConfig) m_pConfig->ReadVideoParam(v, index);
    return ApplyCaptureParam(index, v, true);
}

int CConfDataContainer::SetVideoDeviceParam(BYTE index) {
    if (index >= kMaxVideoDevices || !m_pVideoDevices[index]) return 0;
    VideoParam v;
    if (m_pConfig) m_pConfig->ReadVideoParam(v, index);
    const int count = m_pVideoDevices[0] ? m_pVideoDevices[0]->GetCaptureDevCount() : 0;
    if (static_cast<int>(v.VideoCapture) >= count) {
        v.VideoCapture = count > 0 ? static_cast<DWORD>(count - 1) : 0;
        if (m_pConfig) m_pConfig->WriteVideoParam(v, index);
    }
    return ApplyCaptureParam(index, v, false);
}

int CConfDataContainer::ApplyCaptureParam(BYTE index, const VideoParam& v, bool start) {
    Video_CapEnc_Param p;
    BuildVideoParam(v, p);
    CheckVideoParam(p);
    int result = 1;
    IVideoDevice* device = m_pVideoDevices[index];
    if (FAILED(start ? device->StartCapture(&p) : device->ChangeCaptureParam(&p))) {
        if (start)
            CTRACE("Start Video Capture Device %d Failed.\n", static_cast<int>(p.CaptureIndex));
        else
            CTRACE("Failed to set video capture device %d's param.\n", static_cast<int>(p.CaptureIndex));
        result = 0;
    }
    if (m_pMultiAVMP) m_pMultiAVMP->SetAutoAdjust(MEDIA_KIND_VIDEO, index, v.AutoAdjust);
    return result;
}

int CConfDataContainer::ApplyVideoParam(VideoParam& param) {
    RoomUserInfo user;
    m_userManager.GetLocalUser(user);
    OldClientConfig cfg;
    if (m_pConfig) m_pConfig->ReadClientConfig(cfg);
    Video_CapEnc_Param p;
    BuildVideoParam(param, p);
    CheckVideoParam(p);
    const DWORD mediaId = cfg.SupportMultiVideoChannel ? param.VideoCapture : 0;
    if (mediaId >= static_cast<DWORD>(kMaxVideoDevices) || !m_pVideoDevices[mediaId]) return 0;
    const BYTE media = static_cast<BYTE>(mediaId);
    VideoChannel channel;
    if (!user.VideoChannels.GetChannel(media, channel)) return 0;
    user.VideoChannels.SetChannelDevIndex(media, static_cast<int>(param.VideoCapture));
    bool changed = false;
    if (user.VideoChannels.GetChannelState(media) == 2) {
        if (FAILED(m_pVideoDevices[mediaId]->ChangeCaptureParam(&p))) {
            user.VideoChannels.SetChannelState(media, 0);
            changed = true;
        }
        CTRACE("Set Video Param,MediaID = %d,DevIndex = %d,InputIndex = %d,Width = %d,Height = %d,Codec = %d.\n",
               static_cast<int>(mediaId), static_cast<int>(param.VideoCapture), static_cast<int>(p.VideoInput),
               static_cast<int>(p.Width), static_cast<int>(p.Height), static_cast<int>(p.Encoder));
    } else if (FAILED(m_pVideoDevices[mediaId]->StartCapture(&p))) {
        CTRACE("Start Video Capture Device %d Failed.\n", static_cast<int>(param.VideoCapture));
        m_errorCode = 258;
    } else {
        user.VideoChannels.SetChannelState(media, 2);
        changed = true;
    }
    if (m_pMultiAVMP) m_pMultiAVMP->SetAutoAdjust(MEDIA_KIND_VIDEO, mediaId, param.AutoAdjust);
    if (changed) m_userManager.ModifyUser(user.UserID, user);
    if (m_pConfig) m_pConfig->WriteVideoParam(param, media);
    return user.VideoChannels.GetChannelState(media) == 2 ? 1 : 0;
}

void CConfDataContainer::EnableVideoDevices(int enable) {
    for (int i = 0; i < m_videoDevCount; ++i)
        if (m_pVideoDevices[i]) m_pVideoDevices[i]->EnableCapture(enable);
}

// ---- audio ----

void CConfDataContainer::AdjustAudioParam(AudioParam& param) {
    if (!m_pAudioDevice) return;
    const int playCount = m_pAudioDevice->GetPlayDeviceCount();
    if (static_cast<int>(param.AudioPlayer) >= playCount) param.AudioPlayer = 0;
    if (playCount > 1 && !param.LastPlayDevName.empty() &&
        !SameNameNoCase(param.LastPlayDevName, DeviceName(false, m_pAudioDevice, param.AudioPlayer))) {
        for (int i = 0; i < playCount; ++i)
            if (SameNameNoCase(param.LastPlayDevName, DeviceName(false, m_pAudioDevice, i))) {
                param.AudioPlayer = static_cast<DWORD>(i);
                break;
            }
    }
    if (playCount > 0) param.LastPlayDevName = DeviceName(false, m_pAudioDevice, param.AudioPlayer);

    const int capCount = m_pAudioDevice->GetCaptureDeviceCount();
    if (static_cast<int>(param.AudioCapture) >= capCount) param.AudioCapture = 0;
    if (capCount > 1) {
        if (param.LastCapDevName.empty()) {
            for (int i = 0; i < capCount; ++i) {
                const QString name = QString::fromStdU16String(DeviceName(true, m_pAudioDevice, i)).toUpper();
                if (!(name.contains(QLatin1String("USB")) && name.contains(QLatin1String("WEBCAM"))))
                    param.AudioCapture = static_cast<DWORD>(i);
            }
        } else if (!SameNameNoCase(param.LastCapDevName, DeviceName(true, m_pAudioDevice, param.AudioCapture))) {
            for (int i = 0; i < capCount; ++i)
                if (SameNameNoCase(param.LastCapDevName, DeviceName(true, m_pAudioDevice, i))) {
                    param.AudioCapture = static_cast<DWORD>(i);
                    break;
                }
        }
    }
    if (capCount > 0) param.LastCapDevName = DeviceName(true, m_pAudioDevice, param.AudioCapture);
}

int CConfDataContainer::StartAudioDevices() {
    if (!m_pAudioDevice) return 0;
    AudioParam a;
    if (m_pConfig) m_pConfig->ReadAudioParam(a);
    m_pAudioDevice->SetAudioEngine(a.AudioEngine);
    AdjustAudioParam(a);
    const int capCount = m_pAudioDevice->GetCaptureDeviceCount();
    const int playCount = m_pAudioDevice->GetPlayDeviceCount();
    HRESULT opened = E_FAIL;
    if (capCount > 0 || playCount > 0) {
        m_pAudioDevice->CloseAllDevices();
        opened = m_pAudioDevice->OpenDevices(static_cast<int>(a.AudioCapture), static_cast<int>(a.AudioPlayer));
    }
    int result = 0;
    if (capCount > 0 && SUCCEEDED(opened)) {
        CTRACE("CConfDataContainer::StartAudioDevices LocalUser stmid=%d,capinx=%d,playinx=%d.\n",
               static_cast<int>(m_pAudioDevice->GetCaptureStreamID()), static_cast<int>(a.AudioCapture),
               static_cast<int>(a.AudioPlayer));
        result = 1;
    }
    m_pAudioDevice->SetAudioInput(a.AudioInput);
    m_pAudioDevice->SetCaptureVolume(a.CaptureVolume);
    m_pAudioDevice->SetPlayVolume(a.PlayerVolume);
    m_pAudioDevice->SetOption1(0);
    m_pAudioDevice->SetOption2(0);
    const std::pair<DWORD, DWORD> props[] = {{AUDIO_PROP_AEC, a.AEC},
                                             {AUDIO_PROP_ANS, a.ANS},
                                             {AUDIO_PROP_VAD, a.VAD},
                                             {AUDIO_PROP_AGC, a.AGC},
                                             {AUDIO_PROP_ENCODER, a.AudioEncoder},
                                             {AUDIO_PROP_CAPVOLUME_AUTOADJUST, a.CapVolumeAutoAdjust}};
    for (const auto& prop : props) m_pAudioDevice->SetProperty(prop.first, &prop.second, 4);
    if (m_pMultiAVMP) m_pMultiAVMP->SetAutoAdjust(MEDIA_KIND_AUDIO, 0, a.AutoAdjust);
    if (m_pConfig) m_pConfig->WriteAudioParam(a);
    return result;
}

int CConfDataContainer::ApplyAudioParam(AudioParam& param) {
    m_errorCode = 0;
    if (!m_pAudioDevice) return 0;
    AudioParam stored;
    if (m_pConfig) m_pConfig->ReadAudioParam(stored);
    RoomUserInfo user;
    const bool known = m_userManager.GetLocalUser(user) != 0;
    const bool wasOn = user.Audio.State == 2;
    bool captureOn = wasOn;

    if (param.AudioEngine != stored.AudioEngine) m_pAudioDevice->SetAudioEngine(param.AudioEngine);
    if (param.AudioPlayer != stored.AudioPlayer) {
        const std::u16string name = DeviceName(false, m_pAudioDevice, static_cast<int>(param.AudioPlayer));
        if (!name.empty()) param.LastPlayDevName = name;
        m_pAudioDevice->ClosePlayDev();
        if (FAILED(m_pAudioDevice->OpenPlayDev(static_cast<int>(param.AudioPlayer)))) {
            CTRACE("Start Audio Play Device %d Failed.\n", static_cast<int>(param.AudioPlayer));
            m_errorCode = 257;
        }
    }
    if (!wasOn || param.AudioCapture != stored.AudioCapture) {
        const std::u16string name = DeviceName(true, m_pAudioDevice, static_cast<int>(param.AudioCapture));
        if (!name.empty()) param.LastCapDevName = name;
        m_pAudioDevice->CloseCaptureDev();
        if (FAILED(m_pAudioDevice->OpenCaptureDev(static_cast<int>(param.AudioCapture)))) {
            CTRACE("Start Audio Capture Device %d Failed.\n", static_cast<int>(param.AudioCapture));
            captureOn = false;
            m_errorCode = 256;
        } else {
            captureOn = true;
            user.Audio.MediaID = static_cast<BYTE>(param.AudioCapture);
        }
        if (captureOn != wasOn) {
            user.Audio.State = captureOn ? 2 : 0;
            if (known) m_userManager.ModifyUser(user.UserID, user);
        }
    }
    if (param.AudioInput != stored.AudioInput) m_pAudioDevice->SetAudioInput(param.AudioInput);
    if (param.CaptureVolume != stored.CaptureVolume) m_pAudioDevice->SetCaptureVolume(param.CaptureVolume);
    if (param.PlayerVolume != stored.PlayerVolume) m_pAudioDevice->SetPlayVolume(param.PlayerVolume);
    const struct {
        DWORD id, now, before;
    } props[] = {{AUDIO_PROP_AEC, param.AEC, stored.AEC},
                 {AUDIO_PROP_ANS, param.ANS, stored.ANS},
                 {AUDIO_PROP_VAD, param.VAD, stored.VAD},
                 {AUDIO_PROP_AGC, param.AGC, stored.AGC},
                 {AUDIO_PROP_ENCODER, param.AudioEncoder, stored.AudioEncoder},
                 {AUDIO_PROP_CAPVOLUME_AUTOADJUST, param.CapVolumeAutoAdjust, stored.CapVolumeAutoAdjust}};
    for (const auto& prop : props)
        if (prop.now != prop.before) m_pAudioDevice->SetProperty(prop.id, &prop.now, 4);
    if (param.AutoAdjust != stored.AutoAdjust && m_pMultiAVMP)
        m_pMultiAVMP->SetAutoAdjust(MEDIA_KIND_AUDIO, 0, param.AutoAdjust);
    if (m_pConfig) m_pConfig->WriteAudioParam(param);
    return captureOn ? 1 : 0;
}

namespace {
// The containers whose open sound devices stand in for chosen ones that were
// away at the last device change (UI thread).
std::set<const CConfDataContainer*>& AudioStandIns() {
    static std::set<const CConfDataContainer*> containers;
    return containers;
}
}  // namespace

void CConfDataContainer::OnDeviceChange(unsigned int, long) {
    CTRACE("OnDeviceChange,Checking Audio Device...\n");
    if (!m_pAudioDevice) return;
    const int capCount = m_pAudioDevice->GetCaptureDeviceCount();
    const int playCount = m_pAudioDevice->GetPlayDeviceCount();
    AVParam av;
    if (m_pConfig) m_pConfig->ReadAVParam(av);
    if (static_cast<int>(av.LastAudioCapDevCount) == capCount &&
        static_cast<int>(av.LastAudioPlayDevCount) == playCount)
        return;
    av.LastAudioCapDevCount = static_cast<uint32_t>(capCount);
    av.LastAudioPlayDevCount = static_cast<uint32_t>(playCount);
    if (m_pConfig) m_pConfig->WriteAVParam(av);
    AudioParam a;
    if (m_pConfig) m_pConfig->ReadAudioParam(a);
    // The user's choice is the device's name, not its place in the list: a
    // sound server that restarts lists its devices again, in any order, and
    // in between none at all.
    auto indexOf = [this](bool capture, const std::u16string& name, int count) {
        for (int i = 0; !name.empty() && i < count; ++i)
            if (DeviceName(capture, m_pAudioDevice, i) == name) return i;
        return -1;
    };
    const int chosenCap = indexOf(true, a.LastCapDevName, capCount);
    const int chosenPlay = indexOf(false, a.LastPlayDevName, playCount);
    bool changed = false;
    if (chosenCap >= 0) {
        changed = static_cast<int>(a.AudioCapture) != chosenCap;
        a.AudioCapture = static_cast<DWORD>(chosenCap);
    } else if (static_cast<int>(a.AudioCapture) >= capCount) {
        a.AudioCapture = capCount > 0 ? static_cast<DWORD>(capCount - 1) : 0;
        changed = true;
    }
    if (chosenPlay >= 0) {
        changed = changed || static_cast<int>(a.AudioPlayer) != chosenPlay;
        a.AudioPlayer = static_cast<DWORD>(chosenPlay);
    } else if (static_cast<int>(a.AudioPlayer) >= playCount) {
        a.AudioPlayer = playCount > 0 ? static_cast<DWORD>(playCount - 1) : 0;
        changed = true;
    }
    // Devices that could not be opened at the last change, or stand-ins for
    // the chosen ones then away (the sound server restarting), are opened
    // again now, whatever their places.
    if (!changed)
        changed = (capCount > 0 && m_pAudioDevice->GetCaptureStreamID() == 0) ||
                  (AudioStandIns().count(this) && (chosenCap >= 0 || chosenPlay >= 0));
    if (!changed)
        changed = DeviceName(true, m_pAudioDevice, static_cast<int>(a.AudioCapture)) != a.LastCapDevName ||
                  DeviceName(false, m_pAudioDevice, static_cast<int>(a.AudioPlayer)) != a.LastPlayDevName;
    if (!changed) return;
    CTRACE("Audio Device Changed.\n");
    m_pAudioDevice->CloseAllDevices();
    m_pAudioDevice->OpenDevices(static_cast<int>(a.AudioCapture), static_cast<int>(a.AudioPlayer));
    // A stand-in opened while the chosen device is away does not replace the
    // choice: when the device comes back, it is opened again.
    if (chosenCap >= 0 || a.LastCapDevName.empty())
        a.LastCapDevName = DeviceName(true, m_pAudioDevice, static_cast<int>(a.AudioCapture));
    if (chosenPlay >= 0 || a.LastPlayDevName.empty())
        a.LastPlayDevName = DeviceName(false, m_pAudioDevice, static_cast<int>(a.AudioPlayer));
    if ((chosenCap < 0 && !a.LastCapDevName.empty()) || (chosenPlay < 0 && !a.LastPlayDevName.empty()))
        AudioStandIns().insert(this);
    else
        AudioStandIns().erase(this);
    if (m_pConfig) m_pConfig->WriteAudioParam(a);
}

int CConfDataContainer::ApplyCameraParem(CameraParam& param, BYTE index) {
    IWCameraControl* control = GetCameraControl(index);
    if (!control) return 0;
    CameraParam stored;
    if (m_pConfig) m_pConfig->ReadCameraParam(stored, index);
    if (param.CameraType == stored.CameraType) {
        if (param.BaudRate != stored.BaudRate) control->SetBaudRate(param.BaudRate);
        if (param.AddrCode != stored.AddrCode) control->SetAddrCode(param.AddrCode);
        if (param.ControlPort != stored.ControlPort) control->SetControlPort(param.ControlPort);
    } else {
        VideoParam v;
        if (m_pConfig) m_pConfig->ReadVideoParam(v, index);
        control->Close();
        control->Open(param.CameraType, m_pSink ? m_pSink->GetNotifyWnd() : nullptr, v.VideoCapture);
        control->SetBaudRate(param.BaudRate);
        control->SetAddrCode(param.AddrCode);
        control->SetControlPort(param.ControlPort);
    }
    if (m_pConfig) m_pConfig->WriteCameraParam(param, index);
    return 1;
}

// ---- overlays ----

void CConfDataContainer::OnTimer(unsigned int timerId) {
    if (timerId == 0) return;
    if (timerId == m_clockTimer)
        UpdateOverlay(true);
    else if (timerId == m_nameTimer)
        UpdateOverlay(false);
}

void CConfDataContainer::UpdateOverlay(bool clock) {
    VideoOSDParam osd;
    if (m_pConfig) m_pConfig->ReadOSDParam(osd);
    const DWORD pos = clock ? osd.DateTimePos : osd.UserNamePos;
    int h = 0, v = 0;
    if (pos == 2) h = -1;
    if (pos == 3) v = -1;
    if (pos == 4) h = v = -1;
    std::u16string clockText;
    if (clock) {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        char text[80];
        std::snprintf(text, sizeof text, "%02d:%02d:%02d %04d-%02d-%02d", local.tm_hour, local.tm_min, local.tm_sec,
                      local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
        clockText = QString::fromLatin1(text).toStdU16String();
    }
    RoomUserInfo user;
    m_userManager.GetLocalUser(user);
    for (int i = 0; i < m_videoDevCount; ++i) {
        if (!m_pVideoDevices[i]) continue;
        VideoParam vp;
        if (m_pConfig) m_pConfig->ReadVideoParam(vp, static_cast<uint8_t>(i));
        if (clock) {
            m_pVideoDevices[i]->SetOverlay(VIDEO_OVERLAY_CLOCK, vp.ShowSysTime ? clockText.c_str() : nullptr,
                                           osd.DateTimeColor, osd.DateTimeSize, 20, h, v);
        } else {
            std::u16string name = user.DisplayName;
            if (m_videoDevCount >= 2) name += u" " + QString::number(i + 1).toStdU16String();
            m_pVideoDevices[i]->SetOverlay(VIDEO_OVERLAY_NAME, vp.ShowUserName ? name.c_str() : nullptr,
                                           osd.UserNameColor, osd.UserNameSize, 20, h, v);
        }
    }
}

// ---- receiving ----

void CConfDataContainer::AssuranceDataQuality() {
    RoomUserInfo user;
    if (!m_userManager.GetLocalUser(user)) return;
    for (const auto& entry : user.VideoChannels.GetChannelMap())
        if (entry.second.State == 2) m_msgWriter.WriteUserVideoState(user.UserID, static_cast<BYTE>(entry.first), 0);
}

int CConfDataContainer::StartRecvVideo(DWORD userId, DWORD stream, BYTE mediaId) {
    if (!m_pMultiAVMP) return 0;
    if (FAILED(m_pMultiAVMP->StartRecv(userId, MEDIA_KIND_VIDEO, mediaId, stream))) return 0;
    TellRecorder(userId, MEDIA_KIND_VIDEO, mediaId, 1);
    return 1;
}

void CConfDataContainer::StopRecvVideo(DWORD userId, BYTE mediaId) {
    if (!m_pMultiAVMP) return;
    m_pMultiAVMP->StopRecv(userId, MEDIA_KIND_VIDEO, mediaId);
    TellRecorder(userId, MEDIA_KIND_VIDEO, mediaId, 0);
}

void CConfDataContainer::StartRecvUserAudio(DWORD userId) {
    if (userId == m_userManager.GetLocalUserID() || !m_pMultiAVMP || !m_pAudioDevice) return;
    DWORD stream = 0;
    RoomUserInfo user;
    if (m_userManager.GetUser(userId, user)) {
        auto it = m_audioStreams.find(userId);
        stream = it != m_audioStreams.end() ? it->second : m_pAudioDevice->OpenPlayStream(1, 0);
        if (stream) m_audioStreams[userId] = stream;
        m_userManager.ModifyUser(userId, user);
    } else {
        DWORD record[4] = {0, 0, 0, 0};
        if (SUCCEEDED(m_pMultiAVMP->GetUnknownAudioUser(record)) && record[0] == userId) {
            if (!m_extraAudioStream) m_extraAudioStream = m_pAudioDevice->OpenPlayStream(1, 0);
            m_extraAudioUser = userId;
            stream = m_extraAudioStream;
        } else {
            // Not a participant and not announced by the media component.
            CTRACE("StartRecvUserAudio: unknown user %u ignored.\n", static_cast<unsigned>(userId));
        }
    }
    if (!stream) return;
    CTRACE("CConfDataContainer::StartRecvUserAudio userid=%d,username=%s,nickname=%s audio stmid=%d.\n",
           static_cast<int>(userId), Utf8(user.Name).c_str(), Utf8(user.DisplayName).c_str(),
           static_cast<int>(m_pAudioDevice->GetPlayStreamID(stream)));
    m_pMultiAVMP->StartRecv(userId, MEDIA_KIND_AUDIO, 0, stream);
    TellRecorder(userId, MEDIA_KIND_AUDIO, 0, 1);
}

void CConfDataContainer::StopRecvUserAudio(DWORD userId) {
    if (userId == m_userManager.GetLocalUserID() || !m_pMultiAVMP || !m_pAudioDevice) return;
    bool closed = false;
    auto it = m_audioStreams.find(userId);
    if (it != m_audioStreams.end()) {
        m_pAudioDevice->ClosePlayStream(it->second);
        m_audioStreams.erase(it);
        closed = true;
    } else if (m_extraAudioStream && userId == m_extraAudioUser) {
        m_pAudioDevice->ClosePlayStream(m_extraAudioStream);
        m_extraAudioStream = 0;
        m_extraAudioUser = 0;
        closed = true;
    }
    if (!closed) return;
    m_pMultiAVMP->StopRecv(userId, MEDIA_KIND_AUDIO, 0);
    TellRecorder(userId, MEDIA_KIND_AUDIO, 0, 0);
}

// ---- media share ----

IMediaGraber* CConfDataContainer::StartMediaShare(char16_t* file, WMEDIAINFO* info) {
    StopMediaShare();
    if (!m_pFactory || !file || !info) return nullptr;
    if (!CreateFromFactory(m_pFactory, CLSID_MediaGraber, IID_IMediaGraber, m_pMediaGraber,
                           "Create MediaGraber Component Failed.\n"))
        return nullptr;
    if (FAILED(m_pMediaGraber->OpenFile(file, info)) || (!info->HasVideo && !info->HasAudio)) {
        StopMediaShare();
        return nullptr;
    }
    AVParam av;
    if (m_pConfig) m_pConfig->ReadAVParam(av);
    if (av.MediaShareStopVideoBrd) AssuranceDataQuality();
    const DWORD local = LocalUserId();
    if (m_pMultiAVMP) {
        if (info->HasVideo) {
            m_pMultiAVMP->AddStreamSource(MEDIA_KIND_VIDEO, MEDIA_SHARE_STREAM_INDEX, m_pMediaGraber);
            OldClientConfig cfg;
            if (m_pConfig) m_pConfig->ReadClientConfig(cfg);
            const DWORD limits[4] = {cfg.MaxVideoWidth, cfg.MaxVideoHeight, cfg.MaxFrameRate,
                                     cfg.MaxMediaBitrate * 1000};
            m_pMultiAVMP->SetVideoLimits(MEDIA_SHARE_STREAM_INDEX, limits);
            TellRecorder(local, MEDIA_KIND_VIDEO, MEDIA_SHARE_STREAM_INDEX, 1);
        }
        if (info->HasAudio) {
            m_pMultiAVMP->AddStreamSource(MEDIA_KIND_AUDIO, MEDIA_SHARE_STREAM_INDEX, m_pMediaGraber);
            TellRecorder(local, MEDIA_KIND_AUDIO, MEDIA_SHARE_STREAM_INDEX, 1);
        }
    }
    MediaShareParam share;
    if (m_pConfig) m_pConfig->ReadMediaShareParam(share);
    ApplyMediaShareParam(share);
    m_msgWriter.WriteUserMediaShare(local, info->HasAudio ? MEDIA_SHARE_STREAM_INDEX : 0,
                                    info->HasVideo ? MEDIA_SHARE_STREAM_INDEX : 0);
    m_sharedMediaAudio = info->HasAudio ? 1 : 0;
    m_sharedMediaVideo = info->HasVideo ? 1 : 0;
    return m_pMediaGraber;
}

int CConfDataContainer::MediaShareNext(char16_t* file, WMEDIAINFO* info) {
    if (!m_pMediaGraber || !file || !info) return 0;
    m_pMediaGraber->CloseFile();
    if (FAILED(m_pMediaGraber->OpenFile(file, info)) || (!info->HasVideo && !info->HasAudio)) return 0;
    MediaShareParam share;
    if (m_pConfig) m_pConfig->ReadMediaShareParam(share);
    const DWORD local = LocalUserId();
    const int video = info->HasVideo ? 1 : 0;
    const int audio = info->HasAudio ? 1 : 0;
    if (video != m_sharedMediaVideo && m_pMultiAVMP) {
        if (video) {
            m_pMultiAVMP->AddStreamSource(MEDIA_KIND_VIDEO, MEDIA_SHARE_STREAM_INDEX, m_pMediaGraber);
            m_pMultiAVMP->SetAutoAdjust(MEDIA_KIND_VIDEO, MEDIA_SHARE_STREAM_INDEX, share.AutoAdjust);
            OldClientConfig cfg;
            if (m_pConfig) m_pConfig->ReadClientConfig(cfg);
            const DWORD limits[4] = {cfg.MaxVideoWidth, cfg.MaxVideoHeight, cfg.MaxFrameRate,
                                     cfg.MaxMediaBitrate * 1000};
            m_pMultiAVMP->SetVideoLimits(MEDIA_SHARE_STREAM_INDEX, limits);
            TellRecorder(local, MEDIA_KIND_VIDEO, MEDIA_SHARE_STREAM_INDEX, 1);
        } else {
            TellRecorder(local, MEDIA_KIND_VIDEO, MEDIA_SHARE_STREAM_INDEX, 0);
            m_pMultiAVMP->RemoveStreamSource(MEDIA_KIND_VIDEO, MEDIA_SHARE_STREAM_INDEX);
        }
    }
    if (audio != m_sharedMediaAudio && m_pMultiAVMP) {
        if (audio) {
            m_pMultiAVMP->AddStreamSource(MEDIA_KIND_AUDIO, MEDIA_SHARE_STREAM_INDEX, m_pMediaGraber);
            m_pMultiAVMP->SetAutoAdjust(MEDIA_KIND_AUDIO, MEDIA_SHARE_STREAM_INDEX, share.AutoAdjust);
            TellRecorder(local, MEDIA_KIND_AUDIO, MEDIA_SHARE_STREAM_INDEX, 1);
        } else {
            TellRecorder(local, MEDIA_KIND_AUDIO, MEDIA_SHARE_STREAM_INDEX, 0);
            m_pMultiAVMP->RemoveStreamSource(MEDIA_KIND_AUDIO, MEDIA_SHARE_STREAM_INDEX);
        }
    }
    if (video != m_sharedMediaVideo || audio != m_sharedMediaAudio) {
        m_msgWriter.WriteUserMediaShare(local, audio ? MEDIA_SHARE_STREAM_INDEX : 0,
                                        video ? MEDIA_SHARE_STREAM_INDEX : 0);
        m_sharedMediaVideo = video;
        m_sharedMediaAudio = audio;
    }
    return 1;
}

void CConfDataContainer::StopMediaShare() {
    if (!m_pMediaGraber) return;
    const DWORD local = LocalUserId();
    if (m_pMultiAVMP) {
        TellRecorder(local, MEDIA_KIND_VIDEO, MEDIA_SHARE_STREAM_INDEX, 0);
        m_pMultiAVMP->RemoveStreamSource(MEDIA_KIND_VIDEO, MEDIA_SHARE_STREAM_INDEX);
        TellRecorder(local, MEDIA_KIND_AUDIO, MEDIA_SHARE_STREAM_INDEX, 0);
        m_pMultiAVMP->RemoveStreamSource(MEDIA_KIND_AUDIO, MEDIA_SHARE_STREAM_INDEX);
    }
    m_msgWriter.WriteUserMediaShare(local, 0, 0);
    m_pMediaGraber->CloseFile();
    ReleaseComponent(m_pMediaGraber);
    m_sharedMediaAudio = 0;
    m_sharedMediaVideo = 0;
}

int CConfDataContainer::ApplyMediaShareParam(MediaShareParam& param) {
    if (!m_pMediaGraber) return 1;
    IMediaGraberAudio* audio = nullptr;
    if (SUCCEEDED(m_pMediaGraber->QueryInterface(IID_IMediaGraberAudio, reinterpret_cast<void**>(&audio))) && audio) {
        audio->Enable(param.ShareAudio ? TRUE : FALSE);
        const DWORD codec = param.AudioCodec;
        audio->SetProperty(AUDIO_PROP_ENCODER, &codec, 4);
        audio->Release();
    }
    IMediaGraberVideo* video = nullptr;
    if (SUCCEEDED(m_pMediaGraber->QueryInterface(IID_IMediaGraberVideo, reinterpret_cast<void**>(&video))) && video) {
        video->Enable(param.ShareVideo ? TRUE : FALSE);
        Video_CapEnc_Param p;
        p = Video_CapEnc_Param();
        video->GetParam(&p);
        p.Encoder = param.VideoCodec;
        p.Bitrate = param.VideoBitrate;
        p.CaptureFrameRate = param.VideoFrameRate;
        p.EncodeFrameRate = param.VideoFrameRate;
        p.EncoderMode = 2;
        p.KeyFrameInterval = 2 * param.VideoFrameRate;
        p.Quality = 80;
        p.Word80 = 80;
        video->SetParam(&p);
        video->Release();
    }
    if (m_pMultiAVMP) {
        m_pMultiAVMP->SetAutoAdjust(MEDIA_KIND_AUDIO, MEDIA_SHARE_STREAM_INDEX, param.AutoAdjust);
        m_pMultiAVMP->SetAutoAdjust(MEDIA_KIND_VIDEO, MEDIA_SHARE_STREAM_INDEX, param.AutoAdjust);
    }
    return 1;
}

// ---- screen sharing ----

IVncHostMP* CConfDataContainer::StartVncHost(VNCHostConfig& config) {
    StopVncHost();
    if (!m_pFactory) return nullptr;
    if (!CreateFromFactory(m_pFactory, CLSID_VncHostMP, IID_IVncHostMP, m_pVncHost,
                           "Create VncHostMP Component Failed.\n"))
        return nullptr;
    GRAIN_NOTIFY notify{};
    if (m_pSink) m_pSink->GetVNCHostNotify(notify);
    m_pVncHost->Init(m_pSessionManager, &notify, m_pMultiAVMP, m_pAudioDevice);
    VncShowSelf(1);
    if (FAILED(m_pVncHost->Start(m_roomSrvInfo.VNCGuid, LocalUserId(), static_cast<DWORD>(m_roomSrvInfo.VNCCheckCode),
                                 m_roomSrvInfo.VNCAppID, m_roomSrvInfo.VNCAddr.c_str(), &config))) {
        // A host that did not start shares nothing: none is handed out.
        StopVncHost();
        return nullptr;
    }
    {
        AVParam av;
        if (m_pConfig) m_pConfig->ReadAVParam(av);
        if (av.VNCShareStopVideoBrd) AssuranceDataQuality();
        if (CreateFromFactory(m_pFactory, CLSID_ScreenPaint, IID_IScreenPaint, m_pScreenPaint,
                              "Create ScreenPaint Component Failed.\n")) {
            BYTE zeros[16] = {};
            m_pScreenPaint->Start(zeros);
            m_pScreenPaint->Show(0, -1);
            SysParam sys;
            if (m_pConfig) m_pConfig->ReadSysParam(sys);
            m_pScreenPaint->SetLanguage(static_cast<int>(sys.Language & 0xFFFF));
        }
    }
    return m_pVncHost;
}

void CConfDataContainer::VncShowSelf(int show) {
    if (m_pVncHost) m_pVncHost->ShowSelf(show);
}

void CConfDataContainer::StopVncHost() {
    if (m_pScreenPaint) {
        m_pScreenPaint->Stop();
        ReleaseComponent(m_pScreenPaint);
    }
    if (m_pVncHost) {
        m_pVncHost->Stop();
        ReleaseComponent(m_pVncHost);
    }
}

IVncViewMP* CConfDataContainer::StartVncView(DWORD userId, VNCViewConfig& config) {
    StopVncView();
    if (!m_pFactory) return nullptr;
    if (!CreateFromFactory(m_pFactory, CLSID_VncViewMP, IID_IVncViewMP, m_pVncView,
                           "Create VncViewMP Component Failed.\n"))
        return nullptr;
    GRAIN_NOTIFY notify{};
    if (m_pSink) m_pSink->GetVNCViewNotify(notify);
    m_pVncView->Init(m_pSessionManager, &notify);
    m_pVncView->Start(m_roomSrvInfo.VNCGuid, LocalUserId(), userId, static_cast<DWORD>(m_roomSrvInfo.VNCCheckCode),
                      m_roomSrvInfo.VNCAppID, m_roomSrvInfo.VNCAddr.c_str(), &config);
    return m_pVncView;
}

void CConfDataContainer::StopVncView() {
    if (!m_pVncView) return;
    m_pVncView->Stop();
    ReleaseComponent(m_pVncView);
}

// ---- whiteboard, web page, settings ----

IWSketchpad* CConfDataContainer::CreateWhiteBoard(QWidget* parent, int) {
    if (!m_pWhiteBoard) return nullptr;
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
    m_pWhiteBoard->SetPermission(IsDataUser() ? 0xFFFF : (user.WBMarkState == 2 ? 1 : 0));
    return m_pWhiteBoard;
}

IWExplorer* CConfDataContainer::CreateWExplorer(HWND parent) {
    if (!m_pExplorer) return nullptr;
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

int CConfDataContainer::EnableChangeWnd() {
    if (m_currentRoom.Mode == 0 && !m_userManager.HasDataUser()) return 1;
    return IsHostUser() || IsDataUser() ? 1 : 0;
}

void CConfDataContainer::GetPinYinString(std::u16string& in, std::u16string& out) {
    if (in.empty()) out.clear();
}

void CConfDataContainer::CloseShareMediaPage() { m_msgWriter.WriteCloseShareMediaPage(); }

void CConfDataContainer::SyncShareMediaPlayInfo(char16_t* currentTime, char16_t* totalTime, int playState) {
    m_msgWriter.WriteShareMediaPlayInfo(currentTime, totalTime, playState);
}

bool CConfDataContainer::IsHostUser() {
    RoomUserInfo user;
    return m_userManager.GetLocalUser(user) && user.Right == 3;
}

bool CConfDataContainer::IsDataUser() {
    RoomUserInfo user;
    return m_userManager.GetLocalUser(user) && user.DataState == 2;
}

// ---- rooms ----

void CConfDataContainer::AddRoomListInfo(std::list<RoomInfo>& rooms) {
    m_roomList.insert(m_roomList.end(), rooms.begin(), rooms.end());
}

int CConfDataContainer::GetRoomInfoByRoomID(DWORD roomId, RoomInfo& out) {
    for (const RoomInfo& room : m_roomList)
        if (room.RoomID == roomId) {
            out = room;
            return 1;
        }
    return 0;
}

int CConfDataContainer::GetRoomInfoByLoginRoomNo(DWORD loginRoomNo, RoomInfo& out) {
    for (const RoomInfo& room : m_roomList)
        if (static_cast<DWORD>(room.LoginRoomNo) == loginRoomNo) {
            out = room;
            return 1;
        }
    return 0;
}

int CConfDataContainer::SetCurrentRoomByRoomID(DWORD roomId) { return GetRoomInfoByRoomID(roomId, m_currentRoom); }

int CConfDataContainer::DelRoom(DWORD roomId) {
    for (auto it = m_roomList.begin(); it != m_roomList.end(); ++it)
        if (it->RoomID == roomId) {
            m_roomList.erase(it);
            return 1;
        }
    return 0;
}

void CConfDataContainer::CloseLoginSession() {
    if (m_loginSessionId == 0) return;
    if (m_pSessionManager) m_pSessionManager->CloseSession(m_loginSessionId);
    m_loginSessionId = 0;
}

void CConfDataContainer::CloseMainSession() {
    if (m_mainSessionId == 0) return;
    if (m_pSessionManager) m_pSessionManager->CloseSession(m_mainSessionId);
    m_mainSessionId = 0;
}

void CConfDataContainer::CloseMainRoomSessionID() {
    if (m_mainRoomSessionId == 0) return;
    if (m_pSessionManager) m_pSessionManager->CloseSession(m_mainRoomSessionId);
    m_mainRoomSessionId = 0;
}

void CConfDataContainer::SetKeyCode(const char* keyCode) {
    if (keyCode) m_keyCode = keyCode;
}

void CConfDataContainer::SetWBRoot(const WFILELISTITEM* item) {
    if (item) m_wbRoot = *item;
}

void CConfDataContainer::AddProductList(std::list<ProductInfo>& products) {
    m_productList.insert(m_productList.end(), products.begin(), products.end());
}

// ---- group rooms ----

void CConfDataContainer::AddGroupRoom(const std::list<GroupRoomInfo>& rooms) {
    m_groupRoomList.insert(m_groupRoomList.end(), rooms.begin(), rooms.end());
}

void CConfDataContainer::DelGroupRoom(std::list<DWORD>& roomIds) {
    for (DWORD id : roomIds) {
        for (auto it = m_groupRoomList.begin(); it != m_groupRoomList.end(); ++it)
            if (it->RoomID == id) {
                m_groupRoomList.erase(it);
                break;
            }
    }
}

int CConfDataContainer::GetGroupRoomInfo(DWORD roomId, GroupRoomInfo& out) {
    for (const GroupRoomInfo& room : m_groupRoomList)
        if (room.RoomID == roomId) {
            out = room;
            return 1;
        }
    return 0;
}

void CConfDataContainer::UpdateGroupRoomInfo(const GroupRoomInfo& room) {
    for (GroupRoomInfo& known : m_groupRoomList)
        if (known.RoomID == room.RoomID) {
            known.RoomSrvNodeID = room.RoomSrvNodeID;
            known.SrvAddr = room.SrvAddr;
            known.Token = room.Token;
            return;
        }
    m_groupRoomList.push_back(room);
}

int CConfDataContainer::ReadySwitchGroupRoom(DWORD groupRoomId) {
    if (m_groupRoomMode || m_mainSessionId == 0) return 0;
    GroupRoomInfo group;
    if (!GetGroupRoomInfo(groupRoomId, group) || group.RoomSrvNodeID.empty() || group.SrvAddr.empty()) return 0;
    CTRACE("Starting ReadyFromGrouRoom,GroupRoomID = %d.\n", static_cast<int>(groupRoomId));
    CommonReadySwitchRoom();
    const DWORD localUser = m_userManager.GetLocalUserID();
    if (m_mainSessionId != 0) {
        m_msgWriter.SetSessionID(m_mainSessionId);
        m_msgWriter.WriteUserGroupState(localUser, 2);
        m_mainRoomSessionId = m_mainSessionId;
        m_mainSessionId = 0;
    }
    m_userManager.ResetVideoRecvState();
    m_mainRoom = m_currentRoom;
    m_mainRoomUserManager = m_userManager;
    m_mainRoomSrvInfo = m_roomSrvInfo;
    m_mainRoomConfig = m_roomConfig;
    m_currentRoom.RoomID = groupRoomId;
    m_currentRoom.Name = group.Theme;
    m_currentRoom.Token = group.Token;
    m_currentRoom.RoomSrvNodeID = group.RoomSrvNodeID;
    m_currentRoom.RoomUserID = localUser;
    m_currentRoom.Servers.clear();
    m_currentRoom.Servers.push_back(RoomServerItem{group.SrvAddr, std::u16string()});
    m_userManager.Clear();
    CTRACE("Finished ReadyFromGrouRoom,GroupRoomID = %d.\n", static_cast<int>(groupRoomId));
    m_groupRoomMode = 1;
    return 1;
}

int CConfDataContainer::SwitchGroupRoom() {
    if (!m_groupRoomMode) return 0;
    CTRACE("Starting SwitchGroupRoom.\n");
    CommonSwitchRoom();
    CTRACE("Finished SwitchGroupRoom.\n");
    return 1;
}

int CConfDataContainer::ReadySwitchMainRoom() {
    if (!m_groupRoomMode) return 0;
    CTRACE("Starting ReadySwitchMainRoom,MainRoomID = %d.\n", static_cast<int>(m_mainRoom.RoomID));
    CommonReadySwitchRoom();
    CloseMainSession();
    m_userManager.Clear();
    m_roomConfig = m_mainRoomConfig;
    m_currentRoom = m_mainRoom;
    m_roomSrvInfo = m_mainRoomSrvInfo;
    CTRACE("Finished ReadySwitchMainRoom.\n");
    m_groupRoomMode = 0;
    return 1;
}

int CConfDataContainer::SwitchMainRoom() {
    if (m_groupRoomMode) return 0;
    CTRACE("Starting SwitchMainRoom.\n");
    CommonSwitchRoom();
    CTRACE("Finished SwitchMainRoom.\n");
    return 1;
}

void CConfDataContainer::CommonReadySwitchRoom() {
    m_recorder.StopRecord();
    StopOverlayTimers();
    if (m_pMultiAVMP) m_pMultiAVMP->Stop();
    if (m_loginSessionId != 0) {
        m_msgWriter.SetSessionID(m_loginSessionId);
        m_msgWriter.WriteFrontRoomLoginOutReq(m_currentRoom.RoomNodeID.c_str(), m_currentRoom.RoomID);
        m_msgWriter.WriteFrontUserLogoutReq();
        CloseLoginSession();
    }
    if (m_extraAudioStream && m_pAudioDevice) m_pAudioDevice->ClosePlayStream(m_extraAudioStream);
    m_extraAudioStream = 0;
    m_extraAudioUser = 0;
    StopVncView();
    StopVncHost();
    StopMediaShare();
    if (m_pMultiAVMP) m_pMultiAVMP->Stop();
    if (m_pWhiteBoard) m_pWhiteBoard->Reset();
    if (m_pExplorer) m_pExplorer->Close();
}

void CConfDataContainer::CommonSwitchRoom() {
    SetMediaServer();
    StartOverlayTimers();
}

// ---- shared files ----

void CConfDataContainer::AddRoomFile(const WFILELISTITEM* item) {
    if (item) m_roomFileList.push_back(*item);
}

void CConfDataContainer::DelRoomFile(const GUID* fileId) {
    if (!fileId) return;
    for (auto it = m_roomFileList.begin(); it != m_roomFileList.end(); ++it)
        if (it->Guid == *fileId) {
            m_roomFileList.erase(it);
            return;
        }
}

void CConfDataContainer::RenameRoomFile(const GUID& fileId, const char16_t* name) {
    if (!name) return;
    for (WFILELISTITEM& item : m_roomFileList) {
        if (item.Guid != fileId) continue;
        // The name field is fixed; a longer name from the server is cut, never
        // written past the field.
        size_t n = 0;
        while (n < kNameFieldChars - 1 && name[n]) ++n;
        if (name[n]) CTRACE("RenameRoomFile: name cut to %u characters.\n", static_cast<unsigned>(n));
        std::memset(item.FileDisplayName, 0, sizeof item.FileDisplayName);
        std::copy(name, name + n, item.FileDisplayName);
        return;
    }
}

void CConfDataContainer::MoveFileW(const GUID& fileId, const GUID& newParent) {
    for (WFILELISTITEM& item : m_roomFileList)
        if (item.Guid == fileId) {
            item.GuidParent = newParent;
            return;
        }
}

void CConfDataContainer::BuildTree(std::list<WFILELISTITEM>& out, const std::list<WFILELISTITEM>& source,
                                   const GUID& parent) {
    // Iterative depth-first walk with a taken set: a parent cycle or a GUID
    // sent twice cannot make it loop or recurse without end. Children are
    // indexed once, in their list order, so a deep tree costs n log n.
    std::map<GUID, std::vector<const WFILELISTITEM*>> children;
    for (const WFILELISTITEM& item : source) children[item.GuidParent].push_back(&item);
    std::set<GUID> taken;
    struct Frame {
        const std::vector<const WFILELISTITEM*>* items;
        size_t next;
    };
    std::vector<Frame> stack;
    const auto push = [&](const GUID& guid) {
        const auto it = children.find(guid);
        if (it != children.end()) stack.push_back({&it->second, 0});
    };
    push(parent);
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next == frame.items->size()) {
            stack.pop_back();
            continue;
        }
        const WFILELISTITEM& item = *(*frame.items)[frame.next++];
        if (!taken.insert(item.Guid).second || item.Guid == parent) {
            CTRACE("BuildTree: entry repeated or in a cycle, dropped.\n");
            continue;
        }
        out.push_back(item);
        if (IsFileListContainerType(item.FileType)) push(item.Guid);
    }
}

void CConfDataContainer::SortRoomFileList() {
    std::list<WFILELISTITEM> sorted;
    BuildTree(sorted, m_roomFileList, GUID_NULL);
    if (sorted.size() != m_roomFileList.size())
        CTRACE("SortRoomFileList: %u entries without a way to the root dropped.\n",
               static_cast<unsigned>(m_roomFileList.size() - sorted.size()));
    m_roomFileList.swap(sorted);
}

// ---- file server ----

int CConfDataContainer::LoginFileServer(DWORD value) {
    if (!m_pFileManager) return 0;
    m_pFileManager->Logout();
    m_fileSvrMsgProcessor.SetBeLogined(0);
    // A room without a file server has no shared files.
    if (m_roomSrvInfo.FileAddr.empty()) {
        CTRACE("No file server for this room.\n");
        return 0;
    }
    LoginParam login;
    if (m_pConfig) m_pConfig->ReadLoginParam(login);
    char16_t userName[MAX_PATH] = {};
    const size_t n = std::min<size_t>(login.LastUserName.size(), MAX_PATH - 1);
    std::copy(login.LastUserName.begin(), login.LastUserName.begin() + n, userName);
    const int loginType = login.UnRegister == 0 ? login.UserLoginType : 0;
    const HRESULT hr = m_pFileManager->Login(m_roomSrvInfo.FileAppID, m_roomSrvInfo.FileAddr.c_str(), "1", value,
                                             loginType, m_localDomainInfo.LocalNodeID.c_str(), userName,
                                             login.UserPwd.c_str(), login.RoomPassword.c_str(), &m_fileSvrMsgProcessor);
    return SUCCEEDED(hr) ? 1 : 0;
}

void CConfDataContainer::LogoutFileServer() {
    if (!m_pFileManager || !m_fileSvrMsgProcessor.IsFileSvrLogined()) return;
    m_pFileManager->Logout();
    m_fileSvrMsgProcessor.SetBeLogined(0);
    m_roomFileList.clear();
}

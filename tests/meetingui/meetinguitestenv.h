// What a meeting window needs around it in a test: a container with the
// real participant manager, configuration and message writer (sending into
// a session double whose frames are the exact message texts), cameras and
// microphones to count, and a controller double.
#pragma once

#include <QApplication>
#include <QRect>
#include <QStringList>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "actions/iconfrecorder.h"
#include "conference/confmsgprocessor.h"
#include "conference/containerstub.h"
#include "conference/fakesessionmanager.h"
#include "conference/usermanager.h"
#include "config/confconfig.h"
#include "medley/mediainterfaces.h"
#include "medley/remoteinput.h"
#include "shell/imeetinguihost.h"
#include "video/videofakes.h"
#include "widgets/meessageboxcell.h"

// The text of the queued message box on screen (the queue shows one at a
// time).
inline QStringList shownBoxTexts() {
    QStringList out;
    // Walks every top-level widget of the application, so boxes are found whatever window opened
    // them; hidden ones are skipped.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<MeessageBoxCell*>(w); box && box->isVisible()) out << box->text();
    return out;
}

// Device i's name: `prefix` and the number, as the components write it.
inline BOOL writeName(const std::u16string& prefix, int i, char16_t* out) {
    // One digit only: device 3 gets "3", and device 12 would get "2".
    const std::u16string name = prefix + char16_t(u'0' + i % 10);
    std::copy(name.begin(), name.end(), out);
    // The caller's buffer needs room for the prefix, one digit and this terminator, so "Camera "
    // takes 9 units. Nothing here checks its size.
    out[name.size()] = 0;
    return TRUE;
}

// A camera component: `cameras` devices; StartCapture answers `startResult`.
class FakeVideoDevice : public IVideoDevice {
public:
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    // References are not counted and Release deletes nothing; the double lives as long as its
    // owner keeps it. The other component doubles here do the same.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    int GetCaptureDevCount() override { return cameras; }
    HRESULT StartCapture(const Video_CapEnc_Param* param) override {
        // Counted before the result is known, so a start that answers with a failing startResult
        // is included.
        ++starts;
        // A null parameter leaves the previous record in place.
        if (param) last = *param;
        return startResult;
    }
    HRESULT StopCapture() override {
        ++stops;
        return S_OK;
    }
    HRESULT ChangeCaptureParam(const Video_CapEnc_Param*) override { return S_OK; }
    int GetSubDevCount(int) override { return 0; }
    HRESULT SetOverlay(int, const char16_t*, DWORD, DWORD, DWORD, int, int) override { return S_OK; }
    HRESULT EnableCapture(BOOL) override { return S_OK; }
    BOOL GetCaptureDevName(int i, char16_t* name) override { return writeName(u"Camera ", i, name); }
    HRESULT GetCaptureParam(Video_CapEnc_Param*) override { return E_NOTIMPL; }
    BOOL GetSubDevName(int, int, char16_t*) override { return FALSE; }

    // What the component itself reports. It is not tied to the container's list of the same name,
    // whose length answers GetVideoDevCount.
    int cameras = 1;
    HRESULT startResult = S_OK;
    int starts = 0;
    int stops = 0;
    Video_CapEnc_Param last{};
};

// Only the device counts matter to the window.
class FakeAudioDevice : public IAudioDevice {
public:
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    DWORD GetCaptureStreamID() override { return 1; }
    DWORD GetPlayStreamID(DWORD s) override { return s; }
    int GetCaptureDeviceCount() override { return mics; }
    BOOL GetCaptureDeviceName(int i, char16_t* name) override { return writeName(u"Mic ", i, name); }
    int GetPlayDeviceCount() override { return speakers; }
    BOOL GetPlayDeviceName(int i, char16_t* name) override { return writeName(u"Speaker ", i, name); }
    HRESULT OpenCaptureDev(int) override { return S_OK; }
    HRESULT CloseCaptureDev() override { return S_OK; }
    HRESULT OpenPlayDev(int) override { return S_OK; }
    HRESULT ClosePlayDev() override { return S_OK; }
    HRESULT SetProperty(DWORD, const void*, DWORD) override { return S_OK; }
    DWORD OpenPlayStream(DWORD, DWORD) override { return 2; }
    HRESULT ClosePlayStream(DWORD) override { return S_OK; }
    HRESULT SetCaptureVolume(DWORD) override { return S_OK; }
    HRESULT SetPlayVolume(DWORD) override { return S_OK; }
    HRESULT SetOption1(DWORD) override { return S_OK; }
    HRESULT SetOption2(DWORD) override { return S_OK; }
    HRESULT SetAudioInput(DWORD) override { return S_OK; }
    HRESULT SetAudioEngine(DWORD) override { return S_OK; }
    HRESULT OpenDevices(int, int) override { return S_OK; }
    HRESULT CloseAllDevices() override { return S_OK; }
    // The last value is kept for the test to read; SetPlayMute works the same way, while
    // SetSendMute accepts its value and drops it.
    HRESULT SetMicMute(DWORD on) override {
        micMute = on;
        return S_OK;
    }
    HRESULT SetPlayMute(DWORD on) override {
        playMute = on;
        return S_OK;
    }
    HRESULT SetSendMute(DWORD) override { return S_OK; }
    // Fails without filling the caller's structure, so its contents must not be used.
    HRESULT GetWaveFormat(WAVEFORMATEX*) override { return E_NOTIMPL; }
    HRESULT AddAudioDataSink(IAudioDataSink*, uintptr_t) override { return S_OK; }
    HRESULT RemoveAudioDataSink(IAudioDataSink*) override { return S_OK; }

    int mics = 1;
    int speakers = 1;
    DWORD micMute = 0;
    DWORD playMute = 0;
};

// The recorder: 0 stopped, 1 paused, 2 recording; Stop leaves `path`.
class FakeRecorder : public IConfRecorder {
public:
    int StartRecord() override {
        state = 2;
        return 1;
    }
    // Counts every call, even when nothing was being recorded.
    void StopRecord() override {
        state = 0;
        ++stops;
    }
    void PauseRecord() override { state = 1; }
    void RestoreRecord() override { state = 2; }
    int GetRecordState() override { return state; }
    void OnWndStateChanged() override {}
    void OnChatMsg(DWORD, DWORD, DWORD, const char16_t*) override {}
    void OnRecvMedia(DWORD, BYTE, BYTE, BOOL, DWORD) override {}
    // Points into the string itself, so the pointer goes stale when a test assigns a new path.
    const char16_t* GetRecordFilePath() override { return path.c_str(); }
    DWORD GetRecordSeconds() override { return 0; }

    int state = 0;
    int stops = 0;
    std::u16string path;
};

// The screen viewer: keeps its parameter record and what it was asked,
// and the remote-control events the canvas handed it.
class FakeVncView : public IVncViewMP, public medley::IMedleyRemoteInput {
public:
    HRESULT QueryInterface(REFIID iid, void** out) override {
        // Only the remote-input interface is handed out; for any other id the out pointer stays
        // untouched.
        if (iid != medley::IID_IMedleyRemoteInput) return E_NOINTERFACE;
        *out = static_cast<medley::IMedleyRemoteInput*>(this);
        return S_OK;
    }
    HRESULT SendPointer(medley::InputType type, int button, int x, int y, int winW, int winH) override {
        // Pointer events carry keysym 0, and key events below carry zero for button, position and
        // window size. Both fill Event by position, so its field order must not change.
        events.push_back({type, button, x, y, winW, winH, 0});
        return S_OK;
    }
    HRESULT SendKey(bool press, uint32_t keysym) override {
        events.push_back({press ? medley::InputType::KeyDown : medley::InputType::KeyUp, 0, 0, 0, 0, 0, keysym});
        return S_OK;
    }
    struct Event {
        medley::InputType type;
        int button, x, y, w, h;
        uint32_t keysym;
    };
    std::vector<Event> events;
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT Init(ISessionManager2*, const GRAIN_NOTIFY*) override { return S_OK; }
    HRESULT Start(const GUID&, DWORD, DWORD, DWORD, WORD, const char*, const VNCViewConfig*) override { return S_OK; }
    HRESULT Stop() override { return S_OK; }
    HRESULT GetViewConfig(VNCViewConfig* c) override {
        *c = config;
        return S_OK;
    }
    // Replaces the whole record and counts the write. StartVncView sets the same record directly,
    // so starting the viewer leaves writes unchanged.
    HRESULT SetViewConfig(const VNCViewConfig* c) override {
        config = *c;
        ++writes;
        return S_OK;
    }
    VNCViewConfig config;
    int writes = 0;
};

// The screen-sharing host: the remote-input switches it was given and the
// controllers it was told of.
class FakeVncHost : public IVncHostMP, public medley::IMedleyRemoteControl {
public:
    HRESULT QueryInterface(REFIID iid, void** out) override {
        // Mirrors the viewer: remote control is the one interface offered. The cast matters
        // because the class has two bases, and the caller needs the address of the matching one.
        if (iid != medley::IID_IMedleyRemoteControl) return E_NOINTERFACE;
        *out = static_cast<medley::IMedleyRemoteControl*>(this);
        return S_OK;
    }
    HRESULT SetController(DWORD userId) override {
        controller = userId;
        return S_OK;
    }
    void SetInputReplay(medley::IInputReplay*) override {}
    DWORD controller = 0;
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT Init(ISessionManager2*, const GRAIN_NOTIFY*, IMultiAVMP*, IAudioDevice*) override { return S_OK; }
    HRESULT Start(const GUID&, DWORD, DWORD, WORD, const char*, const VNCHostConfig*) override { return S_OK; }
    HRESULT ShowSelf(BOOL) override { return S_OK; }
    HRESULT Stop() override { return S_OK; }
    HRESULT EnableControl(BOOL enable) override {
        // Any nonzero BOOL is stored as true, and the list keeps the switches in the order they
        // came.
        control.push_back(enable != FALSE);
        return S_OK;
    }
    HRESULT UpdateConfig(const VNCHostConfig* config) override {
        // A null configuration is accepted but leaves no entry.
        if (config) updates.push_back(*config);
        return S_OK;
    }
    std::vector<bool> control;
    std::vector<VNCHostConfig> updates;
};

// Hands the window its services by returning addresses of its own members, so it must outlive the
// windows using it. Tests steer it through public fields: flags such as withAudio or viewerWorks
// turn a service into null, and counters and lists keep what was asked. There are no cameras until
// setCameras is called.
class MeetingContainer : public ContainerStub {
public:
    MeetingContainer() {
        config.InitConfig();
        // The writer is given the session double's address. Since sessions is declared before
        // writer, it is built first and destroyed last.
        writer.Init(&sessions);
        writer.SetSessionID(5);
    }

    IConfConfig* GetConfig() override { return &config; }
    IUserManager* GetUserManager() override { return &users; }
    IConfMsgWriter* GetMsgWriter() override { return &writer; }
    RoomInfo* GetCurrentRoomInfo() override { return &room; }
    IAudioDevice* GetAudioDevice() override { return withAudio ? &audio : nullptr; }
    IConfRecorder* GetRecorder() override { return withRecorder ? &recorder : nullptr; }
    IVncHostMP* GetVncHost() override { return hostRunning ? &vncHost : nullptr; }
    // Starts the host double unless hostWorks is off; keeps every record.
    IVncHostMP* StartVncHost(VNCHostConfig& config) override {
        // Recorded before the outcome is decided, so failed starts show up as well.
        hostStartConfigs.push_back(config);
        hostRunning = hostWorks;
        return hostRunning ? &vncHost : nullptr;
    }
    void StopVncHost() override {
        hostRunning = false;
        // Counts stop requests, including those made while no host was running.
        ++hostStops;
    }
    IVncViewMP* GetVncView() override { return viewing ? &vncView : nullptr; }
    IVncViewMP* StartVncView(DWORD userId, VNCViewConfig& config) override {
        viewStarts.push_back(userId);
        // Keeps the record as it was at the start, while vncView.config goes on to change with
        // later SetViewConfig calls.
        startConfig = config;
        vncView.config = config;
        // With viewerWorks off the start returns null, and GetVncView does so afterwards too.
        viewing = viewerWorks;
        return viewing ? &vncView : nullptr;
    }
    void StopVncView() override { viewing = false; }
    // Every text the writer sent, oldest first.
    std::vector<std::string> sentTexts() const {
        std::vector<std::string> out;
        for (const auto& s : sessions.sent) {
            // The first byte of a frame is not part of the text and is left out. The check for an
            // empty frame keeps begin() + 1 within bounds.
            if (!s.frame.empty()) out.emplace_back(s.frame.begin() + 1, s.frame.end());
        }
        return out;
    }
    int ApplyAudioParam(AudioParam& param) override {
        appliedAudio.push_back(param);
        // Stored even when applyAudioResult is set to report a failure, so the result does not
        // tell whether the configuration changed.
        config.WriteAudioParam(param);
        return applyAudioResult;
    }
    // An index outside the list stands for the first camera.
    IVideoDevice* GetVideoDevice(int index) override {
        if (cameras.empty()) return nullptr;
        // With two cameras, -1 and 2 both lead to camera 0; the empty list was answered with null
        // above.
        if (index < 0 || index >= static_cast<int>(cameras.size())) index = 0;
        return cameras[static_cast<size_t>(index)].get();
    }
    int GetVideoDevCount() override { return static_cast<int>(cameras.size()); }
    bool IsInMeeting() override { return inMeeting; }
    void SetInMeeting(bool on) override { inMeeting = on; }
    // Local and remote video share one render double, so a test cannot tell from it which side
    // made a call.
    IVideoRenderManager* GetLocalRenderManager(int) override { return &render; }
    IVideoRenderManager* GetRemoteRenderManager() override { return &render; }

    void setCameras(int count) {
        // Destroys the old devices, so pointers taken from GetVideoDevice earlier are no longer
        // valid.
        cameras.clear();
        for (int i = 0; i < count; ++i) cameras.push_back(std::make_unique<FakeVideoDevice>());
    }

    // Adds a participant; the first added with local set is the local user.
    void addUser(DWORD id, BYTE right, BYTE dataState = 0, bool local = false) {
        RoomUserInfo u;
        u.UserID = id;
        u.Right = right;
        u.DataState = dataState;
        // The name ends in the id's last digit, so ids 20 and 30 are both "User 0"; tell users
        // apart by id.
        u.DisplayName = u"User " + std::u16string(1, char16_t(u'0' + id % 10));
        users.AddUser(u);
        if (local) users.SetLocalUserID(id);
    }
    // Gives back a copy. Changes to it reach the manager only through modify.
    RoomUserInfo user(DWORD id) {
        RoomUserInfo u;
        users.GetUser(id, u);
        return u;
    }
    void modify(const RoomUserInfo& u) {
        // The manager works on its own copy, so the caller's record stays as it was.
        RoomUserInfo copy = u;
        users.ModifyUser(u.UserID, copy);
    }
    std::string lastSent() const { return sessions.LastText(); }

    CConfConfig config;
    CUserManager users;
    FakeSessionManager sessions;
    CConfMsgProcessor writer;
    RoomInfo room;
    FakeAudioDevice audio;
    FakeRender render;
    std::vector<std::unique_ptr<FakeVideoDevice>> cameras;
    bool withAudio = true;
    FakeRecorder recorder;
    FakeVncView vncView;
    FakeVncHost vncHost;
    bool hostRunning = false;
    bool hostWorks = true;
    std::vector<VNCHostConfig> hostStartConfigs;
    int hostStops = 0;
    bool viewing = false;
    bool viewerWorks = true;
    std::vector<DWORD> viewStarts;
    VNCViewConfig startConfig;
    bool withRecorder = true;
    std::vector<AudioParam> appliedAudio;
    int applyAudioResult = 1;
    bool inMeeting = false;
};

// The window's controller double. Its answers are read from the public fields at the time of the
// call, so a test can change them after the window has been built.
class FakeHost : public IMeetingUiHost {
public:
    bool isCreatingMeetingUi() const override { return creating; }
    bool isRoomClosed() const override { return roomClosed; }
    bool isCloseRequested() const override { return closeRequested; }
    int getShareMode() const override { return shareMode; }
    bool checkCamera(int index) override {
        // Noted whether or not cameraOpens lets the check succeed.
        checkedCameras.push_back(index);
        return cameraOpens;
    }
    void switchVideoState(BYTE state) override { videoStates.push_back(state); }
    int enabledExtraScreenCount() const override { return extraScreens; }
    // Shares its counter with refreshFloatingVideo, so floatingCalls gives the sum of both and
    // ignores their arguments.
    void showVideoInFloatingWindow(bool, bool) override { ++floatingCalls; }
    void refreshFloatingVideo(bool, bool) override { ++floatingCalls; }
    RoomWndState wndState() const override { return state; }
    bool hasFloatingWindow() const override { return floating; }
    bool isFloatingWindowVisible() const override { return floatingVisible; }
    int floatingVideoLayout() const override { return floatingLayout; }
    bool isRecordTipPending() const override { return recordTipPending; }
    void setRecordTipPending(bool pending) override { recordTipPending = pending; }

    bool creating = false;
    bool roomClosed = false;
    bool closeRequested = false;
    int shareMode = 0;
    bool cameraOpens = true;
    std::vector<int> checkedCameras;
    std::vector<int> videoStates;
    int extraScreens = 0;
    int floatingCalls = 0;
    RoomWndState state;
    bool floating = false;
    bool floatingVisible = false;
    int floatingLayout = 1;
    bool recordTipPending = false;
};

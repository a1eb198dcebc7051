// The pieces of a meeting that CConfMainAction drives, small enough to watch:
// a container with the real participant manager, configuration and message
// processor (sending into a fake session manager), and devices that write
// what they are asked into one shared timeline.
#pragma once

#include <string>
#include <vector>

#include "actions/iconfrecorder.h"
#include "conference/confmsgprocessor.h"
#include "conference/containerstub.h"
#include "conference/fakesessionmanager.h"
#include "conference/usermanager.h"
#include "config/confconfig.h"
#include "medley/mediainterfaces.h"

using Timeline = std::vector<std::string>;

// Only the two close calls and the three mute setters write to the timeline; the other setters
// succeed in silence. A test that compares the whole timeline therefore depends on this choice,
// and making another method log here adds lines to it.
class FakeAudioDevice : public IAudioDevice {
public:
    explicit FakeAudioDevice(Timeline& log) : m_log(log) {}
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    // The counts are constants and Release deletes nothing, because the device is a plain member
    // of TestContainer and lives exactly as long as the container does.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    DWORD GetCaptureStreamID() override { return 1; }
    DWORD GetPlayStreamID(DWORD s) override { return s; }
    // This count must agree with the one that GetCaptureDeviceName passes to Name, here 2, or a
    // caller that loops over the devices would be refused a name. The playback pair agrees on 1 in
    // the same way.
    int GetCaptureDeviceCount() override { return 2; }
    BOOL GetCaptureDeviceName(int i, char16_t* name) override { return Name(u"Mic ", i, 2, name); }
    int GetPlayDeviceCount() override { return 1; }
    BOOL GetPlayDeviceName(int i, char16_t* name) override { return Name(u"Speaker ", i, 1, name); }
    HRESULT OpenCaptureDev(int) override { return S_OK; }
    HRESULT CloseCaptureDev() override { return Log("audio.CloseCaptureDev"); }
    HRESULT OpenPlayDev(int) override { return S_OK; }
    HRESULT ClosePlayDev() override { return Log("audio.ClosePlayDev"); }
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
    // The value is logged as the number received, not reduced to on or off: SetMicMute(1) gives
    // "audio.SetMicMute 1".
    HRESULT SetMicMute(DWORD m) override { return Log("audio.SetMicMute " + std::to_string(m)); }
    HRESULT SetPlayMute(DWORD m) override { return Log("audio.SetPlayMute " + std::to_string(m)); }
    HRESULT SetSendMute(DWORD m) override { return Log("audio.SetSendMute " + std::to_string(m)); }
    HRESULT GetWaveFormat(WAVEFORMATEX*) override { return E_NOTIMPL; }
    HRESULT AddAudioDataSink(IAudioDataSink*, uintptr_t) override { return S_OK; }
    HRESULT RemoveAudioDataSink(IAudioDataSink*) override { return S_OK; }

private:
    // Returns S_OK so that an override can log and answer in a single expression.
    HRESULT Log(const std::string& line) {
        m_log.push_back(line);
        return S_OK;
    }
    // Indexes count from 0 but names from 1, so capture index 1 gives "Mic 2". An index outside 0
    // to count - 1, or a null buffer, returns FALSE with nothing written. The number is a single
    // character, which limits this to nine devices.
    static BOOL Name(const char16_t* base, int i, int count, char16_t* out) {
        if (i < 0 || i >= count || !out) return FALSE;
        std::u16string n = base;
        n += static_cast<char16_t>(u'1' + i);
        // No buffer size is passed in, so the caller must provide room for the name and its
        // terminator: "Speaker 1" takes 9 characters plus 1.
        std::copy(n.begin(), n.end(), out);
        // The copy covers the characters only, so the terminator has to be written separately.
        out[n.size()] = 0;
        return TRUE;
    }
    // Held by reference, so the timeline must outlive the device.
    Timeline& m_log;
};

// Only its presence matters to the action.
class FakeMultiAVMP : public IMultiAVMP {
public:
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT Init(IAudioDevice*, IVideoRenderManager*, ISessionManager2*) override { return S_OK; }
    HRESULT SetMediaServer(const GUID&, DWORD, DWORD, WORD, const char*, const GRAIN_NOTIFY*) override { return S_OK; }
    HRESULT Stop() override { return S_OK; }
    HRESULT AddStreamSource(DWORD, DWORD, IUnknown*) override { return S_OK; }
    HRESULT RemoveStreamSource(DWORD, DWORD) override { return S_OK; }
    HRESULT Shutdown() override { return S_OK; }
    HRESULT SetAutoAdjust(DWORD, DWORD, DWORD) override { return S_OK; }
    HRESULT SetVideoLimits(DWORD, const DWORD*) override { return S_OK; }
    HRESULT StartRecv(DWORD, DWORD, DWORD, DWORD) override { return S_OK; }
    HRESULT StopRecv(DWORD, DWORD, DWORD) override { return S_OK; }
    // Fails without writing the output, so a caller has to look at the result before it uses the
    // number.
    HRESULT GetUnknownAudioUser(DWORD*) override { return E_FAIL; }
    HRESULT SetReusePort(DWORD) override { return S_OK; }
    HRESULT SetMediaDataSink(DWORD, DWORD, BYTE, BYTE, IMediaDataSink*) override { return S_OK; }
};

// Keeps no recording state: StartRecord and GetRecordState answer 0 whatever was called before.
// Only StopRecord and OnRecvMedia leave a line in the timeline.
class FakeRecorder : public IConfRecorder {
public:
    explicit FakeRecorder(Timeline& log) : m_log(log) {}
    int StartRecord() override { return 0; }
    void StopRecord() override { m_log.push_back("recorder.StopRecord"); }
    void PauseRecord() override {}
    void RestoreRecord() override {}
    int GetRecordState() override { return 0; }
    void OnWndStateChanged() override {}
    void OnChatMsg(DWORD, DWORD, DWORD, const char16_t*) override {}
    const char16_t* GetRecordFilePath() override { return u""; }
    DWORD GetRecordSeconds() override { return 0; }
    // All five arguments are logged in order as numbers. User 7, kind 1, index 0, started,
    // reserved 0 reads "recorder.OnRecvMedia 7 1 0 1 0".
    void OnRecvMedia(DWORD user, BYTE kind, BYTE index, BOOL start, DWORD reserved) override {
        m_log.push_back("recorder.OnRecvMedia " + std::to_string(user) + " " + std::to_string(kind) + " " +
                        std::to_string(index) + " " + std::to_string(start) + " " + std::to_string(reserved));
    }

private:
    Timeline& m_log;
};

// Owns every part it hands out: the getters return addresses of members, so these pointers are
// good only while the container lives. The fakes and the container's own overrides write to the
// same timeline, which is how a test can check the order of calls across all of them.
class TestContainer : public ContainerStub {
public:
    // The fakes are given the parameter rather than m_log, since m_log is declared last and is not
    // yet bound when they are constructed.
    explicit TestContainer(Timeline& log) : audio(log), recorder(log), m_log(log) {
        config.InitConfig();
        // The writer is tied to the fake session manager and given its session number here, so a
        // test need not open a session before the action writes messages.
        writer.Init(&sessions);
        writer.SetSessionID(kSession);
    }

    static constexpr WORD kSession = 5;

    IConfConfig* GetConfig() override { return &config; }
    IUserManager* GetUserManager() override { return &users; }
    IConfMsgWriter* GetMsgWriter() override { return &writer; }
    // With withDevices off, this getter and the next two return null, which lets a test run the
    // action in a meeting without media. The configuration, participants and writer stay
    // available.
    IAudioDevice* GetAudioDevice() override { return withDevices ? &audio : nullptr; }
    IMultiAVMP* GetMultiAVMP() override { return withDevices ? &media : nullptr; }
    IConfRecorder* GetRecorder() override { return withDevices ? &recorder : nullptr; }
    RoomInfo* GetCurrentRoomInfo() override { return &room; }
    std::list<RoomInfo>* GetRoomInfoList() override { return &roomList; }

    // This override and those below only log. ExitRoom, for example, leaves room, roomList and
    // users as they were, so a test must change them itself if it needs the later state.
    void ExitRoom() override { m_log.push_back("ExitRoom"); }
    void CloseMainSession() override { m_log.push_back("CloseMainSession"); }
    void CloseLoginSession() override { m_log.push_back("CloseLoginSession"); }
    // Answers 1 even when withDevices is off.
    int StartAudioDevices() override {
        m_log.push_back("StartAudioDevices");
        return 1;
    }
    void StartRecvUserAudio(DWORD id) override { m_log.push_back("StartRecvUserAudio " + std::to_string(id)); }
    void StopRecvUserAudio(DWORD id) override { m_log.push_back("StopRecvUserAudio " + std::to_string(id)); }
    // Only the number of rooms is logged, so three rooms give "AddGroupRoom 3" whichever they are.
    void AddGroupRoom(const std::list<GroupRoomInfo>& rooms) override {
        m_log.push_back("AddGroupRoom " + std::to_string(rooms.size()));
    }
    void DelGroupRoom(std::list<DWORD>& ids) override { m_log.push_back("DelGroupRoom " + std::to_string(ids.size())); }
    void UpdateGroupRoomInfo(const GroupRoomInfo& r) override {
        m_log.push_back("UpdateGroupRoomInfo " + std::to_string(r.RoomID));
    }
    // One field stands for the whole structure in the timeline, and the structure is neither
    // stored nor changed. The video and network versions work alike.
    int ApplyAudioParam(AudioParam& p) override {
        m_log.push_back("ApplyAudioParam " + std::to_string(p.AudioEncoder));
        return 1;
    }
    int ApplyVideoParam(VideoParam& p) override {
        m_log.push_back("ApplyVideoParam " + std::to_string(p.VideoWidth));
        return 1;
    }
    int ApplyNetParam(NetworkParam& p) override {
        m_log.push_back("ApplyNetParam " + std::to_string(p.QOS));
        return 1;
    }
    void OnTimer(unsigned int id) override { m_log.push_back("OnTimer " + std::to_string(id)); }

    // Read on each getter call, so a test can switch it at any point after construction.
    bool withDevices = true;
    CConfConfig config;
    CUserManager users;
    // Declared before the writer, which keeps working with its address: members are destroyed in
    // reverse order, so the session manager outlives the writer.
    FakeSessionManager sessions;
    CConfMsgProcessor writer;
    FakeAudioDevice audio;
    FakeMultiAVMP media;
    FakeRecorder recorder;
    RoomInfo room;
    std::list<RoomInfo> roomList;

private:
    Timeline& m_log;
};

// The container created through the real host: Nexel32's factory loads
// Kvlink32 and the media stand-ins from the program folder, sessions go to the
// session test server on loopback, and every event reaches the action on the
// UI thread.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "../support/posttoui.h"
#include "actions/confdatacontainer.h"
#include "conference/confeventsink.h"
#include "config/confconfig.h"
#include "medley/machinedevices.h"
#include "medley/medleycontrol.h"
#include "nexel32/host.h"
#include "platform/broadcast.h"
#include "sessionpeer.h"
#include "sketchpad/iwsketchpad.h"
#include "soundserver.h"
#include "uicallback.h"
#include "velmora_test_paths.h"

namespace {

using testsupport::PostToUi;

// Exposes the protected helpers to the tests.
class TestContainer : public CConfDataContainer {
public:
    using CConfDataContainer::BuildTree;
    using CConfDataContainer::CheckVideoParam;
    using CConfDataContainer::SortRoomFileList;
};

std::vector<std::string> CallLog(IUnknown* component) {
    IMedleyInspect* inspect = nullptr;
    if (!component || FAILED(component->QueryInterface(IID_IMedleyInspect, reinterpret_cast<void**>(&inspect))))
        return {};
    std::vector<std::string> log = inspect->CallLog();
    inspect->Release();
    return log;
}

bool Contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class ContainerTest : public ::testing::Test {
protected:
    void SetUp() override {
        medley::ResetDevices();
        nexel32::HostOptions options;
        options.pluginFolders = {testpaths::BinDir()};
        ASSERT_EQ(S_OK, nexel32::CreateComponentFactory(options, &m_host));
        m_config.InitConfig();
        OldClientConfig cfg;
        m_config.ReadClientConfig(cfg);
        cfg.EnableAudio = 1;
        cfg.EnableVideo = 1;
        cfg.EnableWB = 1;
        cfg.EnableWEB = 1;
        cfg.SupportMultiVideoChannel = 1;
        cfg.MaxVideoWidth = 1280;
        cfg.MaxVideoHeight = 720;
        cfg.MaxFrameRate = 30;
        cfg.MaxVideoBitrate = 1024;
        m_config.WriteClientConfig(cfg);
        ASSERT_EQ(1, m_sink.CreateNotifyWnd(nullptr, u"VideoDeviceNotifyWnd"));
        m_sink.SetContainer(&m_container);
        m_sink.SetEventCallback(&m_callback);
        ASSERT_EQ(1, m_container.Init(m_host, &m_sink, &m_config, nullptr, nullptr, &PostToUi));
    }

    void TearDown() override {
        m_sink.SetEventCallback(nullptr);
        m_container.Release();
        m_sink.DestroyNotifyWnd();
        m_peer.reset();
        if (m_host) m_host->Release();
    }

    // A session from the container's session manager to the test server,
    // announced through the sink.
    WORD OpenSession() {
        m_peer = std::make_unique<sessionpeer::SessionPeer>(m_host);
        if (!m_peer->Start(sessionpeer::Options())) return 0;
        GRAIN_NOTIFY notify{};
        m_sink.GetSessionNotify(notify);
        const WORD id = m_container.GetSessionManager()->CreateSession(m_peer->AddrLink().c_str(), 0, 7, &notify);
        if (id == 0 || !WaitUntil([&] { return m_callback.Has("Created " + std::to_string(id)); })) return 0;
        return id;
    }

    IComponentFactory* m_host = nullptr;
    CConfConfig m_config;
    CConfEventSink m_sink;
    TestContainer m_container;
    UiCallback m_callback;
    std::unique_ptr<sessionpeer::SessionPeer> m_peer;
};

TEST_F(ContainerTest, SessionEventsAndMessagesReachTheActionOnTheUiThread) {
    const WORD id = OpenSession();
    ASSERT_NE(0, id);
    m_container.SetMainSessionID(id);
    IConfMsgWriter* writer = m_container.GetMsgWriter();
    writer->SetSessionID(id);
    ASSERT_EQ(S_OK, writer->WriteAllowKnockNotify(5, 1));  // the server sends it back
    ASSERT_TRUE(WaitUntil([&] { return m_callback.Has("AllowKnock 5 1"); }));

    // A frame that is not a conference message is dropped; the next one still arrives.
    ASSERT_EQ(S_OK, m_container.GetSessionManager()->SendData(id, reinterpret_cast<const BYTE*>("\x07garbage"), 8));
    ASSERT_EQ(S_OK, writer->WriteAllowKnockNotify(6, 0));
    ASSERT_TRUE(WaitUntil([&] { return m_callback.Has("AllowKnock 6 0"); }));

    ASSERT_TRUE(m_peer->WaitFor([&] { return m_peer->Sessions().size() == 1; }, 5000));
    m_peer->Command(m_peer->Sessions().front(), "bye");
    ASSERT_TRUE(WaitUntil([&] { return m_callback.Has("Closed " + std::to_string(id)); }));
    EXPECT_EQ(0, m_callback.offThread);
}

TEST_F(ContainerTest, MainRoomSessionDataGoesToTheMainRoomCallbackOnly) {
    const WORD id = OpenSession();
    ASSERT_NE(0, id);
    m_container.SetMainRoomSessionID(id);
    m_container.GetMsgWriter()->SetSessionID(id);
    UiCallback mainRoom;
    m_sink.SetMainRoomEventCallback(&mainRoom);
    ASSERT_EQ(S_OK, m_container.GetMsgWriter()->WriteAllowKnockNotify(2, 1));
    ASSERT_TRUE(WaitUntil([&] { return mainRoom.Has("AllowKnock 2 1"); }));

    // Without a main-room callback the data is taken and dropped; the close
    // that follows it on the session shows it has been read.
    m_sink.SetMainRoomEventCallback(nullptr);
    ASSERT_EQ(S_OK, m_container.GetMsgWriter()->WriteAllowKnockNotify(1, 1));
    ASSERT_TRUE(m_peer->WaitFor([&] { return m_peer->Received(m_peer->Sessions().front()).size() == 2; }, 5000));
    m_peer->Command(m_peer->Sessions().front(), "bye");
    ASSERT_TRUE(WaitUntil([&] { return m_callback.Has("Closed " + std::to_string(id)); }));
    EXPECT_FALSE(mainRoom.Has("AllowKnock 1 1"));
    EXPECT_FALSE(m_callback.Has("AllowKnock 1 1"));
    EXPECT_FALSE(m_callback.Has("AllowKnock 2 1"));
    m_container.SetMainRoomSessionID(0);
}

struct DeviceCase {
    int cameras;
    int multiChannel;
    int expectedCount;
};

class ContainerDevices : public ContainerTest, public ::testing::WithParamInterface<DeviceCase> {};

TEST_P(ContainerDevices, InitRoomCreatesTheComponentsForTheCameras) {
    const DeviceCase c = GetParam();
    medley::SetCameraCount(c.cameras);
    OldClientConfig cfg;
    m_config.ReadClientConfig(cfg);
    cfg.SupportMultiVideoChannel = static_cast<uint8_t>(c.multiChannel);
    m_config.WriteClientConfig(cfg);
    m_container.GetRoomSrvInfo()->AVAddr = "TCP:127.0.0.1:1";

    ASSERT_EQ(1, m_container.InitRoom());
    EXPECT_EQ(c.expectedCount, m_container.GetVideoDevCount());
    EXPECT_NE(nullptr, m_container.GetAudioDevice());
    EXPECT_NE(nullptr, m_container.GetRemoteRenderManager());
    ASSERT_NE(nullptr, m_container.GetMultiAVMP());
    if (c.expectedCount == 0) {
        EXPECT_EQ(nullptr, m_container.GetVideoDevice(0));
    }
    // Indexes at or beyond the count answer for index 0.
    EXPECT_EQ(m_container.GetVideoDevice(0), m_container.GetVideoDevice(c.expectedCount));

    const std::vector<std::string> log = CallLog(m_container.GetMultiAVMP());
    for (int i = 0; i < c.expectedCount; ++i) {
        EXPECT_TRUE(Contains(log, "AddStreamSource(2," + std::to_string(i) + ")")) << i;
        EXPECT_TRUE(Contains(log, "SetVideoLimits(" + std::to_string(i) + ",1280,720,30,1024000)")) << i;
    }
    EXPECT_FALSE(Contains(log, "AddStreamSource(2," + std::to_string(c.expectedCount) + ")"));
    EXPECT_TRUE(Contains(log, "AddStreamSource(1,0)"));

    // The media component tried its server (nothing listens at that address)
    // and said how it went through the sink, on the UI thread.
    ASSERT_TRUE(WaitUntil([&] { return m_callback.Has("AVMPLogin 4097"); }));
    // The whiteboard comes from Sketchpad in the program's folder, the file
    // manager (made first, the whiteboard takes it) from Kvdocstore; a room
    // without a file server gives no file-server login.
    ASSERT_NE(nullptr, m_container.GetWhiteBoard());
    EXPECT_EQ(WB_STATE_NONE, m_container.GetWhiteBoard()->GetState());
    EXPECT_EQ(0, m_container.GetWhiteBoard()->NewBoard(0));  // not logged in
    EXPECT_NE(nullptr, m_container.GetExplorer());
    ASSERT_NE(nullptr, m_container.GetFileManager());
    EXPECT_EQ(1, m_container.InitFileManagerComponent());
    EXPECT_EQ(0, m_container.LoginFileServer(1));
    EXPECT_TRUE(m_sink.IsTimerRunning(CConfDataContainer::kClockTimerId));
    EXPECT_EQ(1, m_container.InitRoom());  // a second run starts no second timer

    if (c.expectedCount > 0) {
        EXPECT_EQ(1, m_container.StartVideoDevices(0));
        const std::vector<std::string> video = CallLog(m_container.GetVideoDevice(0));
        ASSERT_FALSE(video.empty());
        EXPECT_EQ(0u, video.back().find("StartCapture(0,")) << video.back();
    }
    m_container.ExitRoom();
    EXPECT_EQ(nullptr, m_container.GetMultiAVMP());
    EXPECT_FALSE(m_sink.IsTimerRunning(CConfDataContainer::kClockTimerId));
    // Devices outlive the room.
    EXPECT_NE(nullptr, m_container.GetAudioDevice());
    EXPECT_EQ(0, m_callback.offThread);
}

INSTANTIATE_TEST_SUITE_P(Cameras, ContainerDevices,
                         ::testing::Values(DeviceCase{0, 1, 0}, DeviceCase{1, 1, 1}, DeviceCase{5, 1, 5},
                                           DeviceCase{5, 0, 1}, DeviceCase{9, 1, 6}),
                         [](const ::testing::TestParamInfo<DeviceCase>& info) {
                             return "cameras" + std::to_string(info.param.cameras) + "_multi" +
                                    std::to_string(info.param.multiChannel);
                         });

// The container limits a camera's record by the client configuration: size
// here, bit rate and frame rate by the rule every camera opens with.
TEST_F(ContainerTest, CameraRecordIsLimitedByTheClientConfiguration) {
    struct Case {
        const char* name;
        uint32_t maxKbit, maxRate;
        DWORD width, bitrate, rate, interval;
        DWORD wantWidth, wantBitrate, wantRate, wantInterval;
    } cases[] = {
        {"size capped", 1024, 30, 1920, 500000, 15, 30, 1280, 500000, 15, 30},
        // 4294968 x 1000 does not fit 32 bits: no bit rate is above it.
        {"limit above 32 bits", 4294968, 30, 640, 359700, 15, 30, 640, 359700, 15, 30},
        // 122 x 7 / 14 is exactly 61.
        {"interval halves exactly", 1024, 7, 640, 100000, 14, 122, 640, 100000, 7, 61},
        {"zero limits", 0, 0, 640, 100000, 15, 30, 640, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OldClientConfig cfg;
        m_config.ReadClientConfig(cfg);
        cfg.MaxVideoBitrate = c.maxKbit;
        cfg.MaxFrameRate = c.maxRate;
        m_config.WriteClientConfig(cfg);
        Video_CapEnc_Param p{};
        p.Width = c.width;
        p.Height = 480;
        p.Bitrate = c.bitrate;
        p.CaptureFrameRate = c.rate;
        p.EncodeFrameRate = c.rate;
        p.KeyFrameInterval = c.interval;
        m_container.CheckVideoParam(p);
        EXPECT_EQ(c.wantWidth, p.Width);
        EXPECT_EQ(480u, p.Height);
        EXPECT_EQ(c.wantBitrate, p.Bitrate);
        EXPECT_EQ(c.wantRate, p.CaptureFrameRate);
        EXPECT_EQ(c.wantRate, p.EncodeFrameRate);
        EXPECT_EQ(c.wantInterval, p.KeyFrameInterval);
    }
}

// A device change the system broadcasts reaches the container through its
// notify window: the stored device counts follow the audio device's lists.
TEST_F(ContainerTest, BroadcastDeviceChangesReachTheContainer) {
    ASSERT_EQ(1, m_container.CreateAudioDeviceCom());
    // The stored capture count after a broadcast that found it at 5.
    const auto countAfterBroadcast = [&] {
        AVParam av;
        m_config.ReadAVParam(av);
        av.LastAudioCapDevCount = 5;
        av.LastAudioPlayDevCount = 5;
        m_config.WriteAVParam(av);
        platform::BroadcastMessage(WM_DEVICECHANGE, 7, 0);
        QCoreApplication::sendPostedEvents();
        m_config.ReadAVParam(av);
        return av.LastAudioCapDevCount + 10 * av.LastAudioPlayDevCount;
    };
    EXPECT_EQ(11u, countAfterBroadcast());
    // A window that is gone hears nothing more.
    m_sink.DestroyNotifyWnd();
    EXPECT_EQ(55u, countAfterBroadcast());
}

// The sound server killed and started again mid-call: in between it lists no
// device (or only the stand-ins), then its devices again, in its own order.
// The device the user chose is opened again by its name.
TEST_F(ContainerTest, TheChosenMicrophoneAndSpeakerAreReopenedByNameAfterTheSoundServerRestarts) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    ASSERT_TRUE(runtime);
    const std::string folder = std::string(runtime) + "/restarting-pulse";
    const std::vector<testsound::Sink> sinks = {{"first_out", "First Speakers"}, {"second_out", "Second Speakers"}};
    const std::vector<testsound::ToneSource> sources = {{"first_mic", "First Microphone", 500},
                                                        {"second_mic", "Second Microphone", 700}};
    testsound::PrivateSoundServer server;
    if (!server.Start(folder, sinks, sources)) GTEST_SKIP() << "pulseaudio could not be started";
    medley::MachineDevices lists;
    // Waits until the sound server's lists say done.
    const auto waitLists = [&](auto done) {
        uint64_t seen = lists.SoundSources().generation;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done(lists.SoundSources().devices, lists.SoundSinks().devices)) {
            if (std::chrono::steady_clock::now() > until) return false;
            seen = lists.WaitSoundChange(seen, 1000);
        }
        return true;
    };
    const auto named = [](const std::vector<medley::MachineDevice>& list, const std::string& name) {
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].name == name) return static_cast<int>(i);
        return -1;
    };
    ASSERT_TRUE(waitLists([&](const auto& mics, const auto& speakers) {
        return named(mics, "Second Microphone") >= 0 && named(speakers, "Second Speakers") >= 0;
    }));
    ASSERT_EQ(1, m_container.CreateAudioDeviceCom());
    IAudioDevice* audio = m_container.GetAudioDevice();
    ASSERT_TRUE(audio);
    const auto indexOf = [&](bool capture, const std::u16string& name) {
        const int count = capture ? audio->GetCaptureDeviceCount() : audio->GetPlayDeviceCount();
        for (int i = 0; i < count; ++i) {
            char16_t buffer[AV_DEVICE_NAME_CHARS] = {};
            if ((capture ? audio->GetCaptureDeviceName(i, buffer) : audio->GetPlayDeviceName(i, buffer)) &&
                buffer == name)
                return i;
        }
        return -1;
    };
    // The user chose the second of each; the device counts are known.
    AudioParam chosen;
    m_config.ReadAudioParam(chosen);
    chosen.AudioCapture = static_cast<uint32_t>(indexOf(true, u"Second Microphone"));
    chosen.AudioPlayer = static_cast<uint32_t>(indexOf(false, u"Second Speakers"));
    chosen.LastCapDevName = u"Second Microphone";
    chosen.LastPlayDevName = u"Second Speakers";
    m_config.WriteAudioParam(chosen);
    AVParam av;
    m_config.ReadAVParam(av);
    av.LastAudioCapDevCount = static_cast<uint32_t>(audio->GetCaptureDeviceCount());
    av.LastAudioPlayDevCount = static_cast<uint32_t>(audio->GetPlayDeviceCount());
    m_config.WriteAVParam(av);

    server.Stop();
    ASSERT_TRUE(waitLists([&](const auto& mics, const auto&) { return mics.empty(); }));
    m_container.OnDeviceChange(0, 0);
    // Back with the devices in the other order (a folder of its own: the
    // old server's socket may linger).
    ASSERT_TRUE(server.Start(folder + "-again", {sinks[1], sinks[0]}, {sources[1], sources[0]}));
    ASSERT_TRUE(waitLists([&](const auto& mics, const auto& speakers) {
        return mics.size() == 2 && named(speakers, "First Speakers") >= 0 && named(speakers, "Second Speakers") >= 0;
    }));
    m_container.OnDeviceChange(0, 0);

    AudioParam after;
    m_config.ReadAudioParam(after);
    EXPECT_EQ(u"Second Microphone", after.LastCapDevName);
    EXPECT_EQ(u"Second Speakers", after.LastPlayDevName);
    const int mic = indexOf(true, u"Second Microphone");
    const int speaker = indexOf(false, u"Second Speakers");
    EXPECT_EQ(mic, static_cast<int>(after.AudioCapture));
    EXPECT_EQ(speaker, static_cast<int>(after.AudioPlayer));
    const std::vector<std::string> log = CallLog(audio);
    const auto last = std::find_if(log.rbegin(), log.rend(),
                                   [](const std::string& line) { return line.rfind("OpenDevices(", 0) == 0; });
    ASSERT_NE(log.rend(), last);
    EXPECT_EQ("OpenDevices(" + std::to_string(mic) + "," + std::to_string(speaker) + ")", *last);
    server.Stop();
}

TEST_F(ContainerTest, WithoutAudioAndVideoNoMediaComponentIsMade) {
    OldClientConfig cfg;
    m_config.ReadClientConfig(cfg);
    cfg.EnableAudio = 0;
    cfg.EnableVideo = 0;
    m_config.WriteClientConfig(cfg);
    EXPECT_EQ(1, m_container.CreateComponent());
    EXPECT_EQ(nullptr, m_container.GetMultiAVMP());
    EXPECT_EQ(nullptr, m_container.GetAVDevManager());
}

// ---- group rooms ----

GroupRoomInfo Group(DWORD id, const std::string& node, const std::string& addr) {
    GroupRoomInfo g;
    g.RoomID = id;
    g.Theme = u"Breakout";
    g.RoomSrvNodeID = node;
    g.SrvAddr = addr;
    g.Token = "tok";
    return g;
}

TEST_F(ContainerTest, SwitchingIntoAGroupRoomAndBack) {
    const WORD id = OpenSession();
    ASSERT_NE(0, id);
    m_container.SetMainSessionID(id);
    RoomInfo room;
    room.RoomID = 100;
    room.RoomUserID = 7;
    room.Name = u"Main";
    m_container.SetCurrentRoom(room);
    RoomUserInfo me;
    me.UserID = 7;
    m_container.GetUserManager()->SetLocalUserID(7);
    m_container.GetUserManager()->AddUser(me);
    m_container.AddGroupRoom(
        {Group(200, "node-2", "TCP:127.0.0.1:9"), Group(201, "", "TCP:127.0.0.1:9"), Group(202, "node-3", "")});

    // Refused without change: unknown, incomplete, switch before ready.
    EXPECT_EQ(0, m_container.ReadySwitchGroupRoom(999));
    EXPECT_EQ(0, m_container.ReadySwitchGroupRoom(201));
    EXPECT_EQ(0, m_container.ReadySwitchGroupRoom(202));
    EXPECT_EQ(0, m_container.SwitchGroupRoom());
    EXPECT_EQ(100u, m_container.GetCurrentRoomInfo()->RoomID);

    ASSERT_EQ(1, m_container.ReadySwitchGroupRoom(200));
    EXPECT_EQ(0, m_container.ReadySwitchGroupRoom(200));  // already in a group room
    EXPECT_EQ(1, m_container.IsGroupRoomMode());
    EXPECT_EQ(0, m_container.GetMainSessionID());
    EXPECT_EQ(id, m_container.GetMainRoomSessionID());
    EXPECT_EQ(200u, m_container.GetCurrentRoomInfo()->RoomID);
    EXPECT_EQ(u"Breakout", m_container.GetCurrentRoomInfo()->Name);
    ASSERT_EQ(1u, m_container.GetCurrentRoomInfo()->Servers.size());
    EXPECT_EQ("TCP:127.0.0.1:9", m_container.GetCurrentRoomInfo()->Servers.front().SrvAddr);
    EXPECT_EQ(100u, m_container.GetMainRoomInfo()->RoomID);
    EXPECT_EQ(0u, m_container.GetUserManager()->GetUserCount());
    EXPECT_EQ(1u, m_container.GetMainRoomUserManager()->GetUserCount());
    // The main room heard that the local user left for a group room.
    ASSERT_TRUE(m_peer->WaitFor(
        [&] {
            for (WORD s : m_peer->Sessions())
                for (const std::string& m : m_peer->Received(s))
                    if (m.find("GroupState") != std::string::npos) return true;
            return false;
        },
        5000));

    EXPECT_EQ(0, m_container.SwitchMainRoom());
    EXPECT_EQ(1, m_container.SwitchGroupRoom());
    ASSERT_EQ(1, m_container.ReadySwitchMainRoom());
    EXPECT_EQ(0, m_container.IsGroupRoomMode());
    EXPECT_EQ(100u, m_container.GetCurrentRoomInfo()->RoomID);
    EXPECT_EQ(1, m_container.SwitchMainRoom());
    // The main room's session stays for the actions to return to.
    EXPECT_EQ(id, m_container.GetMainRoomSessionID());
}

// ---- bad input from the server ----

GUID G(uint32_t n) {
    GUID g = GUID_NULL;
    g.Data1 = n;
    return g;
}

WFILELISTITEM Item(uint32_t id, uint32_t parent, WORD type = 1) {
    WFILELISTITEM item;
    std::memset(&item, 0, sizeof item);
    item.Guid = G(id);
    item.GuidParent = G(parent);
    item.FileType = type;
    return item;
}

struct TreeCase {
    const char* name;
    std::vector<WFILELISTITEM> items;
    std::vector<uint32_t> expected;  // Data1 of the kept entries, in order
};

TEST_F(ContainerTest, FileTreesFromTheServerAreSortedOrDropped) {
    const TreeCase cases[] = {
        {"depth first, children in order", {Item(2, 1), Item(1, 0, 0), Item(3, 0), Item(4, 1)}, {1, 2, 4, 3}},
        {"two entries parent of each other", {Item(1, 2, 0), Item(2, 1, 0), Item(3, 0)}, {3}},
        {"entry its own parent", {Item(1, 1, 0), Item(3, 0)}, {3}},
        {"missing parent", {Item(1, 9), Item(2, 0)}, {2}},
        {"all parents unknown", {Item(1, 8), Item(2, 9)}, {}},
        {"same folder sent twice", {Item(1, 0, 0), Item(1, 0, 0), Item(2, 1)}, {1, 2}},
        {"cycle below the root", {Item(1, 0, 0), Item(2, 1, 0), Item(3, 2, 0), Item(2, 3, 0)}, {1, 2, 3}},
    };
    for (const TreeCase& c : cases) {
        m_container.ClearRoomFile();
        for (const WFILELISTITEM& item : c.items) m_container.AddRoomFile(&item);
        m_container.SortRoomFileList();
        std::vector<uint32_t> got;
        for (const WFILELISTITEM& item : *m_container.GetRoomFileList()) got.push_back(item.Guid.Data1);
        EXPECT_EQ(c.expected, got) << c.name;
    }

    // A deep chain does not exhaust the stack.
    m_container.ClearRoomFile();
    for (uint32_t i = 1; i <= 20000; ++i) {
        const WFILELISTITEM item = Item(i, i - 1, 0);
        m_container.AddRoomFile(&item);
    }
    m_container.SortRoomFileList();
    EXPECT_EQ(20000u, m_container.GetRoomFileList()->size());
}

TEST_F(ContainerTest, BadEditsFromTheServerLeaveTheStateConsistent) {
    const WFILELISTITEM item = Item(1, 0);
    m_container.AddRoomFile(&item);

    // A name longer than the field is cut to it, terminated.
    const std::u16string longName(500, u'x');
    m_container.RenameRoomFile(G(1), longName.c_str());
    const WFILELISTITEM& stored = m_container.GetRoomFileList()->front();
    EXPECT_EQ(std::u16string(63, u'x'), std::u16string(stored.FileDisplayName));
    m_container.RenameRoomFile(G(1), nullptr);
    m_container.RenameRoomFile(G(9), u"other");  // unknown file
    m_container.MoveFileW(G(9), G(1));
    m_container.DelRoomFile(&item.Guid);
    m_container.DelRoomFile(&item.Guid);
    m_container.DelRoomFile(nullptr);
    m_container.AddRoomFile(nullptr);
    EXPECT_TRUE(m_container.GetRoomFileList()->empty());

    // Group rooms: closing an unknown one does nothing; an update of an
    // unknown one adds it; of a known one changes only its three strings.
    std::list<DWORD> unknown = {77};
    m_container.DelGroupRoom(unknown);
    GroupRoomInfo g = Group(5, "n", "a");
    m_container.UpdateGroupRoomInfo(g);
    g.Theme = u"changed";
    g.Token = "t2";
    m_container.UpdateGroupRoomInfo(g);
    ASSERT_EQ(1u, m_container.GetGroupRoomList()->size());
    EXPECT_EQ(u"Breakout", m_container.GetGroupRoomList()->front().Theme);
    EXPECT_EQ("t2", m_container.GetGroupRoomList()->front().Token);

    // Participant ids that do not exist: nothing is received or opened.
    ASSERT_EQ(1, m_container.InitRoom());
    m_container.StartRecvUserAudio(4242);
    m_container.StopRecvUserAudio(4242);
    m_container.StopRecvVideo(4242, 3);
    for (const std::string& line : CallLog(m_container.GetAudioDevice()))
        EXPECT_EQ(std::string::npos, line.find("OpenPlayStream")) << line;
    EXPECT_FALSE(Contains(CallLog(m_container.GetMultiAVMP()), "StartRecv(4242,1,0,0)"));

    // A known participant gets one playback stream, given back on stop.
    RoomUserInfo user;
    user.UserID = 12;
    m_container.GetUserManager()->AddUser(user);
    m_container.StartRecvUserAudio(12);
    m_container.StopRecvUserAudio(12);
    const std::vector<std::string> audio = CallLog(m_container.GetAudioDevice());
    EXPECT_TRUE(Contains(audio, "OpenPlayStream(1,0)=2"));
    EXPECT_TRUE(Contains(audio, "ClosePlayStream(2)"));
    EXPECT_TRUE(m_container.Recorder().ReceivedStreams().empty());
}

// ---- the sink and its window ----

TEST_F(ContainerTest, FileListReportsFromAnotherThreadAreAppliedOnTheUiThread) {
    const WFILELISTITEM item = Item(3, 0);
    std::thread component([&] {
        m_sink.OnAddFile(&item);
        m_sink.OnRenameRep(G(3), u"renamed", 5);  // refused: passed on, list unchanged
        m_sink.OnLoginResult(1, 2, 1, 0);
    });
    component.join();
    EXPECT_TRUE(m_container.GetRoomFileList()->empty());  // not yet: it waits for the UI thread
    ASSERT_TRUE(WaitUntil([&] { return m_callback.Has("FileLogin 0"); }));
    ASSERT_EQ(1u, m_container.GetRoomFileList()->size());
    EXPECT_EQ(u"", std::u16string(m_container.GetRoomFileList()->front().FileDisplayName));
    EXPECT_TRUE(m_callback.Has("AddFile"));
    EXPECT_TRUE(m_callback.Has("Rename 5"));
    EXPECT_EQ(0, m_callback.offThread);
}

TEST_F(ContainerTest, UpdateResultsGoToRegisteredCallbacksOnly) {
    UiCallback other;
    EXPECT_EQ(1, m_sink.OnMessage(WM_CONF_UPDATE, 3, 0));
    EXPECT_TRUE(m_callback.calls.empty());
    m_sink.RegEventCallback(WM_CONF_UPDATE, &other);
    m_sink.RegEventCallback(WM_CONF_UPDATE, &other);
    GRAIN_NOTIFY notify{};
    m_sink.GetUpdateNotify(notify);
    ASSERT_TRUE(GrainNotify(notify, 4, 0));
    ASSERT_TRUE(WaitUntil([&] { return other.calls.size() == 2; }));
    m_sink.UnRegEventCallback(WM_CONF_UPDATE, &other);
    m_sink.OnMessage(WM_CONF_UPDATE, 5, 0);
    EXPECT_EQ(3u, other.calls.size());
    m_sink.UnRegEventCallback(WM_CONF_UPDATE, &other);
    // Screen-sharing reports are not handled.
    EXPECT_EQ(0, m_sink.OnMessage(WM_CONF_VNCHOST, 1, 0));
    EXPECT_EQ(0, m_sink.OnMessage(WM_CONF_VNCVIEW, 1, 0));
    EXPECT_TRUE(m_callback.calls.empty());
}

TEST(NotifyWindow, PostingAfterTheSinkIsGoneIsRefused) {
    GRAIN_NOTIFY notify{};
    UiCallback callback;
    {
        CConfEventSink sink;
        ASSERT_EQ(1, sink.CreateNotifyWnd(nullptr, u"VideoDeviceNotifyWnd"));
        sink.SetEventCallback(&callback);
        sink.GetLoginNotify(notify);
        ASSERT_TRUE(GrainNotify(notify, 1, 0));  // queued, never delivered
    }                                            // the sink goes with its window still up
    EXPECT_FALSE(GrainNotify(notify, 2, 0));
    QCoreApplication::processEvents();
    EXPECT_TRUE(callback.calls.empty());
}

TEST(NotifyWindow, TimersArriveAsTimerMessages) {
    CConfEventSink sink;
    UiCallback callback;
    ASSERT_EQ(1, sink.CreateNotifyWnd(nullptr, u"VideoDeviceNotifyWnd"));
    sink.SetEventCallback(&callback);
    EXPECT_EQ(0u, sink.SetTimer(0, 5));
    EXPECT_EQ(77u, sink.SetTimer(77, 1));
    ASSERT_TRUE(WaitUntil([&] { return callback.Has("Timer 77"); }));
    EXPECT_TRUE(sink.KillTimer(77));
    EXPECT_FALSE(sink.IsTimerRunning(77));
    EXPECT_EQ(0, callback.offThread);
}

}  // namespace

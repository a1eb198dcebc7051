// The container created through the real host: Nexel32's factory loads
// Kvlink32 and the media stand-ins from the program folder, sessions go to the
// session test server on loopback, and every event reaches the action on the
// UI thread.
#include <gtest/gtest.h>

#include <QMetaObject>
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "conference/confdatacontainer.h"
#include "conference/confeventsink.h"
#include "config/confconfig.h"
#include "medley/medleycontrol.h"
#include "nexel32/host.h"
#include "sessionpeer.h"
#include "uicallback.h"

namespace {

void PostToUi(MsgHandler handler, void* param) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [handler, param] { handler(param); }, Qt::QueuedConnection);
}

// Exposes the protected helpers to the tests.
class TestContainer : public CConfDataContainer {
public:
    using CConfDataContainer::BuildTree;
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
        options.pluginFolders = {VELMORA_BIN_DIR};
        ASSERT_EQ(S_OK, nexel32::CreateComponentFactory(options, &host_));
        config_.InitConfig();
        OldClientConfig cfg;
        config_.ReadClientConfig(cfg);
        cfg.EnableAudio = 1;
        cfg.EnableVideo = 1;
        cfg.EnableWB = 1;
        cfg.EnableWEB = 1;
        cfg.SupportMultiVideoChannel = 1;
        cfg.MaxVideoWidth = 1280;
        cfg.MaxVideoHeight = 720;
        cfg.MaxFrameRate = 30;
        cfg.MaxVideoBitrate = 1024;
        config_.WriteClientConfig(cfg);
        ASSERT_EQ(1, sink_.CreateNotifyWnd(nullptr, u"VideoDeviceNotifyWnd"));
        sink_.SetContainer(&container_);
        sink_.SetEventCallback(&callback_);
        ASSERT_EQ(1, container_.Init(host_, &sink_, &config_, nullptr, nullptr, &PostToUi));
    }

    void TearDown() override {
        sink_.SetEventCallback(nullptr);
        container_.Release();
        sink_.DestroyNotifyWnd();
        peer_.reset();
        if (host_) host_->Release();
    }

    // A session from the container's session manager to the test server,
    // announced through the sink.
    WORD OpenSession() {
        peer_ = std::make_unique<sessionpeer::SessionPeer>(host_);
        if (!peer_->Start(sessionpeer::Options())) return 0;
        GRAIN_NOTIFY notify{};
        sink_.GetSessionNotify(notify);
        const WORD id = container_.GetSessionManager()->CreateSession(peer_->AddrLink().c_str(), 0, 7, &notify);
        if (id == 0 || !WaitUntil([&] { return callback_.Has("Created " + std::to_string(id)); })) return 0;
        return id;
    }

    IComponentFactory* host_ = nullptr;
    CConfConfig config_;
    CConfEventSink sink_;
    TestContainer container_;
    UiCallback callback_;
    std::unique_ptr<sessionpeer::SessionPeer> peer_;
};

TEST_F(ContainerTest, SessionEventsAndMessagesReachTheActionOnTheUiThread) {
    const WORD id = OpenSession();
    ASSERT_NE(0, id);
    container_.SetMainSessionID(id);
    IConfMsgWriter* writer = container_.GetMsgWriter();
    writer->SetSessionID(id);
    ASSERT_EQ(S_OK, writer->WriteAllowKnockNotify(5, 1));  // the server sends it back
    ASSERT_TRUE(WaitUntil([&] { return callback_.Has("AllowKnock 5 1"); }));

    // A frame that is not a conference message is dropped; the next one still arrives.
    ASSERT_EQ(S_OK, container_.GetSessionManager()->SendData(id, reinterpret_cast<const BYTE*>("\x07garbage"), 8));
    ASSERT_EQ(S_OK, writer->WriteAllowKnockNotify(6, 0));
    ASSERT_TRUE(WaitUntil([&] { return callback_.Has("AllowKnock 6 0"); }));

    ASSERT_TRUE(peer_->WaitFor([&] { return peer_->Sessions().size() == 1; }, 5000));
    peer_->Command(peer_->Sessions().front(), "bye");
    ASSERT_TRUE(WaitUntil([&] { return callback_.Has("Closed " + std::to_string(id)); }));
    EXPECT_EQ(0, callback_.offThread);
}

TEST_F(ContainerTest, MainRoomSessionDataGoesToTheMainRoomCallbackOnly) {
    const WORD id = OpenSession();
    ASSERT_NE(0, id);
    container_.SetMainRoomSessionID(id);
    container_.GetMsgWriter()->SetSessionID(id);
    UiCallback mainRoom;
    sink_.SetMainRoomEventCallback(&mainRoom);
    ASSERT_EQ(S_OK, container_.GetMsgWriter()->WriteAllowKnockNotify(2, 1));
    ASSERT_TRUE(WaitUntil([&] { return mainRoom.Has("AllowKnock 2 1"); }));

    // Without a main-room callback the data is taken and dropped; the close
    // that follows it on the session shows it has been read.
    sink_.SetMainRoomEventCallback(nullptr);
    ASSERT_EQ(S_OK, container_.GetMsgWriter()->WriteAllowKnockNotify(1, 1));
    ASSERT_TRUE(peer_->WaitFor([&] { return peer_->Received(peer_->Sessions().front()).size() == 2; }, 5000));
    peer_->Command(peer_->Sessions().front(), "bye");
    ASSERT_TRUE(WaitUntil([&] { return callback_.Has("Closed " + std::to_string(id)); }));
    EXPECT_FALSE(mainRoom.Has("AllowKnock 1 1"));
    EXPECT_FALSE(callback_.Has("AllowKnock 1 1"));
    EXPECT_FALSE(callback_.Has("AllowKnock 2 1"));
    container_.SetMainRoomSessionID(0);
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
    config_.ReadClientConfig(cfg);
    cfg.SupportMultiVideoChannel = static_cast<uint8_t>(c.multiChannel);
    config_.WriteClientConfig(cfg);
    container_.GetRoomSrvInfo()->AVAddr = "TCP:127.0.0.1:1";

    ASSERT_EQ(1, container_.InitRoom());
    EXPECT_EQ(c.expectedCount, container_.GetVideoDevCount());
    EXPECT_NE(nullptr, container_.GetAudioDevice());
    EXPECT_NE(nullptr, container_.GetRemoteRenderManager());
    ASSERT_NE(nullptr, container_.GetMultiAVMP());
    if (c.expectedCount == 0) {
        EXPECT_EQ(nullptr, container_.GetVideoDevice(0));
    }
    // Indexes at or beyond the count answer for index 0.
    EXPECT_EQ(container_.GetVideoDevice(0), container_.GetVideoDevice(c.expectedCount));

    const std::vector<std::string> log = CallLog(container_.GetMultiAVMP());
    for (int i = 0; i < c.expectedCount; ++i) {
        EXPECT_TRUE(Contains(log, "AddStreamSource(2," + std::to_string(i) + ")")) << i;
        EXPECT_TRUE(Contains(log, "SetVideoLimits(" + std::to_string(i) + ",1280,720,30,1024000)")) << i;
    }
    EXPECT_FALSE(Contains(log, "AddStreamSource(2," + std::to_string(c.expectedCount) + ")"));
    EXPECT_TRUE(Contains(log, "AddStreamSource(1,0)"));

    // The media component logged in and said so through the sink, on the UI thread.
    ASSERT_TRUE(WaitUntil([&] { return callback_.Has("AVMPLogin 0"); }));
    // No Sketchpad or Kvdocstore in this build: left out, the meeting goes on.
    EXPECT_EQ(nullptr, container_.GetWhiteBoard());
    EXPECT_NE(nullptr, container_.GetExplorer());
    EXPECT_EQ(0, container_.InitFileManagerComponent());
    EXPECT_EQ(0, container_.LoginFileServer(1));
    EXPECT_TRUE(sink_.IsTimerRunning(CConfDataContainer::kClockTimerId));
    EXPECT_EQ(1, container_.InitRoom());  // a second run starts no second timer

    if (c.expectedCount > 0) {
        EXPECT_EQ(1, container_.StartVideoDevices(0));
        const std::vector<std::string> video = CallLog(container_.GetVideoDevice(0));
        ASSERT_FALSE(video.empty());
        EXPECT_EQ(0u, video.back().find("StartCapture(0,")) << video.back();
    }
    container_.ExitRoom();
    EXPECT_EQ(nullptr, container_.GetMultiAVMP());
    EXPECT_FALSE(sink_.IsTimerRunning(CConfDataContainer::kClockTimerId));
    // Devices outlive the room.
    EXPECT_NE(nullptr, container_.GetAudioDevice());
    EXPECT_EQ(0, callback_.offThread);
}

INSTANTIATE_TEST_SUITE_P(Cameras, ContainerDevices,
                         ::testing::Values(DeviceCase{0, 1, 0}, DeviceCase{1, 1, 1}, DeviceCase{5, 1, 5},
                                           DeviceCase{5, 0, 1}, DeviceCase{9, 1, 6}),
                         [](const ::testing::TestParamInfo<DeviceCase>& info) {
                             return "cameras" + std::to_string(info.param.cameras) + "_multi" +
                                    std::to_string(info.param.multiChannel);
                         });

TEST_F(ContainerTest, WithoutAudioAndVideoNoMediaComponentIsMade) {
    OldClientConfig cfg;
    config_.ReadClientConfig(cfg);
    cfg.EnableAudio = 0;
    cfg.EnableVideo = 0;
    config_.WriteClientConfig(cfg);
    EXPECT_EQ(1, container_.CreateComponent());
    EXPECT_EQ(nullptr, container_.GetMultiAVMP());
    EXPECT_EQ(nullptr, container_.GetAVDevManager());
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
    container_.SetMainSessionID(id);
    RoomInfo room;
    room.RoomID = 100;
    room.RoomUserID = 7;
    room.Name = u"Main";
    container_.SetCurrentRoom(room);
    RoomUserInfo me;
    me.UserID = 7;
    container_.GetUserManager()->SetLocalUserID(7);
    container_.GetUserManager()->AddUser(me);
    container_.AddGroupRoom(
        {Group(200, "node-2", "TCP:127.0.0.1:9"), Group(201, "", "TCP:127.0.0.1:9"), Group(202, "node-3", "")});

    // Refused without change: unknown, incomplete, switch before ready.
    EXPECT_EQ(0, container_.ReadySwitchGroupRoom(999));
    EXPECT_EQ(0, container_.ReadySwitchGroupRoom(201));
    EXPECT_EQ(0, container_.ReadySwitchGroupRoom(202));
    EXPECT_EQ(0, container_.SwitchGroupRoom());
    EXPECT_EQ(100u, container_.GetCurrentRoomInfo()->RoomID);

    ASSERT_EQ(1, container_.ReadySwitchGroupRoom(200));
    EXPECT_EQ(0, container_.ReadySwitchGroupRoom(200));  // already in a group room
    EXPECT_EQ(1, container_.IsGroupRoomMode());
    EXPECT_EQ(0, container_.GetMainSessionID());
    EXPECT_EQ(id, container_.GetMainRoomSessionID());
    EXPECT_EQ(200u, container_.GetCurrentRoomInfo()->RoomID);
    EXPECT_EQ(u"Breakout", container_.GetCurrentRoomInfo()->Name);
    ASSERT_EQ(1u, container_.GetCurrentRoomInfo()->Servers.size());
    EXPECT_EQ("TCP:127.0.0.1:9", container_.GetCurrentRoomInfo()->Servers.front().SrvAddr);
    EXPECT_EQ(100u, container_.GetMainRoomInfo()->RoomID);
    EXPECT_EQ(0u, container_.GetUserManager()->GetUserCount());
    EXPECT_EQ(1u, container_.GetMainRoomUserManager()->GetUserCount());
    // The main room heard that the local user left for a group room.
    ASSERT_TRUE(peer_->WaitFor(
        [&] {
            for (WORD s : peer_->Sessions())
                for (const std::string& m : peer_->Received(s))
                    if (m.find("GroupState") != std::string::npos) return true;
            return false;
        },
        5000));

    EXPECT_EQ(0, container_.SwitchMainRoom());
    EXPECT_EQ(1, container_.SwitchGroupRoom());
    ASSERT_EQ(1, container_.ReadySwitchMainRoom());
    EXPECT_EQ(0, container_.IsGroupRoomMode());
    EXPECT_EQ(100u, container_.GetCurrentRoomInfo()->RoomID);
    EXPECT_EQ(1, container_.SwitchMainRoom());
    // The main room's session stays for the actions to return to.
    EXPECT_EQ(id, container_.GetMainRoomSessionID());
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
        container_.ClearRoomFile();
        for (const WFILELISTITEM& item : c.items) container_.AddRoomFile(&item);
        container_.SortRoomFileList();
        std::vector<uint32_t> got;
        for (const WFILELISTITEM& item : *container_.GetRoomFileList()) got.push_back(item.Guid.Data1);
        EXPECT_EQ(c.expected, got) << c.name;
    }

    // A deep chain does not exhaust the stack.
    container_.ClearRoomFile();
    for (uint32_t i = 1; i <= 20000; ++i) {
        const WFILELISTITEM item = Item(i, i - 1, 0);
        container_.AddRoomFile(&item);
    }
    container_.SortRoomFileList();
    EXPECT_EQ(20000u, container_.GetRoomFileList()->size());
}

TEST_F(ContainerTest, BadEditsFromTheServerLeaveTheStateConsistent) {
    const WFILELISTITEM item = Item(1, 0);
    container_.AddRoomFile(&item);

    // A name longer than the field is cut to it, terminated.
    const std::u16string longName(500, u'x');
    container_.RenameRoomFile(G(1), longName.c_str());
    const WFILELISTITEM& stored = container_.GetRoomFileList()->front();
    EXPECT_EQ(std::u16string(63, u'x'), std::u16string(stored.FileDisplayName));
    container_.RenameRoomFile(G(1), nullptr);
    container_.RenameRoomFile(G(9), u"other");  // unknown file
    container_.MoveFileW(G(9), G(1));
    container_.DelRoomFile(&item.Guid);
    container_.DelRoomFile(&item.Guid);
    container_.DelRoomFile(nullptr);
    container_.AddRoomFile(nullptr);
    EXPECT_TRUE(container_.GetRoomFileList()->empty());

    // Group rooms: closing an unknown one does nothing; an update of an
    // unknown one adds it; of a known one changes only its three strings.
    std::list<DWORD> unknown = {77};
    container_.DelGroupRoom(unknown);
    GroupRoomInfo g = Group(5, "n", "a");
    container_.UpdateGroupRoomInfo(g);
    g.Theme = u"changed";
    g.Token = "t2";
    container_.UpdateGroupRoomInfo(g);
    ASSERT_EQ(1u, container_.GetGroupRoomList()->size());
    EXPECT_EQ(u"Breakout", container_.GetGroupRoomList()->front().Theme);
    EXPECT_EQ("t2", container_.GetGroupRoomList()->front().Token);

    // Participant ids that do not exist: nothing is received or opened.
    ASSERT_EQ(1, container_.InitRoom());
    container_.StartRecvUserAudio(4242);
    container_.StopRecvUserAudio(4242);
    container_.StopRecvVideo(4242, 3);
    for (const std::string& line : CallLog(container_.GetAudioDevice()))
        EXPECT_EQ(std::string::npos, line.find("OpenPlayStream")) << line;
    EXPECT_FALSE(Contains(CallLog(container_.GetMultiAVMP()), "StartRecv(4242,1,0,0)"));

    // A known participant gets one playback stream, given back on stop.
    RoomUserInfo user;
    user.UserID = 12;
    container_.GetUserManager()->AddUser(user);
    container_.StartRecvUserAudio(12);
    container_.StopRecvUserAudio(12);
    const std::vector<std::string> audio = CallLog(container_.GetAudioDevice());
    EXPECT_TRUE(Contains(audio, "OpenPlayStream(1,0)=2"));
    EXPECT_TRUE(Contains(audio, "ClosePlayStream(2)"));
    EXPECT_TRUE(container_.Recorder().ReceivedStreams().empty());
}

// ---- the sink and its window ----

TEST_F(ContainerTest, FileListReportsFromAnotherThreadAreAppliedOnTheUiThread) {
    const WFILELISTITEM item = Item(3, 0);
    std::thread component([&] {
        sink_.OnAddFile(&item);
        sink_.OnRenameRep(G(3), u"renamed", 5);  // refused: passed on, list unchanged
        sink_.OnLoginResult(1, 2, 1, 0);
    });
    component.join();
    EXPECT_TRUE(container_.GetRoomFileList()->empty());  // not yet: it waits for the UI thread
    ASSERT_TRUE(WaitUntil([&] { return callback_.Has("FileLogin 0"); }));
    ASSERT_EQ(1u, container_.GetRoomFileList()->size());
    EXPECT_EQ(u"", std::u16string(container_.GetRoomFileList()->front().FileDisplayName));
    EXPECT_TRUE(callback_.Has("AddFile"));
    EXPECT_TRUE(callback_.Has("Rename 5"));
    EXPECT_EQ(0, callback_.offThread);
}

TEST_F(ContainerTest, UpdateResultsGoToRegisteredCallbacksOnly) {
    UiCallback other;
    EXPECT_EQ(1, sink_.OnMessage(WM_CONF_UPDATE, 3, 0));
    EXPECT_TRUE(callback_.calls.empty());
    sink_.RegEventCallback(WM_CONF_UPDATE, &other);
    sink_.RegEventCallback(WM_CONF_UPDATE, &other);
    GRAIN_NOTIFY notify{};
    sink_.GetUpdateNotify(notify);
    ASSERT_TRUE(GrainNotify(notify, 4, 0));
    ASSERT_TRUE(WaitUntil([&] { return other.calls.size() == 2; }));
    sink_.UnRegEventCallback(WM_CONF_UPDATE, &other);
    sink_.OnMessage(WM_CONF_UPDATE, 5, 0);
    EXPECT_EQ(3u, other.calls.size());
    sink_.UnRegEventCallback(WM_CONF_UPDATE, &other);
    // Screen-sharing reports are not handled.
    EXPECT_EQ(0, sink_.OnMessage(WM_CONF_VNCHOST, 1, 0));
    EXPECT_EQ(0, sink_.OnMessage(WM_CONF_VNCVIEW, 1, 0));
    EXPECT_TRUE(callback_.calls.empty());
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

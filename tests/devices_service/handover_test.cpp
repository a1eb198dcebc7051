// Handing the meeting to a Bramble device and back, between the meeting
// controller, a meeting container and the local device server: what the
// device is sent at a join (and again at a second one), what the room is
// sent, the PC's audio, a failed join, lost control and leaving device mode.
#include <gtest/gtest.h>

#include <QSettings>
#include <QSignalSpy>
#include <functional>

#include "../support/eventwait.h"
#include "bramblepeer.h"
#include "devices/meetingstator.h"
#include "devices/r7appcontext.h"
#include "devices/r7bizservice.h"
#include "im/vlmeetingstatus.h"
#include "meeting/cmeetingmanager.h"
#include "meeting/meetingui.h"
#include "meetingui/meetinguitestenv.h"
#include "servicewait.h"
#include "shell/meetingscreens.h"
#include "top/velmoraappprivate.h"
#include "velmora_test_paths.h"
#include "widgets/messageboxmanage.h"
#include "widgets/vlloadingwidget.h"

namespace {

constexpr uint64_t kDevice = 123456789;
constexpr DWORD kLocal = 7;

class Handover : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        VelmoraAppPrivate::registerMetaTypes();
        BramblePeerConfig config;
        QString error;
        ASSERT_TRUE(config.Load(QString::fromStdString(testpaths::DemoConfig()), &error));
        s_peer = new BramblePeer(std::move(config));
        ASSERT_TRUE(s_peer->start(0));
        ASSERT_TRUE(R7::R7BizService::getInstance()->start("127.0.0.1", s_peer->port()));
    }
    static void TearDownTestSuite() { StopDeviceServer(s_peer); }
    void SetUp() override {
        if (!VlMeetingStatus::getInstance()) VlMeetingStatus::createInstance();
        MeetingScreens::setScreensOverride({QRect(0, 0, 1280, 800)}, 0);
        MeetingStator::getInstance()->reset();
        ASSERT_TRUE(waitFor([] { return R7::R7BizService::getInstance()->isConnected(); }));
        container.room.LoginRoomNo = 3721;
        RoomUserInfo local;
        local.UserID = kLocal;
        local.Right = 2;
        local.Audio.HasAudio = 1;
        local.Audio.State = 2;
        VideoChannel pc0, pc1;
        pc0.MediaID = 0;
        pc0.State = 2;
        pc1.MediaID = 1;
        pc1.State = 2;
        local.VideoChannels.AddChannel(pc0);
        local.VideoChannels.AddChannel(pc1);
        container.users.AddUser(local);
        container.users.SetLocalUserID(kLocal);
        manager.SetContainer(&container);
        R7AppContext::setMeetingManager(&manager);
    }
    void TearDown() override {
        if (manager.isMeetingInited()) manager.releaseMeeting();
        R7AppContext::setMeetingManager(nullptr);
        MeetingStator::getInstance()->reset();
        MeetingScreens::setScreensOverride({}, 0);
        VlMeetingStatus::destroyInstance();
        // A box a case raised would hold back the next suite's boxes.
        MessageboxManage::getInstance()->closeAll();
    }
    // The requests the device server got since `from`, as (command, body hex).
    std::vector<std::pair<int, std::string>> requestsSince(size_t from) const {
        std::vector<std::pair<int, std::string>> out;
        const auto& all = s_peer->requests();
        for (size_t i = from; i < all.size(); ++i)
            out.push_back({all[i].command, all[i].body.toHex(' ').toUpper().toStdString()});
        return out;
    }
    bool requested(size_t from, int command, const std::string& body = std::string()) const {
        for (const auto& r : requestsSince(from)) {
            if (r.first == command && (body.empty() || r.second == body)) return true;
        }
        return false;
    }
    // A join answered by the device server, as the controller sees it.
    void joinAnswered(size_t& mark) {
        mark = s_peer->requests().size();
        ASSERT_TRUE(R7::R7BizService::getInstance()->r7joinMeeting(kDevice, kLocal, 3721));
        ASSERT_TRUE(waitFor([&] { return requested(mark, 342); })) << "no device list asked after the join";
        // Everything the join sent has arrived: a round trip behind it.
        const size_t before = s_peer->requests().size();
        ASSERT_TRUE(R7::R7BizService::getInstance()->getR7DeviceInfoList());
        ASSERT_TRUE(waitFor([&] { return s_peer->requests().size() > before; }));
    }
    bool roomGot(const std::string& piece) const {
        for (const std::string& t : container.sentTexts()) {
            if (t.find(piece) != std::string::npos) return true;
        }
        return false;
    }

    MeetingContainer container;
    CMeetingManager manager;
    static BramblePeer* s_peer;
};

BramblePeer* Handover::s_peer = nullptr;

}  // namespace

// The first join after the window was made (the one initMeeting asks for)
// keeps the device's camera settings; a second one sends the stored ones
// again (defaults: zoom 100, 0, 0 and "1280,720") with the device's audio
// choice. A join closes the PC's cameras but channel 0, mutes the PC and
// opens the device's microphone for a speaking user.
TEST_F(Handover, JoinsSendTheDeviceItsSettings) {
    MeetingStator::getInstance()->setR7Control(kDevice);
    MeetingStator::getInstance()->setR7Meeting(kDevice);
    size_t mark = s_peer->requests().size();
    manager.initMeeting();
    ASSERT_TRUE(waitFor([&] { return requested(mark, 342); })) << "the first join was not answered";
    EXPECT_TRUE(requested(mark, 288));
    EXPECT_FALSE(requested(mark, 332));
    EXPECT_FALSE(requested(mark, 336));
    EXPECT_TRUE(requested(mark, 306));
    EXPECT_TRUE(requested(mark, 324, "08 01 10 00"));  // microphone open: the user speaks
    EXPECT_TRUE(requested(mark, 348));
    EXPECT_EQ(manager.r7DeviceId(), kDevice);
    EXPECT_TRUE(roomGot("<cmd id=\"6509\"><UserID val=\"7\" /><Video><ID val=\"1\" /><State val=\"0\" />"));
    EXPECT_FALSE(roomGot("<Video><ID val=\"0\" /><State val=\"0\" />"));
    EXPECT_EQ(container.audio.micMute, 1u);
    EXPECT_EQ(container.audio.playMute, 1u);

    // The device's audio list ends the device loading screen.
    ASSERT_NE(nullptr, manager.getMeetingUi());
    EXPECT_TRUE(waitFor([&] { return !manager.getMeetingUi()->loadingWidget()->isSpinning(); }))
        << "the device loading screen never ended";

    joinAnswered(mark);
    EXPECT_TRUE(requested(mark, 332, "0A 08 31 32 38 30 2C 37 32 30"));
    EXPECT_TRUE(requested(mark, 336, "08 64 10 00 18 00 20 00 28 00"));
    EXPECT_TRUE(requested(mark, 340));
}

// A user without microphone or camera channels gets the device's, sent to
// the room in one message.
TEST_F(Handover, DeviceChannelsGoToTheRoomInOneMessage) {
    RoomUserInfo local;
    container.users.GetUser(kLocal, local);
    local.Audio = AudioChannel();
    local.VideoChannels.Clear();
    container.users.ModifyUser(kLocal, local);
    MeetingStator::getInstance()->setR7Control(kDevice);
    MeetingStator::getInstance()->setR7Meeting(kDevice);
    size_t mark = s_peer->requests().size();
    manager.initMeeting();
    ASSERT_TRUE(waitFor([&] { return requested(mark, 342); }));
    int both = 0;
    for (const std::string& t : container.sentTexts()) {
        if (t.find("R7 Mic") != std::string::npos && t.find("R7 Camera") != std::string::npos) ++both;
    }
    EXPECT_EQ(both, 1);
}

// A bound telephone: volume 0 and the device's microphone stays closed.
TEST_F(Handover, BoundTelephoneSilencesTheDevice) {
    RoomUserInfo local;
    container.users.GetUser(kLocal, local);
    local.BindTerminal = 1;
    container.users.ModifyUser(kLocal, local);
    MeetingStator::getInstance()->setR7Control(kDevice);
    manager.initMeeting();
    MeetingStator::getInstance()->setR7Meeting(kDevice);
    size_t mark = 0;
    joinAnswered(mark);
    EXPECT_TRUE(requested(mark, 306, ""));  // volume 0: an empty body
    EXPECT_FALSE(requested(mark, 324, "08 01 10 00"));
}

// A failed join asks the device to leave the meeting and keeps the PC;
// lost control returns the meeting to the PC and unmutes it.
TEST_F(Handover, FailureAndLostControlReturnToThePc) {
    MeetingStator::getInstance()->setR7Control(kDevice);
    manager.initMeeting();
    MeetingStator::getInstance()->setR7Meeting(kDevice);
    ASSERT_TRUE(waitFor([&] { return manager.r7DeviceId() == kDevice; }));
    QSignalSpy left(R7::R7BizService::getInstance(), &R7::R7BizService::signal_r7exitMeeting);
    size_t mark = s_peer->requests().size();
    manager.onR7JoinMeeting(false, kDevice);
    EXPECT_TRUE(waitFor([&] { return requested(mark, 290); })) << "the device was not asked to leave";
    ASSERT_TRUE(waitFor([&] { return left.count() == 1; }));

    MeetingStator::getInstance()->setR7Control(kDevice);
    MeetingStator::getInstance()->setR7Meeting(kDevice);
    joinAnswered(mark);
    ASSERT_EQ(container.audio.micMute, 1u);
    manager.onR7LostContrl(kDevice);
    EXPECT_FALSE(MeetingStator::getInstance()->hasR7Control());
    EXPECT_FALSE(MeetingStator::getInstance()->isR7Meeting());
    EXPECT_EQ(container.audio.micMute, 0u);
    EXPECT_EQ(container.audio.playMute, 0u);
}

// A join answered after the meeting ended only forgets the device.
TEST_F(Handover, JoinOutsideAMeetingForgetsTheDevice) {
    MeetingStator::getInstance()->setR7Control(kDevice);
    manager.onR7JoinMeeting(true, kDevice);
    EXPECT_FALSE(MeetingStator::getInstance()->hasR7Control());
    EXPECT_EQ(manager.r7DeviceId(), 0u);
}

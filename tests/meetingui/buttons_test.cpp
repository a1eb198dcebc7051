// The camera and microphone buttons against cameras and microphones to
// count, the messages they send, and the camera check's capture record.
#include <QLabel>
#include <QSignalSpy>

#include "meeting/meetingcamera.h"
#include "meetinguifixture.h"
#include "widgets/vlpushbutton.h"
#include "widgets/vltoast.h"

namespace {

// Builds the exact text of the expected message for user 7. The comparison is by string, so
// element order and spacing count as well as the state.
std::string audioState(int state) {
    return "<cmd id=\"6509\"><UserID val=\"7\" /><Audio><ID val=\"0\" /><State val=\"" + std::to_string(state) +
           "\" /></Audio></cmd>";
}

}  // namespace

// With 0, 1 and 5 devices: what the buttons offer after initLocalDevice.
TEST_F(MeetingUiTest, DeviceButtonsFollowTheDevicesPresent) {
    // The last two rows separate the conditions. With a speaker but no microphone the audio button
    // is disabled, yet its arrow stays. With a bound terminal the arrow goes although five devices
    // are present.
    struct Case {
        int cameras, mics, speakers;
        bool bound;
        bool cameraEnabled, audioEnabled, audioArrow;
    } cases[] = {
        {0, 0, 0, false, false, false, false}, {1, 1, 1, false, true, true, true}, {5, 5, 5, false, true, true, true},
        {1, 0, 1, false, true, false, true},   {1, 5, 5, true, true, true, false},
    };
    for (const Case& c : cases) {
        // The trace number packs the three counts as digits: 1 camera, 5 microphones and 5
        // speakers read 155.
        SCOPED_TRACE(c.cameras * 100 + c.mics * 10 + c.speakers);
        // The container outlives a single case, so the users are cleared before the local one is
        // added again.
        container.users.Clear();
        container.addUser(kLocal, 2, 0, true);
        // This is a copy of the record; the change takes effect only through modify.
        RoomUserInfo local = container.user(kLocal);
        local.BindTerminal = c.bound ? 1 : 0;
        container.modify(local);
        container.setCameras(c.cameras);
        container.audio.mics = c.mics;
        container.audio.speakers = c.speakers;
        // The window is made after the devices and the user record are in place, and
        // initLocalDevice then reads them.
        makeWindow();
        window->initLocalDevice();
        EXPECT_EQ(form()->cameraBtn->qssState(), 0);
        EXPECT_EQ(form()->cameraBtn->isEnabled(), c.cameraEnabled);
        EXPECT_EQ(form()->audioBtn->isEnabled(), c.audioEnabled);
        EXPECT_FALSE(form()->cameraArrowBtn->isHidden());
        EXPECT_EQ(!form()->audioArrowBtn->isHidden(), c.audioArrow);
        // A bound terminal shifts the audio states by 3, so the closed microphone shows 3 instead
        // of 0.
        EXPECT_EQ(form()->audioBtn->qssState(), c.bound ? 3 : 0);
    }
}

// The camera opens only through the camera check; a failed check shows
// the "CameraUnavailable" toast and changes nothing.
TEST_F(MeetingUiTest, CameraButtonOpensThroughTheCheck) {
    // Failure comes in two forms, no camera at all and a camera whose start returns E_FAIL. Both
    // must end in the same way.
    struct Case {
        int cameras;
        HRESULT start;
        bool opens;
    } cases[] = {{0, S_OK, false}, {1, S_OK, true}, {5, S_OK, true}, {1, E_FAIL, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cameras);
        container.setCameras(c.cameras);
        for (auto& cam : container.cameras) cam->startResult = c.start;
        renewWindow();
        window->setHost(nullptr);  // the window's own check
        // The spy is attached after renewWindow because it has to watch the new window's button.
        QSignalSpy states(form()->cameraBtn, &VLPushButton::qssStateChanged);
        window->cameraBtnClicked();
        EXPECT_EQ(window->cameraState(), c.opens ? 2 : 0);
        // The button of a new window is at -1 until something sets it, so -1 after a failed check
        // shows that it was left alone.
        EXPECT_EQ(form()->cameraBtn->qssState(), c.opens ? 2 : -1);
        EXPECT_EQ(states.count(), c.opens ? 1 : 0);
        if (!container.cameras.empty()) {
            // One start and one stop are expected even when the start fails: the check releases
            // the camera in either case and does not keep it running.
            EXPECT_EQ(container.cameras[0]->starts, 1);
            EXPECT_EQ(container.cameras[0]->stops, 1);
        }
        // A toast may be shown at once or queued, so both counts are added.
        const int toasts =
            VLToast::getInstance()->visibleCount(window.get()) + VLToast::getInstance()->waitingCount(window.get());
        EXPECT_EQ(toasts, c.opens ? 0 : 1);
        if (!c.opens) {
            EXPECT_EQ(toastTexts(), QStringList{QStringLiteral("打开视频失败，请在设置中选择其它摄像头")});
        }
    }
}

// Off after on, and off from the in-between state 1, which never reaches
// the room.
TEST_F(MeetingUiTest, CameraClicksSwitchOnAndOffThroughTheController) {
    // The first click checks camera 0 and sends 2, and the second sends 0. From state 1 the third
    // click also sends 0, which gives 2, 0, 0. Only the opening click runs a check.
    window->cameraBtnClicked();
    EXPECT_EQ(host.checkedCameras, std::vector<int>({0}));
    window->cameraBtnClicked();
    window->setCameraState(1);
    window->cameraBtnClicked();
    EXPECT_EQ(host.videoStates, std::vector<int>({2, 0, 0}));
    EXPECT_EQ(window->cameraState(), 0);
    EXPECT_EQ(form()->cameraBtn->qssState(), 0);
    host.cameraOpens = false;
    window->cameraBtnClicked();
    // The size is still 3 because a failed check stops the click before any state is sent.
    EXPECT_EQ(host.videoStates.size(), 3u);
}

// The host is set to refuse the camera, so reaching state 2 proves that the check was skipped and
// not merely passed.
TEST_F(MeetingUiTest, CameraInADeviceMeetingSwitchesOnWithoutALocalCheck) {
    enterDeviceMeeting();
    ASSERT_TRUE(MeetingStator::getInstance()->isR7Meeting());
    host.cameraOpens = false;
    window->cameraBtnClicked();
    EXPECT_TRUE(host.checkedCameras.empty());
    EXPECT_EQ(window->cameraState(), 2);
}

// The microphone asks the room: 2 for a host or presenter, 1 for others,
// 0 when open or asked; the button waits for the room's echo.
TEST_F(MeetingUiTest, MicrophoneWritesTheAudioStateByRole) {
    // In the shown state, 0, 3 and -1 count as closed and lead to a request, whose value depends
    // on the role. States 1, 2, 4 and 5 count as asked or open and send 0 whatever the role. The
    // second row gets 2 through its data state although its right is the same as in the third.
    struct Case {
        BYTE right, dataState;
        int shown;  // the button's state before the click
        int sent;
    } cases[] = {
        {3, 0, 0, 2}, {2, 2, 0, 2}, {2, 0, 0, 1}, {2, 0, 1, 0},  {3, 0, 2, 0},
        {2, 0, 3, 1}, {2, 0, 4, 0}, {3, 0, 5, 0}, {2, 0, -1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        container.users.Clear();
        container.addUser(kLocal, c.right, c.dataState, true);
        makeWindow();
        form()->audioBtn->setQssState(c.shown, false);
        window->audioBtnClicked();
        EXPECT_EQ(container.lastSent(), audioState(c.sent));
        // The click alone must not change the button; AudioEchoSetsTheButtonAndToastsMuteChanges
        // covers the part that does.
        EXPECT_EQ(form()->audioBtn->qssState(), c.shown);
    }
}

// The echo sets the button from the local record and toasts the change
// between on and off (modulo the bound-terminal shift), and a request to
// speak that the room now holds.
TEST_F(MeetingUiTest, AudioEchoSetsTheButtonAndToastsMuteChanges) {
    static const char kAsked[] = "已请求发言，主持人允许后麦克风将打开";
    // With a bound terminal, 3 is added to the echoed state: echo 0 gives 3 and echo 1 gives 4.
    // Going from 5 to 3 is therefore on to off and toasts like 2 to 0. Going from 1 to 0 drops a
    // request that was never granted, and 1 to 1 repeats one already shown, so neither toasts.
    struct Case {
        int shown;
        BYTE echoed;
        bool bound;
        int after;
        const char* toast;
    } cases[] = {
        {0, 2, false, 2, "取消静音"}, {2, 0, false, 0, "静音"}, {1, 2, false, 2, "取消静音"}, {1, 0, false, 0, nullptr},
        {5, 0, true, 3, "静音"},      {3, 1, true, 4, kAsked},  {0, 1, false, 1, kAsked},     {1, 1, false, 1, nullptr},
    };
    container.addUser(kLocal, 2, 0, true);
    container.addUser(8, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown * 10 + c.echoed);
        renewWindow();
        RoomUserInfo local = container.user(kLocal);
        local.Audio.State = c.echoed;
        local.BindTerminal = c.bound ? 1 : 0;
        container.modify(local);
        form()->audioBtn->setQssState(c.shown, false);
        // Created after setQssState, so that only changes caused by the echo are counted.
        QSignalSpy states(form()->audioBtn, &VLPushButton::qssStateChanged);
        // User 8 reports the same state as the local user is about to, so a handler that ignored
        // the id would already move the button here.
        window->OnUserAudioState(8, c.echoed);  // another participant: nothing
        EXPECT_EQ(form()->audioBtn->qssState(), c.shown);
        window->OnUserAudioState(kLocal, c.echoed);
        EXPECT_EQ(form()->audioBtn->qssState(), c.after);
        // The signal is expected exactly once in each case, even in the last one, where the state
        // stays at 1.
        ASSERT_EQ(states.count(), 1);
        if (c.toast) {
            EXPECT_EQ(toastTexts(), QStringList{QString::fromUtf8(c.toast)});
        } else {
            EXPECT_TRUE(toastTexts().isEmpty());
        }
    }
}

// The same echo is sent twice. Without a video channel in the local record the button stays at its
// initial -1; once a channel with MediaID 0 has been added, it follows to 2.
TEST_F(MeetingUiTest, CameraEchoIgnoredWithoutLocalVideoChannels) {
    container.addUser(kLocal, 2, 0, true);
    window->OnUserVideoState(kLocal, 2, 0);
    EXPECT_EQ(form()->cameraBtn->qssState(), -1);
    RoomUserInfo local = container.user(kLocal);
    VideoChannel channel;
    channel.MediaID = 0;
    local.VideoChannels.AddChannel(channel);
    container.modify(local);
    window->OnUserVideoState(kLocal, 2, 0);
    EXPECT_EQ(form()->cameraBtn->qssState(), 2);
}

// The capture record the camera check opens with.
TEST(MeetingCameraTest, CaptureRecordIsLimitedByTheClientConfiguration) {
    // When the frame rate is capped, the key frame interval shrinks in proportion: 90 * 15 / 30 =
    // 45. The bit rate cap is given in thousands, so 512 limits 900000 to 512000. The huge cap of
    // 4294967 becomes 4294967000, which still just fits in 32 unsigned bits, so 4000000000 passes
    // unchanged.
    struct Case {
        const char* name;
        uint32_t frameRate, interval, bitrate, mode;
        uint32_t maxFrameRate, maxKbit;
        uint32_t wantRate, wantInterval, wantBitrate, wantMode;
    } cases[] = {
        {"frame rate capped, interval scaled", 30, 90, 500000, 2, 15, 1000, 15, 45, 500000, 2},
        {"bit rate capped", 15, 30, 900000, 1, 30, 512, 15, 30, 512000, 1},
        {"mode 1 stays", 15, 30, 100, 1, 30, 1000, 15, 30, 100, 1},
        {"other modes become 2", 15, 30, 100, 3, 30, 1000, 15, 30, 100, 2},
        {"mode 0 becomes 2", 15, 30, 100, 0, 30, 1000, 15, 30, 100, 2},
        {"zero limits limit to zero", 60, 120, 4000000, 1, 0, 0, 0, 0, 0, 1},
        {"huge cap does not wrap", 15, 30, 4000000000u, 1, 30, 4294967u, 15, 30, 4000000000u, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VideoParam v;
        v.VideoCapture = 1;
        v.VideoWidth = 640;
        v.VideoHeight = 480;
        v.FrameRate = c.frameRate;
        v.KeyFrameInterval = c.interval;
        v.Bitrate = c.bitrate;
        v.EncoderMode = c.mode;
        v.VideoEncoder = 3;
        v.VBRQuality = 70;
        v.VideoInput = 2;
        v.VideoStandand = 1;
        v.Denoise = 1;
        v.VSlip = 1;
        OldClientConfig client;
        client.MaxFrameRate = c.maxFrameRate;
        client.MaxVideoBitrate = c.maxKbit;
        // captureParam works from the two records alone, so the test needs no camera or window.
        const Video_CapEnc_Param p = MeetingCamera::captureParam(v, client);
        EXPECT_EQ(p.CaptureIndex, 1u);
        EXPECT_EQ(p.Width, 640u);
        EXPECT_EQ(p.Height, 480u);
        // The capped rate goes to both capture and encoding, so the two must not differ.
        EXPECT_EQ(p.CaptureFrameRate, c.wantRate);
        EXPECT_EQ(p.EncodeFrameRate, c.wantRate);
        EXPECT_EQ(p.VideoInput, 2u);
        EXPECT_EQ(p.VideoStandard, 1u);
        EXPECT_EQ(p.Denoise, 1u);
        // The flip flag comes from the field named VSlip in the video settings.
        EXPECT_EQ(p.VFlip, 1u);
        EXPECT_EQ(p.Encoder, 3u);
        EXPECT_EQ(p.EncoderMode, c.wantMode);
        EXPECT_EQ(p.Quality, 70u);
        // Word80 is 80 in every case, whatever the settings hold.
        EXPECT_EQ(p.Word80, 80u);
        EXPECT_EQ(p.Bitrate, c.wantBitrate);
        EXPECT_EQ(p.KeyFrameInterval, c.wantInterval);
        EXPECT_EQ(p.Reserved[0], 0u);
        EXPECT_EQ(p.Reserved[1], 0u);
    }
}

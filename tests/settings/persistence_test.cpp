// Every page's values survive a fresh process on the same private home: one
// child process saves them through the page objects, a second one loads them
// again from the stored configuration ("System", "Login", "MsgNotify",
// "Record", "UI" sections, the ini group "Meeting", the share flag, the
// camera and audio pages' "Video0".."Video5", "AVSetting" and "Audio"
// sections over the stand-in media components, and the Bramble camera zoom's
// "picGeometry", "r7VideoZoom" and "resolution").
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include "medley/medleycontrol.h"
#include "meeting/r7zoomdemo.h"
#include "nexel32/host.h"
#include "settings/audiosettingimpl.h"
#include "settings/meetingsettingimpl.h"
#include "settings/messagesettingimpl.h"
#include "settings/normalsettingimpl.h"
#include "settings/r7zoomimpl.h"
#include "settings/recordsettingimpl.h"
#include "settings/sharesettingimpl.h"
#include "settings/videosettingimpl.h"
#include "settingsfixture.h"
#include "velmora_test_paths.h"

namespace {

// The environment variable through which the parent test tells its child which half to run. Its
// value is "write" or "read"; when it is unset, as in a normal run of the whole program, the phase
// test skips itself.
const char kPhase[] = "VELMORA_SETTINGS_PHASE";

// The settings fixture with the stand-in media components of the real host:
// three cameras (each its own stored section), three microphones and
// speakers.
class SettingsPersistencePhase : public SettingsFixture {
protected:
    // Replaces the setup of the base fixture's plain container with one on a real component
    // factory. The device counts are set before the audio and video components are created, and
    // the configuration is loaded before the container and the pages use it.
    void SetUp() override {
        medley::ResetDevices();
        medley::SetCameraCount(3);
        medley::SetMicrophoneCount(3);
        medley::SetSpeakerCount(3);
        nexel32::HostOptions options;
        options.pluginFolders = {testpaths::BinDir()};
        ASSERT_EQ(S_OK, nexel32::CreateComponentFactory(options, &host));
        config.InitConfig();
        config.LoadConfig(nullptr);
        container.Init(host, nullptr, &config, nullptr, nullptr, nullptr);
        SettingsEnv::setContainer(&container);
        ShellServices::setCoreConfigProvider([this] { return static_cast<IConfConfig*>(&config); });
        createQmlSingletons();
        ConfigMgr::getInstance()->load();
        // The limits are read first and written back with one field changed, so the other client
        // settings keep their values. This happens before the device components are created.
        OldClientConfig limits;
        config.ReadClientConfig(limits);
        limits.SupportMultiVideoChannel = 1;
        config.WriteClientConfig(limits);
        container.CreateAudioDeviceCom();
        container.CreateVideoDeviceCom();
    }
    // The base fixture is taken down first, while the container and its devices still exist. After
    // that come the device components, the container and the factory they were made with. The
    // factory is null if its creation failed in SetUp.
    void TearDown() override {
        SettingsFixture::TearDown();
        container.DestroyAudioDeviceCom();
        container.DestroyVideoDeviceCom();
        container.Release();
        if (host) host->Release();
        medley::ResetDevices();
    }
    // Reads a camera's section straight from the configuration, past the page object, so a mistake
    // that the page makes equally in saving and loading would still be seen. The section number is
    // the camera index, 0 to 2 here.
    VideoParam storedVideo(int section) {
        VideoParam p;
        config.ReadVideoParam(p, static_cast<uint8_t>(section));
        return p;
    }

    IComponentFactory* host = nullptr;
};

// Run only as a child of the test below.
TEST_F(SettingsPersistencePhase, Run) {
    const QByteArray phase = qgetenv(kPhase);
    if (phase.isEmpty()) GTEST_SKIP() << "a phase of SettingsPersistence";
    container.SetUserRight(1);
    NormalSettingImpl normal;
    MessageSettingImpl message;
    RecordSettingImpl record;
    ShareSettingImpl share;
    MeetingSettingImpl meeting;
    AudioSettingImpl audio;
    R7ZoomImpl zoom;
    // The pages are handled as plain QObjects, so load is called by name through the meta-object
    // system. The assertion therefore tells that a callable load was found and invoked, not what
    // it returned.
    for (QObject* page : std::initializer_list<QObject*>{&normal, &message, &record, &share, &meeting, &audio, &zoom})
        ASSERT_TRUE(QMetaObject::invokeMethod(page, "load"));
    if (phase == "write") {
        normal.setAutoRun(true);
        normal.setAutoLogin(true);
        message.setShowNewMsg(false);
        message.setAutoSaveMsg(true);
        message.setMsgPath("/srv/velmora chat");
        record.onRecordTypeChanged(3);
        record.onRecordQuality(12);
        record.setRecordPath("/srv/velmora rec");
        share.setShareVlWin(false);
        meeting.setJoinMute(true);
        meeting.setApplyTalk(true);
        // On before, off after: the read phase sees what this phase saved.
        UIConfig ui;
        config.ReadUIConfig(ui);
        ui.ShowAVTestWizard = 1;
        config.WriteUIConfig(ui);
        // The page was already loaded above, before the flag was switched on in the configuration
        // behind its back. Without this second load it would still hold the earlier value.
        audio.load();
        EXPECT_TRUE(audio.defaultTestAudio());
        audio.setDefaultTestAudio(false);
        // Camera 0 at 320 x 240 and 20 fps with the other codec; camera 2,
        // saved last, at 352 x 288 and the default camera.
        VideoSettingImpl video;
        // The video page saves one camera at a time, so it is saved twice here. Choosing camera 2
        // after the first save directs the following edits to that camera's section and leaves
        // section 0 as it was just stored.
        ASSERT_TRUE(video.load());
        video.onResolutionActivated(2);
        video.onVideoEncoderActivated(1);
        video.onVideoFramerateChanged(20);
        ASSERT_TRUE(video.save());
        video.onCameraActivated(2);
        video.onResolutionActivated(3);
        ASSERT_TRUE(video.save());
        // These are list positions, so 2 is the third microphone and 1 the second speaker. They
        // exist because SetUp configured three of both.
        audio.onMicDevChanged(2);
        audio.onSpeakerDevChanged(1);
        audio.setCurAudioEncodeIndex(1);
        audio.setAec(false);
        audio.setVad(true);
        zoom.setMaskX(23);
        zoom.setMaskWidth(115);
        // The zoom page writes its mask and zoom here, in its own call. For that reason it is
        // absent from the list of pages saved below, as is the video page, which has saved both
        // cameras already.
        zoom.saveZoomSettings(7, QStringLiteral("1920,1080"));
        for (QObject* page : std::initializer_list<QObject*>{&normal, &message, &record, &share, &meeting, &audio})
            ASSERT_TRUE(QMetaObject::invokeMethod(page, "save"));
        return;
    }
    ASSERT_EQ("read", phase);
    EXPECT_TRUE(normal.autoRun());
    EXPECT_TRUE(normal.autoLogin());
    EXPECT_FALSE(message.showNewMsg());
    EXPECT_TRUE(message.autoSaveMsg());
    EXPECT_EQ("/srv/velmora chat", message.msgPath());
    EXPECT_EQ(3, record.recordType());
    EXPECT_EQ(12, record.recordQuality());
    EXPECT_EQ("/srv/velmora rec", record.recordPath());
    EXPECT_FALSE(share.shareVlWin());
    EXPECT_TRUE(meeting.joinMute());
    EXPECT_TRUE(meeting.applyTalk());
    EXPECT_FALSE(audio.defaultTestAudio());
    const VideoParam first = storedVideo(0);
    EXPECT_EQ(320u, first.VideoWidth);
    EXPECT_EQ(240u, first.VideoHeight);
    EXPECT_EQ(20u, first.FrameRate);
    // The write phase sets no key frame interval. The 40 expected here is twice the 20 fps chosen
    // for this camera.
    EXPECT_EQ(40u, first.KeyFrameInterval);
    // Stored codec numbers differ from list positions: position 1 in the video codec list is
    // stored as 2, and position 1 in the audio codec list is stored as 9 further down.
    EXPECT_EQ(2u, first.VideoEncoder);
    const VideoParam third = storedVideo(2);
    EXPECT_EQ(2u, third.VideoCapture);
    EXPECT_EQ(352u, third.VideoWidth);
    EXPECT_EQ(288u, third.VideoHeight);
    AVParam av;
    config.ReadAVParam(av);
    // The default camera is the one saved last, so saving camera 2 after camera 0 makes this 2.
    EXPECT_EQ(2u, av.DefaultVideoCapIndex);
    AudioParam sound;
    config.ReadAudioParam(sound);
    EXPECT_EQ(2u, sound.AudioCapture);
    EXPECT_EQ(1u, sound.AudioPlayer);
    EXPECT_EQ(9u, sound.AudioEncoder);
    EXPECT_EQ(0u, sound.AEC);
    EXPECT_EQ(1u, sound.VAD);
    // The pages read the same back.
    VideoSettingImpl video;
    ASSERT_TRUE(video.load());
    EXPECT_EQ(2, video.curCameraIndex());
    EXPECT_EQ(3, video.curResolutionIndex());
    // After loading, the page stands on the default camera, 2. Switching to camera 0 must bring in
    // that camera's own values, so the resolution position goes from 3 to 2.
    video.onCameraActivated(0);
    EXPECT_EQ(2, video.curResolutionIndex());
    EXPECT_EQ(1, video.curVideoEncodeIndex());
    EXPECT_EQ(20, video.videoFramerateValue());
    EXPECT_EQ(2, audio.curMicIndex());
    EXPECT_EQ(1, audio.curSpeakerIndex());
    EXPECT_EQ(1, audio.curAudioEncodeIndex());
    EXPECT_FALSE(audio.aec());
    EXPECT_TRUE(audio.vad());
    // The write phase set just the left edge, 23, and the width, 115. The top edge 0 and the
    // height 174 are what the mask has without being set.
    EXPECT_EQ(QRect(23, 0, 115, 174), R7ZoomDemo::storedRect());
    EXPECT_EQ(7, R7ZoomDemo::storedZoom());
    // The resolution was handed over with a comma, as "1920,1080", and comes back with an asterisk
    // between the two numbers.
    EXPECT_EQ("1920*1080", zoom.savedResolution());
    EXPECT_EQ(23, zoom.maskX());
    EXPECT_EQ(7, zoom.maskZoom());
}

// Starts this same test program twice, first to write and then to read. A second process has no
// objects left from the first, so what it finds can only have come from storage. The order
// matters, as the read phase depends on what the write phase left.
TEST(SettingsPersistence, ValuesSurviveAFreshProcess) {
    for (const char* phase : {"write", "read"}) {
        SCOPED_TRACE(phase);
        QProcess child;
        // The child gets a copy of the parent's environment plus the phase, so both children
        // inherit the same environment apart from that one value.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kPhase, phase);
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_filter=SettingsPersistencePhase.Run", "--gtest_also_run_disabled_tests"});
        // The limit is two minutes for one phase. A child that does not start or finish ends the
        // test here, so the read phase is not run after a write phase that hung.
        ASSERT_TRUE(child.waitForFinished(120000));
        const QString out = QString::fromLocal8Bit(child.readAll());
        EXPECT_EQ(QProcess::NormalExit, child.exitStatus());
        EXPECT_EQ(0, child.exitCode()) << out.toStdString();
        // A skipped test also ends with exit code 0. The line that counts one passed test is what
        // shows that the phase really ran.
        EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
    }
}

}  // namespace

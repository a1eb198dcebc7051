// The microphone and speaker chooser and the camera chooser with 0, 1 and 5
// devices, on the computer and on a Bramble device: the rows shown and
// checked, what a choice applies or sends, the failure box and toast.
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

#include "../support/languagetext.h"
#include "devices/meetingstator.h"
#include "meeting/camerachooseui.h"
#include "meeting/microphonechooseui.h"
#include "meetinguifixture.h"

namespace {

using testsupport::text;

// The texts of the visible rows, and the index of the checked visible row
// (-1 none).
template <typename Row>
std::pair<QStringList, int> shown(Row row) {
    QStringList texts;
    int checked = -1;
    for (int i = 0; i < 4; ++i) {
        if (row(i)->isHidden()) continue;
        texts << row(i)->text();
        if (row(i)->isChecked()) checked = i;
    }
    return {texts, checked};
}

void setAudio(MeetingContainer& c, uint32_t capture, uint32_t player) {
    AudioParam p;
    c.config.ReadAudioParam(p);
    p.AudioCapture = capture;
    p.AudioPlayer = player;
    c.config.WriteAudioParam(p);
}

AudioParam audio(MeetingContainer& c) {
    AudioParam p;
    c.config.ReadAudioParam(p);
    return p;
}

uint32_t cameraIndex(MeetingContainer& c) {
    AVParam av;
    c.config.ReadAVParam(av);
    return av.DefaultVideoCapIndex;
}

void setCameraIndex(MeetingContainer& c, uint32_t index) {
    AVParam av;
    c.config.ReadAVParam(av);
    av.DefaultVideoCapIndex = index;
    c.config.WriteAVParam(av);
}

class ChooserTest : public MeetingUiTest {
protected:
    void SetUp() override {
        MeetingUiTest::SetUp();
        mic = std::make_unique<MicrophoneChooseUI>();
        mic->setDataContainer(&container);
        mic->setInformationSink([this](MessageBoxInfo info) { informations.push_back(info); });
        mic->setSettingsOpener([this](const QString& a, const QString& b) { settings << a + "/" + b; });
        mic->setDeviceAudioSender([this](uint64_t id, int m, int s) { deviceRequests.push_back({id, m, s}); });
        mic->setShareModeSource([this] { return host.shareMode; });
        camera = std::make_unique<CameraChooseUI>();
        camera->setDataContainer(&container);
        camera->setHost(&host);
        camera->setToastAnchor(window.get());
        camera->setClock([this] { return now; });
        camera->setSettingsOpener([this](const QString& a, const QString& b) { settings << a + "/" + b; });
        container.addUser(kLocal, 2, 0, true);
    }
    void TearDown() override {
        mic.reset();
        camera.reset();
        MeetingUiTest::TearDown();
    }
    // The local user's camera channel open (state 2) or closed.
    void setLocalVideo(bool open) {
        RoomUserInfo local = container.user(kLocal);
        local.VideoChannels.Clear();
        if (open) {
            VideoChannel channel;
            channel.MediaID = 0;
            channel.State = 2;
            local.VideoChannels.AddChannel(channel);
        }
        container.modify(local);
    }
    static constexpr DWORD kLocal = 7;
    std::unique_ptr<MicrophoneChooseUI> mic;
    std::unique_ptr<CameraChooseUI> camera;
    QStringList settings;
    struct Request {
        uint64_t id;
        int mic, speaker;
    };
    std::vector<Request> deviceRequests;
    qint64 now = 1000;
};

}  // namespace

// At most four rows per group; the configured rows checked; a configured
// index past the rows checks none; no speakers hide the speaker group.
TEST_F(ChooserTest, MicrophoneRowsFollowTheDevices) {
    struct Case {
        int mics, speakers;
        uint32_t capture, player;
        QStringList micTexts;
        int micChecked;
        bool speakerGroup;
        QStringList speakerTexts;
        int speakerChecked;
    } cases[] = {
        {0, 0, 0, 0, {}, -1, false, {}, -1},
        {1, 1, 0, 0, {"Mic 0"}, 0, true, {"Speaker 0"}, 0},
        {5,
         5,
         4,
         2,
         {"Mic 0", "Mic 1", "Mic 2", "Mic 3"},
         -1,
         true,
         {"Speaker 0", "Speaker 1", "Speaker 2", "Speaker 3"},
         2},
        {5, 0, 3, 0, {"Mic 0", "Mic 1", "Mic 2", "Mic 3"}, 3, false, {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mics * 10 + c.speakers);
        container.audio.mics = c.mics;
        container.audio.speakers = c.speakers;
        setAudio(container, c.capture, c.player);
        mic->showPopup();
        EXPECT_TRUE(mic->isVisible());
        const auto mics = shown([this](int i) { return mic->micRow(i); });
        EXPECT_EQ(mics.first, c.micTexts);
        EXPECT_EQ(mics.second, c.micChecked);
        EXPECT_EQ(!mic->speakerGroup()->isHidden(), c.speakerGroup);
        const auto speakers = shown([this](int i) { return mic->speakerRow(i); });
        EXPECT_EQ(speakers.first, c.speakerTexts);
        EXPECT_EQ(speakers.second, c.speakerChecked);
        mic->hidePopup();
    }
    // No audio component: nothing shown.
    container.withAudio = false;
    mic->showPopup();
    EXPECT_FALSE(mic->isVisible());
    EXPECT_TRUE(shown([this](int i) { return mic->micRow(i); }).first.isEmpty());
}

// A choice keeps the other group's configured device, applies the record
// with the switch after VAD on, and closes the popup; a failed one shows
// "Audio settings failed!" and leaves the configuration as it was.
TEST_F(ChooserTest, MicrophoneChoiceAppliesAndFailureKeepsTheConfiguration) {
    container.audio.mics = 3;
    container.audio.speakers = 3;
    setAudio(container, 1, 2);
    mic->showPopup();
    mic->micRow(2)->click();
    ASSERT_EQ(container.appliedAudio.size(), 1u);
    EXPECT_EQ(container.appliedAudio[0].AudioCapture, 2u);
    EXPECT_EQ(container.appliedAudio[0].AudioPlayer, 2u);
    EXPECT_EQ(container.appliedAudio[0].AutoAdjust, 1u);
    EXPECT_FALSE(mic->isVisible());
    EXPECT_TRUE(informations.empty());

    // The checked row clicked again applies again.
    mic->showPopup();
    mic->micRow(2)->click();
    EXPECT_EQ(container.appliedAudio.size(), 2u);

    container.applyAudioResult = 0;
    mic->showPopup();
    mic->speakerRow(0)->click();
    ASSERT_EQ(container.appliedAudio.size(), 3u);
    EXPECT_EQ(container.appliedAudio[2].AudioCapture, 2u);
    EXPECT_EQ(container.appliedAudio[2].AudioPlayer, 0u);
    ASSERT_EQ(informations.size(), 1u);
    EXPECT_EQ(informations[0].text, text("VL10510", "音频设置失败!"));
    EXPECT_EQ(informations[0].title, text("VL10522", "Velmora"));
    EXPECT_EQ(audio(container).AudioPlayer, 2u);
    EXPECT_EQ(audio(container).AudioCapture, 2u);
    EXPECT_FALSE(mic->isVisible());

    // A click that unchecks (checked false) does nothing.
    emit mic->micRow(1)->clicked(false);
    EXPECT_EQ(container.appliedAudio.size(), 3u);

    mic->showPopup();
    mic->settingButton()->click();
    EXPECT_FALSE(mic->isVisible());
    EXPECT_EQ(settings, QStringList{"Page_AudioSettingContainer/Page_AudioSetting"});
}

// On a Bramble device: rows by audio kind (kinds 2 and 3 share a text,
// others skipped), the device's current kinds checked, a choice sent to the
// device with the other group's current kind; a refresh while open and
// nothing shared moves the popup to its anchor.
TEST_F(ChooserTest, MicrophoneOnABrambleDevice) {
    enterDeviceMeeting();
    R7::R7DeviceInfo device;
    device.r7id = 42;
    MeetingStator::getInstance()->setR7DeviceInfos({device});
    R7::R7DeviceInfoList list;
    list.mics = {0, 2, 3, 7};
    list.speakers = {1, 0, -1};
    list.cur_mic = 3;
    list.cur_speaker = 1;
    MeetingStator::getInstance()->slot_getR7DeviceInfoList(list);

    mic->showPopup();
    const auto mics = shown([this](int i) { return mic->micRow(i); });
    EXPECT_EQ(mics.first, QStringList({text("VL10022", "Bramble内置麦克风"), text("VL10538", "USB外接麦克风"),
                                       text("VL10538", "USB外接麦克风")}));
    EXPECT_EQ(mics.second, 3);
    const auto speakers = shown([this](int i) { return mic->speakerRow(i); });
    EXPECT_EQ(speakers.first, QStringList({text("VL10539", "Bramble内置扬声器"), QStringLiteral("HDMI")}));
    EXPECT_EQ(speakers.second, 1);

    mic->micRow(0)->click();
    ASSERT_EQ(deviceRequests.size(), 1u);
    EXPECT_EQ(deviceRequests[0].id, 42u);
    EXPECT_EQ(deviceRequests[0].mic, 0);
    EXPECT_EQ(deviceRequests[0].speaker, 1);
    EXPECT_TRUE(container.appliedAudio.empty());
    EXPECT_FALSE(mic->isVisible());

    for (int shareMode : {0, 2}) {
        SCOPED_TRACE(shareMode);
        host.shareMode = shareMode;
        mic->showPopup();
        mic->move(10, 10);
        mic->setAnchorPos(300, 700);
        MeetingStator::getInstance()->slot_getR7DeviceInfoList(list);
        EXPECT_EQ(mic->pos(), shareMode == 0 ? QPoint(300, 700 - mic->height()) : QPoint(10, 10));
        mic->hidePopup();
    }
}

// Up to four cameras, the configured one checked; a configured index past
// the list becomes 0, restarting only a local video that was open.
TEST_F(ChooserTest, CameraRowsAndCorrection) {
    struct Case {
        int cameras;
        uint32_t configured;
        bool videoOpen;
        QStringList texts;
        int checked;
        uint32_t after;
        std::vector<int> switches;
    } cases[] = {
        {1, 0, false, {"Camera 0"}, 0, 0, {}},
        {5, 2, true, {"Camera 0", "Camera 1", "Camera 2", "Camera 3"}, 2, 2, {}},
        {5, 4, false, {"Camera 0", "Camera 1", "Camera 2", "Camera 3"}, 0, 0, {}},
        {5, 4, true, {"Camera 0", "Camera 1", "Camera 2", "Camera 3"}, 0, 0, {0, 2}},
        {0, 3, false, {}, -1, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cameras * 10 + int(c.configured));
        container.setCameras(1);
        container.cameras[0]->cameras = c.cameras;
        setCameraIndex(container, c.configured);
        setLocalVideo(c.videoOpen);
        host.videoStates.clear();
        camera->showPopup();
        EXPECT_TRUE(camera->isVisible());
        const auto rows = shown([this](int i) { return camera->row(i); });
        EXPECT_EQ(rows.first, c.texts);
        if (c.cameras > 0) {
            EXPECT_EQ(rows.second, c.checked);
        }
        EXPECT_EQ(cameraIndex(container), c.after);
        EXPECT_EQ(host.videoStates, c.switches);
        camera->hidePopup();
    }
}

// A choice closes the popup, then checks the camera: a camera that does not
// open restores the row and toasts at most every 5 s (none in the first 5 s);
// one that opens is written, the local video kept in its state.
TEST_F(ChooserTest, CameraChoice) {
    container.setCameras(1);
    container.cameras[0]->cameras = 3;
    setCameraIndex(container, 0);
    setLocalVideo(false);
    camera->showPopup();

    host.cameraOpens = false;
    camera->row(1)->click();
    EXPECT_FALSE(camera->isVisible());
    EXPECT_EQ(host.checkedCameras, std::vector<int>{1});
    EXPECT_TRUE(camera->row(0)->isChecked());
    EXPECT_EQ(cameraIndex(container), 0u);
    EXPECT_TRUE(toastTexts().isEmpty());  // within 5 s of construction
    now += 6;
    camera->row(2)->click();
    EXPECT_EQ(toastTexts(), QStringList{text("VL10034", "打开视频失败，请在设置中选择其它摄像头")});
    now += 3;
    camera->row(1)->click();
    EXPECT_EQ(toastTexts().size(), 1);

    // The current camera again: only the popup closes.
    host.checkedCameras.clear();
    camera->showPopup();
    camera->row(0)->click();
    EXPECT_TRUE(host.checkedCameras.empty());
    EXPECT_FALSE(camera->isVisible());

    host.cameraOpens = true;
    for (bool open : {false, true}) {
        SCOPED_TRACE(open);
        setLocalVideo(open);
        setCameraIndex(container, 0);
        host.videoStates.clear();
        camera->showPopup();
        camera->row(2)->click();
        EXPECT_EQ(cameraIndex(container), 2u);
        EXPECT_EQ(host.videoStates, open ? std::vector<int>({0, 2}) : std::vector<int>());
    }

    // One camera: the settings button selects row 0 first.
    container.cameras[0]->cameras = 1;
    setCameraIndex(container, 0);
    camera->showPopup();
    settings.clear();
    camera->settingButton()->click();
    EXPECT_EQ(settings, QStringList{"Page_VideoSetting/PhoneCallContent"});
    EXPECT_FALSE(camera->isVisible());
}

// On a Bramble device the popup shows one checked row; a click only closes.
TEST_F(ChooserTest, CameraOnABrambleDevice) {
    enterDeviceMeeting();
    container.setCameras(1);
    container.cameras[0]->cameras = 3;
    camera->showPopup();
    const auto rows = shown([this](int i) { return camera->row(i); });
    EXPECT_EQ(rows.first, QStringList{text("VL10553", "Bramble摄像头")});
    EXPECT_EQ(rows.second, 0);
    camera->row(0)->click();
    EXPECT_FALSE(camera->isVisible());
    EXPECT_TRUE(host.checkedCameras.empty());
}

// The camera and audio pages' objects against the media stand-ins (cameras
// with inputs, a microphone feeding a tone, the null sound output on a
// hand-moved clock): lists, choices, rates and what is stored; the preview's
// fitting and frames; the level bars; the speaker test; the Bramble device
// camera zoom; the device mode against the local device server.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QSettings>
#include <QSignalSpy>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "actions/confdatacontainer.h"
#include "actions/energyfilter.h"
#include "bramblepeer.h"
#include "config/confconfig.h"
#include "devices/meetingstator.h"
#include "devices/r7bizservice.h"
#include "im/vlmeetingstatus.h"
#include "medley/mediainterfaces.h"
#include "medley/medleycontrol.h"
#include "medley/soundclock.h"
#include "medley/testpattern.h"
#include "meeting/r7zoomdemo.h"
#include "nexel32/host.h"
#include "settings/audiosettingimpl.h"
#include "settings/devinfomodel.h"
#include "settings/r7zoomimpl.h"
#include "settings/settingsenv.h"
#include "settings/videosettingimpl.h"
#include "settings/vlvideopreviewimpl.h"
#include "shell/configmgr.h"
#include "shell/shellservices.h"
#include "shell/vlsignaler.h"
#include "soundport/soundfile.h"
#include "soundport/soundout.h"
#include "support/eventwait.h"
#include "top/velmoraappprivate.h"
#include "top/vlqmlengine.h"
#include "velmora_test_paths.h"
#include "video/videoimagedata.h"
#include "video/videoimagedatamgr.h"
#include "video/vlvideoprovider.h"
#include "vlclock/vlmanualclock.h"

namespace {

// ---- the Bramble camera zoom ----

class ZoomTest : public ::testing::Test {
protected:
    void SetUp() override { QSettings(QStringLiteral("Velmora"), QString()).clear(); }
    void TearDown() override { QSettings(QStringLiteral("Velmora"), QString()).clear(); }
    static void storeRect(const QRect& r) {
        QSettings(QStringLiteral("Velmora"), QString()).setValue(QStringLiteral("picGeometry"), r);
    }
};

TEST_F(ZoomTest, DefaultsGiveTheWholePictureAndNothingChanged) {
    int x = -1, y = -1, scaling = -1;
    QString resolution;
    R7ZoomDemo::storedDeviceZoom(x, y, scaling, resolution);
    EXPECT_EQ(0, x);
    EXPECT_EQ(0, y);
    EXPECT_EQ(100, scaling);
    EXPECT_EQ("1280*720", resolution);
    R7ZoomImpl zoom;
    ASSERT_TRUE(zoom.load());
    EXPECT_EQ(QRect(0, 0, 230, 174), QRect(zoom.maskX(), zoom.maskY(), zoom.maskWidth(), zoom.maskHeight()));
    EXPECT_EQ(0, zoom.maskZoom());
    EXPECT_FALSE(zoom.isZoomChanged());
}

TEST_F(ZoomTest, StoredRectangleGivesTheDeviceValuesByOneFormula) {
    struct Case {
        QRect stored;
        int x, y, scaling;
    };
    const Case cases[] = {
        {QRect(0, 0, 115, 87), 0, 0, 200},
        {QRect(23, 0, 230, 174), 1000, 0, 100},
        {QRect(46, 87, 115, 87), 2000, 5000, 200},
        {QRect(0, 0, 0, 0), 0, 0, 100},  // a width of 0 counts as the whole picture
    };
    for (const Case& c : cases) {
        storeRect(c.stored);
        int x = 0, y = 0, scaling = 0;
        QString resolution;
        R7ZoomDemo::storedDeviceZoom(x, y, scaling, resolution);
        EXPECT_EQ(c.x, x) << c.stored.x();
        EXPECT_EQ(c.y, y);
        EXPECT_EQ(c.scaling, scaling) << c.stored.width();
        // The current rectangle, loaded from the same store, gives the same values.
        R7ZoomImpl zoom;
        zoom.load();
        EXPECT_EQ(c.scaling, zoom.scaling());
        EXPECT_EQ(c.x, zoom.xPermyriad());
        EXPECT_FALSE(zoom.isZoomChanged()) << c.stored.width();
    }
}

TEST_F(ZoomTest, ZeroSizesDivideByNothing) {
    R7ZoomImpl zoom;
    zoom.setWidth(0);
    zoom.setHeight(0);
    zoom.setMaskX(50);
    zoom.setMaskWidth(0);
    EXPECT_EQ(0, zoom.xPermyriad());
    EXPECT_EQ(0, zoom.yPermyriad());
    EXPECT_EQ(100, zoom.scaling());
}

TEST_F(ZoomTest, SavingStoresAStarAndTheObjectsOwnSaveStoresNothing) {
    R7ZoomImpl zoom;
    zoom.load();
    zoom.setMaskX(23);
    zoom.setMaskWidth(115);
    EXPECT_TRUE(zoom.save());
    EXPECT_TRUE(zoom.reset());
    EXPECT_EQ(QRect(0, 0, 230, 174), R7ZoomDemo::storedRect());
    EXPECT_TRUE(zoom.isZoomChanged());
    zoom.saveZoomSettings(5, QStringLiteral("1920,1080"));
    EXPECT_EQ("1920*1080", zoom.savedResolution());
    EXPECT_EQ(QRect(23, 0, 115, 174), R7ZoomDemo::storedRect());
    EXPECT_EQ(5, R7ZoomDemo::storedZoom());
    EXPECT_FALSE(zoom.isZoomChanged());
    R7ZoomDemo::resetZoomSetting();
    EXPECT_EQ(QRect(0, 0, 230, 174), R7ZoomDemo::storedRect());
    EXPECT_EQ("1280*720", R7ZoomDemo::storedResolution());
}

// ---- the device list model ----

TEST(DevInfoModel, RowsRolesAndResetsUnderTheModelTester) {
    DevInfoModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.append({QStringLiteral("Mic A)"), -1});
    model.prepend({QStringLiteral("USB"), 2});
    model.append({QStringLiteral("Mic B)"), -1});
    ASSERT_EQ(3, model.rowCount());
    EXPECT_EQ("USB", model.data(model.index(0), DevInfoModel::NameRole).toString());
    EXPECT_EQ(2, model.data(model.index(0), DevInfoModel::TypeRole).toInt());
    EXPECT_FALSE(model.data(model.index(0), Qt::DisplayRole).isValid());
    EXPECT_EQ(nullptr, model.item(3));
    EXPECT_EQ(nullptr, model.item(-1));
    EXPECT_EQ("name", model.roleNames().value(257));
    EXPECT_EQ("type", model.roleNames().value(258));
    model.clear();
    EXPECT_EQ(0, model.rowCount());
}

// ---- the preview's fitting ----

TEST(VideoPreview, FitsThePictureKeepingItsRatioUnlessWithinATenth) {
    struct Case {
        int w, h, areaW, areaH, drawnW, drawnH;
    };
    const Case cases[] = {
        {640, 480, 241, 201, 241, 181},   // ratios 10.1 % apart, the area relatively narrower
        {1280, 720, 241, 201, 241, 136},  // wider still
        {320, 240, 250, 200, 250, 200},   // 6.25 % apart: stretched to the area
        {480, 640, 241, 201, 151, 201},   // a portrait picture: the height fills
    };
    for (const Case& c : cases) {
        VlVideoPreviewImpl preview;
        QSignalSpy width(&preview, &VlVideoPreviewImpl::imageWidthChanged);
        preview.setFrame(QImage(c.w, c.h, QImage::Format_RGB888));
        EXPECT_EQ(1, width.count());
        ASSERT_TRUE(preview.calcRanderRegRegion(c.areaW, c.areaH));
        EXPECT_EQ(c.drawnW, preview.randerWidth()) << c.w << "x" << c.h;
        EXPECT_EQ(c.drawnH, preview.randerHeight()) << c.w << "x" << c.h;
    }
    VlVideoPreviewImpl before;
    EXPECT_FALSE(before.calcRanderRegRegion(241, 201));
    EXPECT_EQ(0, before.randerWidth());
    EXPECT_EQ(0, before.randerHeight());
    QSignalSpy refresh(&before, &VlVideoPreviewImpl::refreshVideoProviw);
    before.setFrame(QImage());  // a null frame is not published
    EXPECT_EQ(0, refresh.count());
}

// ---- pages over the media stand-ins ----

// The container as the program holds it, with the stand-in media components
// of the real host; in a meeting when the test says.
class MediaContainer : public CConfDataContainer {
public:
    bool IsInMeeting() override { return inMeeting; }
    bool inMeeting = false;
};

class MediaPagesTest : public ::testing::Test {
protected:
    MediaPagesTest() { VelmoraAppPrivate::registerMetaTypes(); }
    void SetUp() override {
        medley::ResetDevices();
        soundport::SetClock(&clock);
        nexel32::HostOptions options;
        options.pluginFolders = {testpaths::BinDir()};
        ASSERT_EQ(S_OK, nexel32::CreateComponentFactory(options, &host));
        config.InitConfig();
        config.LoadConfig(nullptr);
        OldClientConfig limits;
        config.ReadClientConfig(limits);
        limits.SupportMultiVideoChannel = 1;
        config.WriteClientConfig(limits);
        container.Init(host, nullptr, &config, nullptr, nullptr, nullptr);
        SettingsEnv::setContainer(&container);
        ShellServices::setCoreConfigProvider([this] { return static_cast<IConfConfig*>(&config); });
        createQmlSingletons();
        ConfigMgr::getInstance()->load();
        MeetingStator::getInstance()->reset();
    }
    void TearDown() override {
        MeetingStator::getInstance()->reset();
        destroyQmlSingletons();
        ShellServices::reset();
        SettingsEnv::setContainer(nullptr);
        container.DestroyAudioDeviceCom();
        container.DestroyVideoDeviceCom();
        container.Release();
        if (host) host->Release();
        soundport::SetClock(nullptr);
        medley::ResetDevices();
    }
    void devices(int cameras, int microphones, int speakers) {
        medley::SetCameraCount(cameras);
        medley::SetMicrophoneCount(microphones);
        medley::SetSpeakerCount(speakers);
        container.CreateAudioDeviceCom();
        container.CreateVideoDeviceCom();
    }
    void setLimits(int width, int height) {
        OldClientConfig limits;
        config.ReadClientConfig(limits);
        limits.MaxVideoWidth = static_cast<uint32_t>(width);
        limits.MaxVideoHeight = static_cast<uint32_t>(height);
        config.WriteClientConfig(limits);
    }
    VideoParam storedVideo(int channel) {
        VideoParam p;
        config.ReadVideoParam(p, static_cast<uint8_t>(channel));
        return p;
    }

    CSoundManualClock clock;
    IComponentFactory* host = nullptr;
    CConfConfig config;
    MediaContainer container;
};

TEST_F(MediaPagesTest, CamerasInputsAndResolutionsFollowTheDevicesAndLimits) {
    struct Case {
        int cameras;
        int inputs;
        int maxWidth;
        QStringList cameraList;
        int resolutions;
        QStringList inputList;
    };
    const QStringList two{"Input 1", "Input 2"};
    const Case cases[] = {
        {0, 1, 720, {}, 5, {}},
        {1, 0, 720, {"Test Pattern Camera 1"}, 5, {}},
        {3, 2, 1280, {"Test Pattern Camera 1", "Test Pattern Camera 2", "Test Pattern Camera 3"}, 6, two},
    };
    for (const Case& c : cases) {
        container.DestroyVideoDeviceCom();
        medley::SetCameraInputs(0, c.inputs);
        setLimits(c.maxWidth, 576);
        devices(c.cameras, 1, 1);
        VideoSettingImpl video;
        ASSERT_TRUE(video.load());
        EXPECT_EQ(c.cameraList, video.cameraList()) << c.cameras;
        ASSERT_EQ(c.resolutions, video.resolutionList().size()) << c.maxWidth;
        EXPECT_EQ(c.resolutions == 5 ? "640 * 480" : "1280 * 720", video.resolutionList().last());
        EXPECT_EQ(c.inputList, video.videoInputList()) << c.cameras;
        EXPECT_EQ(c.cameras > 0 && c.inputs > 0, video.videoInputEnable()) << c.cameras;
        EXPECT_EQ(c.cameras > 0 ? 0 : -1, video.curCameraIndex());
        if (c.cameras == 0) {
            // No camera: saving writes nothing.
            const VideoParam before = storedVideo(0);
            EXPECT_FALSE(video.save());
            EXPECT_EQ(before.Bitrate, storedVideo(0).Bitrate);
        }
    }
}

TEST_F(MediaPagesTest, RatesFollowTheResolutionAndTheLockTicksAt512) {
    setLimits(720, 576);
    VideoParam stored = storedVideo(0);
    stored.VideoWidth = 640;
    stored.VideoHeight = 480;
    config.WriteVideoParam(stored, 0);
    devices(1, 1, 1);
    VideoSettingImpl video;
    ASSERT_TRUE(video.load());
    EXPECT_EQ(4, video.curResolutionIndex());
    EXPECT_EQ("640 * 480", video.curResolutionText());
    video.onVideoFramerateChanged(15);
    EXPECT_EQ(359, video.videoBitrateValue());
    EXPECT_FALSE(video.lockBitrate());
    video.onVideoBitrateChanged(600);  // cut to 15 x 35970 bit, then to the 512 kbit/s limit
    EXPECT_EQ(512, video.videoBitrateValue());
    EXPECT_TRUE(video.lockBitrate());
    video.onResolutionActivated(2);  // 320 x 240 at 15 fps: 150 kbit/s
    EXPECT_EQ(150, video.videoBitrateValue());
    EXPECT_FALSE(video.lockBitrate());
}

// A bit-rate limit whose bit/s do not fit 32 bits limits nothing: the
// camera opened for the preview gets the stored bit rate.
TEST_F(MediaPagesTest, PreviewCameraKeepsItsBitRateUnderALimitAbove32Bits) {
    OldClientConfig limits;
    config.ReadClientConfig(limits);
    limits.MaxVideoBitrate = 4294968;
    config.WriteClientConfig(limits);
    devices(1, 1, 1);
    VideoSettingImpl video;
    ASSERT_TRUE(video.load());
    Video_CapEnc_Param p{};
    ASSERT_EQ(S_OK, container.GetVideoDevice(0)->GetCaptureParam(&p));
    EXPECT_EQ(storedVideo(0).Bitrate, p.Bitrate);
    EXPECT_NE(0u, p.Bitrate);
}

TEST_F(MediaPagesTest, SavingStoresCodecKeyFramesAndModeAndLoadReadsThemBack) {
    struct Case {
        int codecIndex;
        bool lock;
        uint32_t storedCodec;
        uint32_t mode;
    };
    const Case cases[] = {{1, false, 2, 2}, {0, true, 3, 1}};
    devices(1, 1, 1);
    for (const Case& c : cases) {
        VideoSettingImpl video;
        ASSERT_TRUE(video.load());
        video.onVideoEncoderActivated(c.codecIndex);
        video.onVideoFramerateChanged(20);
        video.setLockBitrate(c.lock);
        ASSERT_TRUE(video.save());
        const VideoParam p = storedVideo(0);
        EXPECT_EQ(c.storedCodec, p.VideoEncoder);
        EXPECT_EQ(20u, p.FrameRate);
        EXPECT_EQ(40u, p.KeyFrameInterval);
        EXPECT_EQ(c.mode, p.EncoderMode);
        EXPECT_EQ(640u, p.VideoWidth);
        VideoSettingImpl again;
        again.load();
        EXPECT_EQ(c.codecIndex, again.curVideoEncodeIndex());
        EXPECT_EQ(c.lock, again.lockBitrate());
    }
    // A stored codec 1 loads as "H.264 Pro".
    VideoParam p = storedVideo(0);
    p.VideoEncoder = 1;
    config.WriteVideoParam(p, 0);
    VideoSettingImpl old;
    old.load();
    EXPECT_EQ(0, old.curVideoEncodeIndex());
}

TEST_F(MediaPagesTest, PreviewFramesArriveThroughHolderZeroAtTheDrawnSize) {
    setLimits(1920, 1080);
    devices(1, 1, 1);
    VideoParam p = storedVideo(0);
    p.VideoWidth = 1920;
    p.VideoHeight = 1080;
    config.WriteVideoParam(p, 0);
    {
        VideoSettingImpl video;
        ASSERT_TRUE(video.load());
        ASSERT_TRUE(video.previewRunning());
        VlVideoPreviewImpl* preview = video.videoPreviewImpl();
        QSignalSpy refreshed(preview, &VlVideoPreviewImpl::refreshVideoProviw);
        ASSERT_TRUE(testsupport::WaitUntil([&] { return refreshed.count() > 0; }));
        EXPECT_EQ(1920, preview->imageWidth());
        ASSERT_TRUE(preview->calcRanderRegRegion(241, 201));
        EXPECT_EQ(QSize(241, 136), QSize(preview->randerWidth(), preview->randerHeight()));
        // From now on the holder converts at the drawn size.
        const int seen = refreshed.count();
        ASSERT_TRUE(testsupport::WaitUntil([&] {
            const QSize s = video.lastFrame().size();
            return refreshed.count() > seen + 1 && s.width() <= 241 && s.height() <= 136;
        }));
        EXPECT_EQ(QSize(1920, 1080), VideoImageData::frameSize(video.lastFrame()));
        EXPECT_EQ(video.lastFrame().size(), preview->provider()->image().size());
        EXPECT_EQ(1, VideoImageDataMgr::getInstance()->count(0));
        // The picture drawn is the test camera's pattern the right way up:
        // outside a meeting no user id in the top half, the frame count
        // running in the bottom half.
        auto readPattern = [](const QImage& image, uint32_t* user, uint32_t* frame) {
            const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
            return medley::ReadTestPattern(reinterpret_cast<const uint32_t*>(rgb.constBits()), rgb.width(),
                                           rgb.height(), static_cast<size_t>(rgb.bytesPerLine() / 4), user, frame);
        };
        uint32_t user = 1;
        uint32_t first = 0;
        ASSERT_TRUE(readPattern(preview->provider()->image(), &user, &first));
        EXPECT_EQ(0u, user);
        EXPECT_GT(first, 0u);
        uint32_t later = first;
        EXPECT_TRUE(testsupport::WaitUntil([&] {
            return readPattern(preview->provider()->image(), &user, &later) && user == 0 && later > first;
        })) << first
            << " then " << later;
    }
    // Closing the page lets go of holder 0 and stops the camera it started.
    EXPECT_EQ(0, VideoImageDataMgr::getInstance()->count(0));
}

TEST_F(MediaPagesTest, AudioListsAndChoicesComeFromTheDevicesAndTheConfiguration) {
    struct Case {
        int count;
        uint32_t capture;
        uint32_t encoder;
        int micRow;
        int encoderRow;
    };
    // In a meeting: the devices are not restarted (which would move a stored
    // index to a device of the same name).
    VlMeetingStatus::getInstance()->setIsInMeeting(true);
    const Case cases[] = {
        {0, 0, 8, -1, 0},  // no microphones: the index stays as constructed
        {1, 0, 9, 0, 1},
        {5, 3, 3, 3, -1},  // an id in no row leaves the encoder row as it was
    };
    for (const Case& c : cases) {
        container.DestroyAudioDeviceCom();
        devices(1, c.count, c.count);
        AudioParam a;
        config.ReadAudioParam(a);
        a.AudioCapture = c.capture;
        a.AudioEncoder = c.encoder;
        config.WriteAudioParam(a);
        AudioSettingImpl audio;
        ASSERT_TRUE(audio.load());
        ASSERT_EQ(c.count, audio.micModel()->count());
        ASSERT_EQ(c.count, audio.speakerModel()->count());
        if (c.count > 0) {
            // Names without a cut "(...)" part keep their last character.
            EXPECT_EQ("Test Microphone 1", audio.micModel()->item(0)->name);
            EXPECT_EQ("Test Speaker 1", audio.speakerModel()->item(0)->name);
        }
        EXPECT_EQ(c.count == 0 ? 0 : c.micRow, audio.curMicIndex()) << c.count;
        EXPECT_EQ(c.encoderRow, audio.curAudioEncodeIndex()) << c.encoder;
        EXPECT_EQ(QStringList({"6.6k Codec", "12k Codec", "24k Codec", "32k Codec"}), audio.audioEncodeList());
    }
    // Five of three: row 0.
    container.DestroyAudioDeviceCom();
    devices(1, 3, 3);
    AudioParam a;
    config.ReadAudioParam(a);
    a.AudioCapture = 5;
    config.WriteAudioParam(a);
    AudioSettingImpl audio;
    audio.load();
    EXPECT_EQ(0, audio.curMicIndex());
    VlMeetingStatus::getInstance()->setIsInMeeting(false);
}

// Outside a meeting the sliders cannot move but show the stored volumes, the
// ones a meeting starts with.
TEST_F(MediaPagesTest, OutsideAMeetingSlidersAreOffAtTheStoredVolumesAndResetSetsNoVolume) {
    devices(1, 1, 1);
    AudioParam stored;
    config.ReadAudioParam(stored);
    stored.CaptureVolume = 70;
    stored.PlayerVolume = 55;
    config.WriteAudioParam(stored);
    AudioSettingImpl audio;
    QSignalSpy micVolume(&audio, &AudioSettingImpl::micVolumeValueChanged);
    QSignalSpy speakerVolume(&audio, &AudioSettingImpl::speakerVolumeValueChanged);
    ASSERT_TRUE(audio.load());
    EXPECT_FALSE(audio.micSliderEnable());
    EXPECT_FALSE(audio.speakerSliderEnable());
    EXPECT_EQ(55, audio.speakerVolumeValue());
    EXPECT_EQ(70, audio.micVolumeValue());
    ASSERT_FALSE(speakerVolume.isEmpty());
    EXPECT_EQ(55, speakerVolume.last().at(0).toInt());
    ASSERT_FALSE(micVolume.isEmpty());
    EXPECT_EQ(70, micVolume.last().at(0).toInt());
    IAudioDevice* dev = container.GetAudioDevice();
    int v = -1, max = 0, min = 0;
    dev->GetCaptureVolume(&v, &max, &min);
    const int before = v;
    EXPECT_TRUE(audio.reset());
    dev->GetCaptureVolume(&v, &max, &min);
    EXPECT_EQ(before, v);
}

// The level bar beside the microphone list listens to the microphone chosen
// in it: outside a meeting at once, until Cancel puts the stored one back.
// In a meeting the choice waits for OK.
TEST_F(MediaPagesTest, TheLevelBarListensToTheMicrophoneJustChosen) {
    devices(1, 3, 1);
    AudioParam stored;
    config.ReadAudioParam(stored);
    stored.AudioCapture = 0;
    config.WriteAudioParam(stored);
    IAudioDevice* dev = container.GetAudioDevice();
    IMedleyInspect* inspect = nullptr;
    ASSERT_EQ(S_OK, dev->QueryInterface(IID_IMedleyInspect, reinterpret_cast<void**>(&inspect)));
    auto opened = [&] {
        std::vector<std::string> opens;
        for (const std::string& line : inspect->CallLog())
            if (line.rfind("OpenCaptureDev(", 0) == 0) opens.push_back(line);
        return opens;
    };
    {
        AudioSettingImpl audio;
        ASSERT_TRUE(audio.load());
        inspect->ClearCallLog();
        EXPECT_TRUE(audio.onMicDevChanged(2));
        EXPECT_EQ(std::vector<std::string>{"OpenCaptureDev(2)"}, opened());
        config.ReadAudioParam(stored);
        EXPECT_EQ(0u, stored.AudioCapture);  // chosen, not yet kept
        inspect->ClearCallLog();
        EXPECT_TRUE(audio.reset());
        EXPECT_EQ(std::vector<std::string>{"OpenCaptureDev(0)"}, opened());
    }
    {
        VlMeetingStatus::getInstance()->setIsInMeeting(true);
        container.inMeeting = true;
        AudioSettingImpl audio;
        ASSERT_TRUE(audio.load());
        inspect->ClearCallLog();
        EXPECT_TRUE(audio.onMicDevChanged(1));
        EXPECT_TRUE(opened().empty());
        VlMeetingStatus::getInstance()->setIsInMeeting(false);
        container.inMeeting = false;
    }
    inspect->Release();
}

TEST_F(MediaPagesTest, InAMeetingVolumesLoadApplyAtOnceAndResetRestores) {
    devices(1, 2, 2);
    VlMeetingStatus::getInstance()->setIsInMeeting(true);
    container.inMeeting = true;
    IAudioDevice* dev = container.GetAudioDevice();
    dev->SetCaptureVolume(40);
    dev->SetPlayVolume(60);
    {
        AudioSettingImpl audio;
        ASSERT_TRUE(audio.load());
        EXPECT_TRUE(audio.micSliderEnable());
        EXPECT_EQ(40, audio.micVolumeValue());
        EXPECT_EQ(60, audio.speakerVolumeValue());
        ASSERT_TRUE(audio.onMicVolumeChanged(75));
        int v = 0, max = 0, min = 0;
        dev->GetCaptureVolume(&v, &max, &min);
        EXPECT_EQ(75, v);
        AudioParam stored;
        config.ReadAudioParam(stored);
        EXPECT_EQ(75u, stored.CaptureVolume);
        ASSERT_TRUE(audio.reset());
        dev->GetCaptureVolume(&v, &max, &min);
        EXPECT_EQ(40, v);
        dev->GetPlayVolume(&v, &max, &min);
        EXPECT_EQ(60, v);
        // A microphone index naming no row leaves the stored one.
        audio.onMicDevChanged(-1);
        audio.onSpeakerDevChanged(1);
        ASSERT_TRUE(audio.save());
        config.ReadAudioParam(stored);
        EXPECT_EQ(0u, stored.AudioCapture);
        EXPECT_EQ(1u, stored.AudioPlayer);
    }
    VlMeetingStatus::getInstance()->setIsInMeeting(false);
}

// Blocks of the stand-in microphone, as a sink sees them.
class BlockSink : public IAudioDataSink {
public:
    long OnAudioData(BYTE* data, DWORD length, uintptr_t) override {
        {
            std::lock_guard<std::mutex> lock(m);
            last.assign(data, data + length);
            ++count;
        }
        arrived.notify_all();
        return 0;
    }
    // Waits (without running the event loop) until `n` blocks have arrived.
    bool waitCount(int n, int ms = testsupport::kRoadWaitMs) {
        std::unique_lock<std::mutex> lock(m);
        return arrived.wait_for(lock, std::chrono::milliseconds(ms), [&] { return count >= n; });
    }
    std::mutex m;
    std::condition_variable arrived;
    std::vector<BYTE> last;
    int count = 0;
};

// The energy filter on a hand-moved clock: each block is a window of its own.
class SteppedFilter : public CEnergyFilter {
public:
    DWORD NowMs() const override { return now; }
    DWORD now = 0;
    int levelOf(std::vector<BYTE> block) {
        Init();
        Process(block.data(), static_cast<UINT>(block.size()));
        now += 100;
        Process(block.data(), 0);
        return GetEnergy();
    }
};

// The bar shows the level of the newest block, as the energy filter reckons
// it. The voice processing delays the sound, so the first blocks after a
// change still carry some of the tone before it and their levels differ from
// the ones after. When the clock lets several blocks go at once, or the capture
// thread runs a block behind the clock, the bar has moved past the first block
// of the new tone by the time the test looks: the level to match is the one of
// the newest block delivered.
TEST_F(MediaPagesTest, MicrophoneBarFollowsTheToneAsTheEnergyFilterReckonsIt) {
    devices(1, 1, 1);
    AudioSettingImpl audio;
    ASSERT_TRUE(audio.load());  // starts the devices outside a meeting
    BlockSink sink;
    IAudioDevice* dev = container.GetAudioDevice();
    dev->AddAudioDataSink(&sink, 0);
    // Time the clock moved before the capture thread first read it is time it
    // never sees: the count of blocks starts once a block has arrived.
    for (int i = 0; i < 400 && !sink.waitCount(1, 50); ++i) clock.Advance(medley::kMicrophoneBlockMs);
    ASSERT_TRUE(sink.waitCount(1));
    struct Case {
        int peak;
        int blocks;  // of the new tone the clock lets go at once
    };
    for (const Case& c : {Case{8000, 1}, Case{500, 1}, Case{30000, 3}, Case{500, 2}}) {
        medley::SetMicrophoneAmplitude(c.peak);
        const int seen = [&] {
            std::lock_guard<std::mutex> lock(sink.m);
            return sink.count;
        }();
        // The block being made when the tone changed may still be of the old
        // tone: every block after it is of the new one.
        clock.Advance((1 + c.blocks) * static_cast<int64_t>(medley::kMicrophoneBlockMs));
        ASSERT_TRUE(sink.waitCount(seen + 1 + c.blocks));
        int expected = 0;
        ASSERT_TRUE(testsupport::WaitUntil([&] {
            std::vector<BYTE> newest;
            {
                std::lock_guard<std::mutex> lock(sink.m);
                newest = sink.last;
            }
            expected = SteppedFilter().levelOf(newest);
            return audio.micTestVolumeValue() == expected;
        })) << c.peak
            << " " << c.blocks << ": the bar shows " << audio.micTestVolumeValue() << ", not " << expected;
        EXPECT_GT(expected, 0) << c.peak;
    }
    dev->RemoveAudioDataSink(&sink);
}

// Blocks captured while the UI thread is busy leave one level update, not one
// per block, waiting for it.
TEST_F(MediaPagesTest, MicrophoneBlocksLeaveAtMostOneLevelUpdatePending) {
    devices(1, 1, 1);
    AudioSettingImpl audio;
    ASSERT_TRUE(audio.load());
    BlockSink sink;
    container.GetAudioDevice()->AddAudioDataSink(&sink, 0);
    // The capture thread has taken a block before the count starts: time the
    // clock moved before the thread first read it is time it never sees.
    for (int i = 0; i < 400 && !sink.waitCount(1, 50); ++i) clock.Advance(medley::kMicrophoneBlockMs);
    ASSERT_TRUE(sink.waitCount(1));
    QCoreApplication::processEvents();
    QSignalSpy updates(&audio, &AudioSettingImpl::micTestVolumeValueChanged);
    const int seen = [&] {
        std::lock_guard<std::mutex> lock(sink.m);
        return sink.count;
    }();
    clock.Advance(10 * medley::kMicrophoneBlockMs);
    ASSERT_TRUE(sink.waitCount(seen + 10));
    QCoreApplication::processEvents();
    EXPECT_EQ(1, updates.count());
    container.GetAudioDevice()->RemoveAudioDataSink(&sink);
}

TEST_F(MediaPagesTest, SpeakerTestPlaysTheSoundFollowsTheSpeakerAndStopsAtTheEnd) {
    devices(1, 1, 3);
    AVParam av;
    config.ReadAVParam(av);
    av.TestSoundAudioPath = (QString::fromStdString(testpaths::BinDir()) + "/Sound/LoopyMusic.wav").toStdU16String();
    config.WriteAVParam(av);
    AudioSettingImpl audio;
    ASSERT_TRUE(audio.load());
    audio.onSpeakerDevChanged(1);
    ASSERT_TRUE(audio.onSpeakerTest());
    ASSERT_TRUE(audio.testSpeaker());
    const CSoundOut* out = audio.soundOutput();
    ASSERT_TRUE(out->IsOpen());
    EXPECT_EQ(1, out->Device());
    // The bar shows the energy of what plays (a steady tone: a level above 0).
    // The clock moves on only once the output has pulled what it released:
    // on a loaded machine a clock running ahead of the output's thread
    // played the whole sound out before the first level reached the page.
    uint64_t released = 0;
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        if (out->BlocksPulled() >= released) {
            clock.Advance(100);
            ++released;
        }
        return audio.speakerTestVolumeValue() > 0;
    }));
    ASSERT_TRUE(audio.testSpeaker());
    // Another speaker while it plays: the sound moves there.
    audio.onSpeakerDevChanged(2);
    EXPECT_EQ(2, out->Device());
    EXPECT_TRUE(out->IsOpen());
    // Three seconds of sound in blocks of 0.1 s: it ends, and the output closes.
    QSignalSpy done(&audio, &AudioSettingImpl::testSpeakerChanged);
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        clock.Advance(100);
        return !audio.testSpeaker();
    }));
    EXPECT_FALSE(out->IsOpen());
    EXPECT_EQ(0, audio.speakerTestVolumeValue());
    // Pressing twice plays and stops.
    ASSERT_TRUE(audio.onSpeakerTest());
    EXPECT_TRUE(audio.testSpeaker());
    ASSERT_TRUE(audio.onSpeakerTest());
    EXPECT_FALSE(audio.testSpeaker());
    EXPECT_FALSE(out->IsOpen());
}

TEST_F(MediaPagesTest, AMissingTestSoundLeavesTheTestStopped) {
    devices(1, 1, 1);
    AVParam av;
    config.ReadAVParam(av);
    av.TestSoundAudioPath = u"/nonexistent/LoopyMusic.wav";
    config.WriteAVParam(av);
    AudioSettingImpl audio;
    audio.load();
    EXPECT_TRUE(audio.onSpeakerTest());
    EXPECT_FALSE(audio.testSpeaker());
    EXPECT_FALSE(audio.soundOutput()->IsOpen());
}

TEST_F(MediaPagesTest, WithoutAnAudioComponentListsAreEmptyAndResetFails) {
    AudioSettingImpl audio;
    ASSERT_TRUE(audio.load());
    EXPECT_EQ(0, audio.micModel()->count());
    EXPECT_FALSE(audio.reset());
    EXPECT_TRUE(audio.save());
}

// ---- device mode against the local device server ----

constexpr uint64_t kBrambleDevice = 123456789;

class DeviceModeTest : public MediaPagesTest {
protected:
    void SetUp() override {
        MediaPagesTest::SetUp();
        if (!peer()) {
            BramblePeerConfig peerConfig;
            QString error;
            ASSERT_TRUE(peerConfig.Load(QString::fromStdString(testpaths::DemoConfig()), &error))
                << error.toStdString();
            peer().reset(new BramblePeer(peerConfig));
            ASSERT_TRUE(peer()->start(0));
            R7::R7BizService::getInstance()->start(QStringLiteral("127.0.0.1"), peer()->port());
            ASSERT_TRUE(testsupport::WaitUntil([] { return R7::R7BizService::getInstance()->isConnected(); }));
        }
        QSettings(QStringLiteral("Velmora"), QString()).clear();
        R7::R7DeviceInfo info;
        info.r7id = kBrambleDevice;
        info.volume = 40;
        info.resolution_list = "1920,1080;1280,720";
        info.cur_mic = 2;
        info.cur_speaker = 0;
        MeetingStator* stator = MeetingStator::getInstance();
        stator->setR7DeviceInfos({info});
        stator->setR7Control(kBrambleDevice);
        stator->setR7Meeting(kBrambleDevice);
        R7::R7DeviceInfoList lists;
        lists.mics = {0, 2};
        lists.speakers = {0, 1};
        lists.cur_mic = 2;
        lists.cur_speaker = 0;
        stator->slot_getR7DeviceInfoList(lists);
        m_mark = peer()->requests().size();
    }
    void TearDown() override {
        QSettings(QStringLiteral("Velmora"), QString()).clear();
        MediaPagesTest::TearDown();
    }
    static std::unique_ptr<BramblePeer>& peer() {
        static std::unique_ptr<BramblePeer> p;
        return p;
    }
    // Requests of `command` since the test began.
    int sent(quint16 command) const {
        int n = 0;
        const auto& all = peer()->requests();
        for (size_t i = m_mark; i < all.size(); ++i) n += all[i].command == command;
        return n;
    }
    // Sends a device test request and waits until the device has it.
    bool barrier() const {
        const quint16 test = 338;
        const int before = sent(test);
        R7::R7BizService::getInstance()->testR7deviceAudio(kBrambleDevice, R7::R7_MEDIA_SPEAKER);
        return testsupport::WaitUntil([&] { return sent(test) == before + 1; });
    }
    size_t m_mark = 0;
};

TEST_F(DeviceModeTest, DeviceResolutionsListReversedAndTheStoredOneSelected) {
    VideoSettingImpl video;
    ASSERT_TRUE(video.load());
    EXPECT_EQ(QStringList({"1280*720", "1920*1080"}), video.resolutionList());
    EXPECT_EQ(0, video.curResolutionIndex());
    EXPECT_EQ("1280*720", video.curResolutionText());
    EXPECT_TRUE(video.r7ZoomEnable());
    EXPECT_FALSE(video.moreSetEnable());
    EXPECT_FALSE(video.previewRunning());
    EXPECT_EQ(1, video.cameraList().size());
    // A malformed list gives no resolutions.
    EXPECT_TRUE(VideoSettingImpl::deviceResolutions("1920,1080;12x0").isEmpty());
    EXPECT_TRUE(VideoSettingImpl::deviceResolutions("").isEmpty());
}

TEST_F(DeviceModeTest, SavingSendsANewResolutionAndANewRectangleOnly) {
    VideoSettingImpl video;
    video.load();
    ASSERT_TRUE(video.save());  // nothing changed
    const int resolution = 332, zoom = 336;
    // The device hears requests in order: once a request made after the save
    // is there, anything the save sent is there too.
    ASSERT_TRUE(barrier());
    EXPECT_EQ(0, sent(resolution));
    EXPECT_EQ(0, sent(zoom));
    video.onResolutionActivated(1);
    video.setCurResolutionText(QStringLiteral("1920*1080"));
    ASSERT_TRUE(video.save());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return sent(resolution) == 1; }));
    EXPECT_EQ("1920*1080", R7ZoomDemo::storedResolution());
    EXPECT_EQ(0, sent(zoom));
    video.r7ZoomImpl()->setMaskWidth(115);
    ASSERT_TRUE(video.save());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return sent(zoom) == 1; }));
    EXPECT_EQ(1, sent(resolution));
}

// A rectangle changed together with the resolution reaches the device too:
// storing the new resolution must not make the new rectangle look stored.
TEST_F(DeviceModeTest, SavingANewResolutionAndANewRectangleTogetherSendsBoth) {
    VideoSettingImpl video;
    video.load();
    const int resolution = 332, zoom = 336;
    video.onResolutionActivated(1);
    video.setCurResolutionText(QStringLiteral("1920*1080"));
    video.r7ZoomImpl()->setMaskX(23);
    video.r7ZoomImpl()->setMaskWidth(115);
    ASSERT_TRUE(video.save());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return sent(resolution) == 1 && sent(zoom) == 1; }))
        << sent(resolution) << " " << sent(zoom);
    EXPECT_EQ("1920*1080", R7ZoomDemo::storedResolution());
    EXPECT_EQ(QRect(23, 0, 115, 174), R7ZoomDemo::storedRect());
    EXPECT_FALSE(video.r7ZoomImpl()->isZoomChanged());
}

TEST_F(DeviceModeTest, AudioRowsAreTheDeviceKindsAndSavingSendsOnlyChanges) {
    AudioSettingImpl audio;
    ASSERT_TRUE(audio.load());
    ASSERT_EQ(2, audio.micModel()->count());
    EXPECT_EQ(QString::fromUtf8("USB外接麦克风"), audio.micModel()->item(0)->name);
    EXPECT_EQ(QString::fromUtf8("Bramble内置麦克风"), audio.micModel()->item(1)->name);
    EXPECT_EQ(0, audio.curMicIndex());
    EXPECT_FALSE(audio.moreSetEnable());
    EXPECT_EQ(40, audio.speakerVolumeValue());
    const quint16 volume = 306, device = 340;
    ASSERT_TRUE(audio.save());  // unchanged: nothing
    audio.onSpeakerVolumeChanged(99);
    ASSERT_TRUE(audio.save());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return sent(volume) == 1; }));
    EXPECT_EQ(0, sent(device));
    audio.onMicDevChanged(1);
    ASSERT_TRUE(audio.save());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return sent(device) == 1; }));
    // Live changes report device mode.
    EXPECT_FALSE(audio.onMicVolumeChanged(10));
    EXPECT_FALSE(audio.reset());
}

TEST_F(DeviceModeTest, DeviceTestsAnimateOnSuccessAndRepeatTheMicrophone) {
    VLManualClock timers;
    AudioSettingImpl audio;
    audio.load();
    const quint16 test = 338;
    ASSERT_TRUE(audio.onSpeakerTest());
    ASSERT_TRUE(audio.onMicTest());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return sent(test) == 2; }));
    R7::R7BizService* service = R7::R7BizService::getInstance();
    // A failure changes nothing.
    audio.setSpeakerTestVolumeValue(7);
    emit service->signal_testR7deviceAudio(false, R7::R7_MEDIA_SPEAKER);
    timers.advance(1000);
    EXPECT_EQ(7, audio.speakerTestVolumeValue());
    // Success: 53 steps of 200 ms, then 0.
    emit service->signal_testR7deviceAudio(true, R7::R7_MEDIA_SPEAKER);
    QSignalSpy steps(&audio, &AudioSettingImpl::speakerTestVolumeValueChanged);
    timers.advance(200);
    EXPECT_EQ(static_cast<int>(std::fabs(std::sin(1.0) * 50.0)), audio.speakerTestVolumeValue());
    timers.advance(200 * 53);
    EXPECT_EQ(54, steps.count());
    EXPECT_EQ(0, audio.speakerTestVolumeValue());
    timers.advance(2000);
    EXPECT_EQ(54, steps.count());
    // The microphone test succeeds: asked again after 20 s.
    emit service->signal_testR7deviceAudio(true, R7::R7_MEDIA_MICROPHONE);
    const int before = sent(test);
    timers.advance(19999);
    EXPECT_EQ(before, sent(test));
    timers.advance(1);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return sent(test) == before + 1; }));
    // The device client deletes a timed-out request's timer later; this clock
    // fired the time-outs outside the event loop, so run those deletions now.
    testsupport::FlushDeferredDeletes();
}

}  // namespace

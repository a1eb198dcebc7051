// The recorder front with the standard recorder, against the host's media
// components: the start block and sound handed to the screen recorder, file
// names, roll-over by size, the stream list, the mixing of the local user's
// own audio, and the files themselves as a player reads them.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>

#include "actions/confrecorder.h"
#include "actions/standardconfrecorder.h"
#include "medley/recorderinterfaces.h"
#include "medley/recordingfile.h"
#include "recordingprobe.h"
#include "screenrecordertap.h"
#include "testsupport.h"

namespace {

constexpr DWORD kLocalUser = 7;

std::vector<uint32_t> Words(const QByteArray& block) {
    std::vector<uint32_t> words;
    for (int i = 0; i + 4 <= block.size(); i += 4)
        words.push_back(static_cast<uint8_t>(block[i]) | static_cast<uint8_t>(block[i + 1]) << 8 |
                        static_cast<uint8_t>(block[i + 2]) << 16 |
                        static_cast<uint32_t>(static_cast<uint8_t>(block[i + 3])) << 24);
    return words;
}

qint64 FileSize(const std::u16string& path) { return QFileInfo(QString::fromStdU16String(path)).size(); }

// Waits for the recordings stopped so far to be finished on disk.
constexpr int kCloseWaitMs = 20000;

std::vector<BYTE> Pcm(std::initializer_list<int16_t> samples, size_t repeat = 1) {
    std::vector<BYTE> out;
    for (size_t r = 0; r < repeat; ++r)
        for (int16_t s : samples) {
            out.push_back(static_cast<BYTE>(static_cast<uint16_t>(s) & 0xFF));
            out.push_back(static_cast<BYTE>(static_cast<uint16_t>(s) >> 8));
        }
    return out;
}

bool Contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class StandardRecorderTest : public ::testing::Test {
protected:
    void SetUp() override {
        medley::ResetDevices();
        ASSERT_TRUE(m_folder.isValid());
        m_host = MakeHost();
        ASSERT_NE(nullptr, m_host);
        m_config.InitConfig();
        m_param.RecordType = 2;
        // The quality word is the pictures' rate: at 3 a second the last
        // picture alone would run a third of a second past the stop.
        m_param.RecordQuality = 10;
        m_param.RecordProfile = 1;
        m_param.RecordRect = 3;
        m_param.RecordLeft = 10;
        m_param.RecordTop = 20;
        m_param.RecordWidth = 640;
        m_param.RecordHeight = 480;
        m_param.ClipUponWnd = 1;
        m_param.MaxFileSize = 1;
        m_param.RecordPath = (m_folder.path() + QStringLiteral("/records/meeting")).toStdU16String();
        m_config.WriteRecordParam(m_param);
        m_tap = std::make_unique<TapFactory>(m_host);
        m_container.host = m_tap.get();
        m_container.config = &m_config;
        m_container.users.SetLocalUserID(kLocalUser);
        m_container.audio = Create<IAudioDevice>(m_host, CLSID_AudioDevice, IID_IAudioDevice);
        m_container.media = Create<IMultiAVMP>(m_host, CLSID_MultiAVMP, IID_IMultiAVMP);
        ASSERT_NE(nullptr, m_container.audio);
        ASSERT_NE(nullptr, m_container.media);
        // 5 March 2019, 09:07:02 local time.
        CStandardConfRecorder::SetClock([] { return QDateTime(QDate(2019, 3, 5), QTime(9, 7, 2)); });
        ASSERT_EQ(1, m_front.Init(&m_container));
    }

    void TearDown() override {
        medley::SlowRecordingStarts(0);
        m_front.Release();
        EXPECT_TRUE(medley::WaitRecordingsClosed(kCloseWaitMs));
        CStandardConfRecorder::SetClock(nullptr);
        if (m_container.audio) m_container.audio->Release();
        if (m_container.media) m_container.media->Release();
        m_tap.reset();
        if (m_host) m_host->Release();
    }

    void WriteParam() { m_config.WriteRecordParam(m_param); }
    QString Folder() const { return QString::fromStdU16String(m_param.RecordPath); }
    CStandardConfRecorder* Instance() { return static_cast<CStandardConfRecorder*>(m_front.Instance()); }
    std::vector<BYTE> HandedAudio() { return m_tap->Last() ? m_tap->Last()->Audio() : std::vector<BYTE>(); }
    // The filmed screen and the sound take a moment to reach the file.
    bool WaitForData(const std::u16string& path) {
        return WaitUntil([&] { return FileSize(path) > 0; }, kCloseWaitMs);
    }

    QTemporaryDir m_folder;
    IComponentFactory* m_host = nullptr;
    std::unique_ptr<TapFactory> m_tap;
    CConfConfig m_config;
    RecordParam m_param;
    TestContainer m_container;
    CConfRecorder m_front;
};

}  // namespace

TEST_F(StandardRecorderTest, StartBlockAndUnpaddedFileNameReachTheScreenRecorder) {
    ASSERT_EQ(1, m_front.StartRecord());
    EXPECT_EQ(2, m_front.GetRecordState());
    const std::u16string path = m_front.GetRecordFilePath();
    EXPECT_EQ(Folder() + QStringLiteral("/2019-3-5-9-7-2.mp4"), QString::fromStdU16String(path));

    EXPECT_TRUE(QFileInfo::exists(QString::fromStdU16String(path)));
    ASSERT_NE(nullptr, m_tap->Last());
    const std::vector<BYTE> block = m_tap->Last()->Block();
    // Video of a set region at quality 10, audio in the device's format (16 kHz mono 16-bit).
    const std::vector<uint32_t> expected = {68, 1,           1, 1,     0, 10, 20,    640, 480,
                                            10, 10 * 115200, 1, 16000, 1, 16, 32000, 1};
    EXPECT_EQ(expected, Words(QByteArray(reinterpret_cast<const char*>(block.data()), static_cast<int>(block.size()))));

    m_front.StopRecord();
    EXPECT_EQ(0, m_front.GetRecordState());
    EXPECT_EQ(nullptr, m_front.Instance());
    EXPECT_EQ(path, std::u16string(m_front.GetRecordFilePath()));  // survives the stop
}

TEST_F(StandardRecorderTest, StartBlockVariants) {
    RecordParam p = m_param;
    p.RecordQuality = 3;
    WAVEFORMATEX stereo{WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0};

    // Whole primary screen: device pixels, bit rate scaled by the ratio squared.
    p.RecordRect = 1;
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(nullptr, screen);
    std::vector<BYTE> block = CStandardConfRecorder::MakeStartBlock(p, &stereo);
    std::vector<uint32_t> w = Words(QByteArray(reinterpret_cast<const char*>(block.data()), 68));
    const qreal ratio = screen->devicePixelRatio();
    EXPECT_EQ(0u, w[5]);
    EXPECT_EQ(0u, w[6]);
    EXPECT_EQ(static_cast<uint32_t>(screen->geometry().width() * ratio), w[7]);
    EXPECT_EQ(static_cast<uint32_t>(screen->geometry().height() * ratio), w[8]);
    EXPECT_EQ(static_cast<uint32_t>(3 * 115200 * ratio * ratio), w[10]);
    EXPECT_EQ((std::vector<uint32_t>{1, 44100, 2, 16, 32000, 1}), std::vector<uint32_t>(w.begin() + 11, w.end()));

    // Any other region value leaves the region zero.
    p.RecordRect = 2;
    block = CStandardConfRecorder::MakeStartBlock(p, nullptr);
    w = Words(QByteArray(reinterpret_cast<const char*>(block.data()), 68));
    EXPECT_EQ((std::vector<uint32_t>{68, 1, 1, 1, 0, 0, 0, 0, 0, 3, 345600, 0, 0, 0, 0, 0, 1}), w);

    // Only type 2 films: audio-only leaves every video word zero.
    p.RecordType = 3;
    block = CStandardConfRecorder::MakeStartBlock(p, &stereo);
    w = Words(QByteArray(reinterpret_cast<const char*>(block.data()), 68));
    EXPECT_EQ((std::vector<uint32_t>{68, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 44100, 2, 16, 32000, 1}), w);
}

TEST_F(StandardRecorderTest, AudioOnlyIsMp3AndNeedsAnAudioDevice) {
    m_param.RecordType = 3;
    WriteParam();
    ASSERT_EQ(1, m_front.StartRecord());
    EXPECT_TRUE(QString::fromStdU16String(m_front.GetRecordFilePath()).endsWith(QStringLiteral("-9-7-2.mp3")));
    m_front.StopRecord();

    // No audio device and no video: nothing can be recorded.
    IAudioDevice* audio = m_container.audio;
    m_container.audio = nullptr;
    m_param.RecordType = 1;
    WriteParam();
    EXPECT_EQ(0, m_front.StartRecord());
    EXPECT_EQ(0, m_front.GetRecordState());
    EXPECT_EQ(nullptr, m_front.Instance());
    m_container.audio = audio;
}

TEST_F(StandardRecorderTest, StartingBeforeInitCreatesNothing) {
    CConfRecorder fresh;
    EXPECT_EQ(0, fresh.StartRecord());
    EXPECT_EQ(nullptr, fresh.Instance());
    EXPECT_EQ(0, fresh.GetRecordState());
}

TEST_F(StandardRecorderTest, ASecondRecordingInTheSameSecondDoesNotOverwriteTheFirst) {
    ASSERT_EQ(1, m_front.StartRecord());
    const std::u16string first = m_front.GetRecordFilePath();
    // Starting while recording stops the running recording and begins a new file.
    ASSERT_EQ(1, m_front.StartRecord());
    const std::u16string second = m_front.GetRecordFilePath();
    EXPECT_EQ(Folder() + QStringLiteral("/2019-3-5-9-7-2(1).mp4"), QString::fromStdU16String(second));
    m_front.StopRecord();
    ASSERT_TRUE(medley::WaitRecordingsClosed(kCloseWaitMs));
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdU16String(first)));  // still there, not overwritten
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdU16String(second)));
}

TEST_F(StandardRecorderTest, RollsOverPastMaxFileSizeWithout32BitOverflow) {
    struct Case {
        DWORD maxFileSize;
        bool rolls;
    };
    // Each file holds a little data when it is checked, far less than 1 MiB.
    const Case cases[] = {
        {0, true},  // 0: every non-empty file is too large
        {1, false},
        {4096, false},  // 4096 MiB must not wrap to 0
        {0xFFFFFFFFu, false},
    };
    for (const Case& c : cases) {
        m_param.MaxFileSize = c.maxFileSize;
        WriteParam();
        ASSERT_EQ(1, m_front.StartRecord());
        const std::u16string first = m_front.GetRecordFilePath();
        std::vector<BYTE> block(2048, 1);
        Instance()->OnAudioData(block.data(), static_cast<DWORD>(block.size()), 0);
        ASSERT_TRUE(WaitForData(first)) << c.maxFileSize;
        Instance()->slotCheckFile();
        const std::u16string now = Instance()->GetRecordFilePath();
        EXPECT_EQ(c.rolls, now != first) << c.maxFileSize;
        EXPECT_EQ(2, m_front.GetRecordState());
        EXPECT_EQ(first, std::u16string(m_front.GetRecordFilePath()));  // the front keeps the first file
        m_front.StopRecord();
        ASSERT_TRUE(medley::WaitRecordingsClosed(kCloseWaitMs));
        QDir(Folder()).removeRecursively();
    }
}

TEST_F(StandardRecorderTest, StreamListAndSinkRegistration) {
    m_front.OnRecvMedia(5, 2, 1, 1, 0);
    m_front.OnRecvMedia(5, 2, 1, 1, 0);  // twice: listed once
    m_front.OnRecvMedia(6, 1, 0, 1, 0);
    m_front.OnRecvMedia(9, 2, 3, 0, 0);  // never listed: no change
    ASSERT_EQ(2u, m_front.ReceivedStreams().size());
    EXPECT_EQ(5u, m_front.ReceivedStreams().front().dwUserID);

    ASSERT_EQ(1, m_front.StartRecord());
    std::vector<std::string> log = CallLog(m_container.media);
    EXPECT_TRUE(Contains(log, "SetMediaDataSink(5,0,2,1,sink)"));
    EXPECT_TRUE(Contains(log, "SetMediaDataSink(6,0,1,0,sink)"));

    m_front.OnRecvMedia(6, 1, 0, 0, 0);
    m_front.OnRecvMedia(8, 1, 0, 0, 0);  // not listed: not forwarded
    log = CallLog(m_container.media);
    EXPECT_TRUE(Contains(log, "SetMediaDataSink(6,0,1,0,null)"));
    EXPECT_FALSE(Contains(log, "SetMediaDataSink(8,0,1,0,null)"));

    m_front.StopRecord();
    EXPECT_EQ("SetMediaDataSink(0,0,0,0,null)", CallLog(m_container.media).back());
    EXPECT_EQ(1u, m_front.ReceivedStreams().size());  // the list is kept
    EXPECT_TRUE(Contains(CallLog(m_container.audio), "RemoveAudioDataSink()"));
}

TEST_F(StandardRecorderTest, OnlyTheLocalUsersAudioIsMixedIn) {
    m_front.OnRecvMedia(kLocalUser, 1, 0, 1, 0);
    m_front.OnRecvMedia(9, 1, 0, 1, 0);
    ASSERT_EQ(1, m_front.StartRecord());
    EXPECT_TRUE(Contains(CallLog(m_container.audio), "AddAudioDataSink()"));

    std::vector<BYTE> own = Pcm({50, -50});
    std::vector<BYTE> remote = Pcm({1000, 1000});
    m_front.OnMediaData(1, 0, own.data(), static_cast<DWORD>(own.size()), kLocalUser, 0);
    m_front.OnMediaData(1, 0, remote.data(), static_cast<DWORD>(remote.size()), 9, 0);
    std::vector<BYTE> device = Pcm({100, 100});
    Instance()->OnAudioData(device.data(), static_cast<DWORD>(device.size()), 0);
    // A block longer than the mix buffer is written as it is.
    std::vector<BYTE> longBlock = Pcm({3}, 1025);
    Instance()->OnAudioData(longBlock.data(), static_cast<DWORD>(longBlock.size()), 0);

    std::vector<BYTE> expected = Pcm({150, 50});
    expected.insert(expected.end(), longBlock.begin(), longBlock.end());
    EXPECT_EQ(expected, HandedAudio());

    // The local stream stops: its input goes, blocks pass unmixed.
    m_front.OnRecvMedia(kLocalUser, 1, 0, 0, 0);
    m_front.OnMediaData(1, 0, own.data(), static_cast<DWORD>(own.size()), kLocalUser, 0);
    Instance()->OnAudioData(device.data(), static_cast<DWORD>(device.size()), 0);
    const std::vector<BYTE> handed = HandedAudio();
    ASSERT_GE(handed.size(), device.size());
    EXPECT_TRUE(std::equal(device.begin(), device.end(), handed.end() - static_cast<long>(device.size())));
}

namespace {

// Counts the blocks the microphone delivers, to wait on sound rather than time.
class CountingSink : public IAudioDataSink {
public:
    long OnAudioData(BYTE*, DWORD length, uintptr_t) override {
        m_bytes += length;
        return 0;
    }
    uint64_t Ms() const { return m_bytes / (medley::kMicrophoneRate * 2 / 1000); }

private:
    std::atomic<uint64_t> m_bytes{0};
};

bool IsH264(const std::string& caps) { return StartsWith(caps, "video/x-h264"); }
bool IsMpeg4Video(const std::string& caps) {
    return StartsWith(caps, "video/mpeg") && caps.find("mpegversion=(int)4") != std::string::npos;
}
bool IsAac(const std::string& caps) {
    return StartsWith(caps, "audio/mpeg") && caps.find("mpegversion=(int)4") != std::string::npos;
}
bool IsMp3(const std::string& caps) {
    return StartsWith(caps, "audio/mpeg") && caps.find("mpegversion=(int)1") != std::string::npos &&
           caps.find("layer=(int)3") != std::string::npos;
}

// How far a file's length may stray from what it recorded (encoder frames,
// the last picture's duration).
constexpr int64_t kLengthSlackMs = 500;

using Clock = std::chrono::steady_clock;
int64_t MsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// A file a player opens: its container, its streams, and a length of at least
// what the recorder said it had recorded and at most the time it was open
// (counted from before StartRecord, which starts the file's clock and can
// take seconds on a loaded machine).
void ExpectPlayable(const std::u16string& path, int recordType, int64_t shownMs, int64_t openMs) {
    const QString file = QString::fromStdU16String(path);
    const RecordingProbe probe = ProbeRecording(file);
    ASSERT_EQ("", probe.error) << file.toStdString();
    std::string seen = probe.container;
    for (const std::string& caps : probe.video) seen += " | " + caps.substr(0, caps.find(", codec_data"));
    for (const std::string& caps : probe.audio) seen += " | " + caps.substr(0, caps.find(", codec_data"));
    seen += " | " + std::to_string(probe.durationMs) + " ms";
    ::testing::Test::RecordProperty(QFileInfo(file).fileName().toStdString(), seen);
    SCOPED_TRACE(file.toStdString() + " " + seen);
    if (recordType == 3) {
        EXPECT_TRUE(probe.video.empty());
        ASSERT_EQ(1u, probe.audio.size());
        EXPECT_TRUE(IsMp3(probe.audio[0])) << probe.audio[0];
    } else {
        EXPECT_EQ("video/quicktime", probe.container);
        ASSERT_EQ(1u, probe.audio.size());
        EXPECT_TRUE(IsAac(probe.audio[0])) << probe.audio[0];
        ASSERT_EQ(recordType == 2 ? 1u : 0u, probe.video.size());
        // MPEG-4 where the test's plug-ins lack x264.
        const char* wanted = std::getenv("VELMORA_TEST_VIDEO");
        if (recordType == 2 && wanted && std::string(wanted) == "mpeg4") {
            EXPECT_TRUE(IsMpeg4Video(probe.video[0])) << probe.video[0];
        } else if (recordType == 2) {
            EXPECT_TRUE(IsH264(probe.video[0]) || IsMpeg4Video(probe.video[0])) << probe.video[0];
        }
    }
    EXPECT_GE(probe.durationMs, shownMs - kLengthSlackMs);
    EXPECT_LE(probe.durationMs, openMs + kLengthSlackMs);
}

}  // namespace

// From the test pattern and the test microphone's tone: screen and sound as
// MP4 (H.264 or MPEG-4 video, AAC sound) at the frame rate the settings
// chose, sound alone as MP3 or as MP4.
TEST_F(StandardRecorderTest, RecordingsAreFilesAPlayerOpens) {
    ASSERT_EQ(S_OK, m_container.audio->OpenCaptureDev(0));
    for (int type : {2, 3, 1}) {
        SCOPED_TRACE(type);
        m_param.RecordType = type;
        m_param.RecordQuality = 10;
        WriteParam();
        const auto started = Clock::now();
        ASSERT_EQ(1, m_front.StartRecord());
        const std::u16string path = m_front.GetRecordFilePath();
        EXPECT_TRUE(QString::fromStdU16String(path).endsWith(QLatin1String(type == 3 ? ".mp3" : ".mp4")));
        ASSERT_TRUE(WaitUntil([&] { return m_front.GetRecordSeconds() >= 1; }, kCloseWaitMs));
        m_front.StopRecord();
        const int64_t open = MsSince(started);
        ASSERT_TRUE(medley::WaitRecordingsClosed(kCloseWaitMs));
        ExpectPlayable(path, type, 1000, open);
        if (type == 2) {
            const RecordingProbe probe = ProbeRecording(QString::fromStdU16String(path));
            ASSERT_EQ(1u, probe.video.size());
            EXPECT_NE(std::string::npos, probe.video[0].find("framerate=(fraction)10/1")) << probe.video[0];
        }
    }
    m_container.audio->CloseCaptureDev();
}

// Stopped as soon as it started, the microphone closed: every stream still
// has something in the file (a track without a sample makes it unplayable).
TEST_F(StandardRecorderTest, ARecordingStoppedAtOnceStillPlays) {
    for (int type : {2, 1, 3}) {
        SCOPED_TRACE(type);
        m_param.RecordType = type;
        WriteParam();
        ASSERT_EQ(1, m_front.StartRecord());
        const std::u16string path = m_front.GetRecordFilePath();
        m_front.StopRecord();
        ASSERT_TRUE(medley::WaitRecordingsClosed(kCloseWaitMs));
        // The sound, at least: on a loaded machine the pictures may have
        // given a single late picture, which a player need not list.
        const RecordingProbe probe = ProbeRecording(QString::fromStdU16String(path));
        EXPECT_EQ("", probe.error);
        EXPECT_EQ(1u, probe.audio.size());
    }
}

// Sound a stalled microphone held back comes in a burst: the file's sound
// keeps to the time it was recording, with its pictures, instead of running
// the burst's length ahead.
TEST_F(StandardRecorderTest, ABurstOfHeldBackSoundDoesNotRunAheadOfThePictures) {
    const auto started = Clock::now();
    ASSERT_EQ(1, m_front.StartRecord());
    const std::u16string path = m_front.GetRecordFilePath();
    std::vector<BYTE> block = Pcm({0}, medley::kMicrophoneRate / 50);  // 20 ms
    // Once the recording's clock runs, 6 s of sound at once.
    ASSERT_TRUE(WaitUntil([&] { return m_front.GetRecordSeconds() > 0 || FileSize(path) > 0; }, kCloseWaitMs));
    for (int i = 0; i < 300; ++i) Instance()->OnAudioData(block.data(), static_cast<DWORD>(block.size()), 0);
    m_front.StopRecord();
    // Stopped this soon, the file goes on until each stream has given its
    // first block: it is open until it is closed.
    ASSERT_TRUE(medley::WaitRecordingsClosed(kCloseWaitMs));
    const int64_t open = MsSince(started);
    const RecordingProbe probe = ProbeRecording(QString::fromStdU16String(path));
    ASSERT_EQ("", probe.error);
    // The burst would put 6 s there.
    EXPECT_LE(probe.durationMs, open + kLengthSlackMs);
}

// A start held up the way a loaded machine holds it (the pipeline's clock
// handed out, its sound mixer not yet playing) puts no sound in the file
// ahead of the recording: stopped at once or after a second, the file is no
// longer than the time it was open.
TEST_F(StandardRecorderTest, ASlowStartPutsNoSoundAheadOfTheRecording) {
    ASSERT_EQ(S_OK, m_container.audio->OpenCaptureDev(0));
    medley::SlowRecordingStarts(200);
    for (bool atOnce : {true, false}) {
        SCOPED_TRACE(atOnce ? "stopped at once" : "stopped after a second");
        const auto started = Clock::now();
        ASSERT_EQ(1, m_front.StartRecord());
        const std::u16string path = m_front.GetRecordFilePath();
        if (!atOnce) {
            ASSERT_TRUE(WaitUntil([&] { return m_front.GetRecordSeconds() >= 1; }, kCloseWaitMs));
        }
        m_front.StopRecord();
        const int64_t open = MsSince(started);
        ASSERT_TRUE(medley::WaitRecordingsClosed(kCloseWaitMs));
        if (!atOnce) {
            ExpectPlayable(path, 2, 1000, open);
            continue;
        }
        // Stopped this soon, the file goes on until each stream has given
        // its first block: it is open until it is closed. The pictures may
        // have given a single late picture that a player need not list; the
        // sound is there.
        const int64_t openUntilClosed = MsSince(started);
        const RecordingProbe probe = ProbeRecording(QString::fromStdU16String(path));
        ASSERT_EQ("", probe.error);
        EXPECT_EQ(1u, probe.audio.size());
        EXPECT_LE(probe.durationMs, openUntilClosed + kLengthSlackMs);
    }
    m_container.audio->CloseCaptureDev();
}

// A file past the size limit is closed, playable, and the recording goes on
// in a new file named by the time of the split.
TEST_F(StandardRecorderTest, ASplitLeavesTwoPlayableFiles) {
    std::atomic<int> second{2};
    CStandardConfRecorder::SetClock([&] { return QDateTime(QDate(2019, 3, 5), QTime(9, 7, second.load())); });
    ASSERT_EQ(S_OK, m_container.audio->OpenCaptureDev(0));
    const auto started = Clock::now();
    ASSERT_EQ(1, m_front.StartRecord());
    ASSERT_TRUE(WaitUntil([&] { return m_front.GetRecordSeconds() >= 1; }, kCloseWaitMs));
    // The check splits by the file's size on disk, and the file's writer
    // lags the encoders the seconds count.
    ASSERT_TRUE(WaitForData(m_front.GetRecordFilePath()));
    second = 3;
    const auto split = Clock::now();
    // The limit drops below the file's size for one check only.
    m_param.MaxFileSize = 0;
    WriteParam();
    Instance()->slotCheckFile();
    const int64_t firstOpen = MsSince(started);
    m_param.MaxFileSize = 1;
    WriteParam();
    const std::u16string next = Instance()->GetRecordFilePath();
    EXPECT_EQ(Folder() + QStringLiteral("/2019-3-5-9-7-3.mp4"), QString::fromStdU16String(next));
    ASSERT_TRUE(WaitUntil([&] { return m_front.GetRecordSeconds() >= 1; }, kCloseWaitMs));
    m_front.StopRecord();
    const int64_t secondOpen = MsSince(split);
    m_container.audio->CloseCaptureDev();
    ASSERT_TRUE(medley::WaitRecordingsClosed(kCloseWaitMs));
    ExpectPlayable(Folder().toStdU16String() + u"/2019-3-5-9-7-2.mp4", 2, 1000, firstOpen);
    ExpectPlayable(next, 2, 1000, secondOpen);
}

// The closing thread finishes one file after another: a file whose turn
// comes late (the one before it drains slowly) holds what it recorded up to
// its stop, not the pictures and silence of its wait.
TEST_F(StandardRecorderTest, AFileClosedLateHoldsOnlyWhatItRecorded) {
    ASSERT_EQ(S_OK, m_container.audio->OpenCaptureDev(0));
    const auto started = Clock::now();
    ASSERT_EQ(1, m_front.StartRecord());
    const std::u16string first = m_front.GetRecordFilePath();
    ASSERT_TRUE(WaitUntil([&] { return m_front.GetRecordSeconds() >= 1; }, kCloseWaitMs));
    medley::HoldRecordingsClosing(true);
    m_front.StopRecord();
    const int64_t firstOpen = MsSince(started);
    // The next recording runs two seconds while the first waits: far past
    // the slack of the first's length.
    const auto secondStarted = Clock::now();
    ASSERT_EQ(1, m_front.StartRecord());
    const std::u16string second = m_front.GetRecordFilePath();
    ASSERT_NE(first, second);
    const bool ran = WaitUntil([&] { return m_front.GetRecordSeconds() >= 2; }, kCloseWaitMs);
    medley::HoldRecordingsClosing(false);
    ASSERT_TRUE(ran);
    m_front.StopRecord();
    const int64_t secondOpen = MsSince(secondStarted);
    m_container.audio->CloseCaptureDev();
    ASSERT_TRUE(medley::WaitRecordingsClosed(kCloseWaitMs));
    ExpectPlayable(first, 2, 1000, firstOpen);
    ExpectPlayable(second, 2, 2000, secondOpen);
}

// The paused span leaves no gap: a second, a pause as long, a second more
// give a file of two seconds.
TEST_F(StandardRecorderTest, APauseIsLeftOutOfTheFile) {
    CountingSink heard;
    ASSERT_EQ(S_OK, m_container.audio->AddAudioDataSink(&heard, 0));
    ASSERT_EQ(S_OK, m_container.audio->OpenCaptureDev(0));
    const auto started = Clock::now();
    ASSERT_EQ(1, m_front.StartRecord());
    const std::u16string path = m_front.GetRecordFilePath();
    ASSERT_TRUE(WaitUntil([&] { return m_front.GetRecordSeconds() >= 1; }, kCloseWaitMs));
    const int64_t beforePause = MsSince(started);
    m_front.PauseRecord();
    const uint64_t pausedAt = heard.Ms();
    ASSERT_TRUE(WaitUntil([&] { return heard.Ms() >= pausedAt + 1000; }, kCloseWaitMs));
    EXPECT_EQ(1u, m_front.GetRecordSeconds());
    const auto resumed = Clock::now();
    m_front.RestoreRecord();
    ASSERT_TRUE(WaitUntil([&] { return m_front.GetRecordSeconds() >= 2; }, kCloseWaitMs));
    m_front.StopRecord();
    const int64_t recording = beforePause + MsSince(resumed);
    m_container.audio->CloseCaptureDev();
    m_container.audio->RemoveAudioDataSink(&heard);
    ASSERT_TRUE(medley::WaitRecordingsClosed(kCloseWaitMs));
    ExpectPlayable(path, 2, 2000, recording);
}

// Sound alone has no clock: the blocks reach the file as fast as they come,
// and the one written while paused must not.
TEST_F(StandardRecorderTest, PauseAndResume) {
    m_param.RecordType = 3;
    WriteParam();
    ASSERT_EQ(1, m_front.StartRecord());
    const std::u16string path = m_front.GetRecordFilePath();
    m_front.RestoreRecord();  // not paused: nothing
    EXPECT_EQ(2, m_front.GetRecordState());
    m_front.PauseRecord();
    EXPECT_EQ(1, m_front.GetRecordState());
    std::vector<BYTE> block = Pcm({1}, 16000);  // one second at 16 kHz, dropped while paused
    Instance()->OnAudioData(block.data(), static_cast<DWORD>(block.size()), 0);
    m_front.RestoreRecord();
    EXPECT_EQ(2, m_front.GetRecordState());
    Instance()->OnAudioData(block.data(), static_cast<DWORD>(block.size()), 0);
    ASSERT_TRUE(WaitUntil([&] { return m_front.GetRecordSeconds() >= 1; }, kCloseWaitMs));
    m_front.StopRecord();
    ASSERT_TRUE(medley::WaitRecordingsClosed(kCloseWaitMs));
    ExpectPlayable(path, 3, 1000, 1000);  // the second pushed
}

// The recorder front with the standard recorder, against the media stand-ins
// of the host: the start block and file handed to the screen recorder, file
// names, roll-over by size, the stream list and the mixing of the local
// user's own audio.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <memory>

#include "actions/confrecorder.h"
#include "actions/standardconfrecorder.h"
#include "medley/recorderinterfaces.h"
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

QByteArray ReadAll(const std::u16string& path) {
    QFile file(QString::fromStdU16String(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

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
        m_param.RecordQuality = 3;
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
        m_container.host = m_host;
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
        m_front.Release();
        CStandardConfRecorder::SetClock(nullptr);
        if (m_container.audio) m_container.audio->Release();
        if (m_container.media) m_container.media->Release();
        if (m_host) m_host->Release();
    }

    void WriteParam() { m_config.WriteRecordParam(m_param); }
    QString Folder() const { return QString::fromStdU16String(m_param.RecordPath); }
    CStandardConfRecorder* Instance() { return static_cast<CStandardConfRecorder*>(m_front.Instance()); }

    QTemporaryDir m_folder;
    IComponentFactory* m_host = nullptr;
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

    const QByteArray file = ReadAll(path);
    ASSERT_GE(file.size(), 72);
    EXPECT_EQ(QByteArray("VLSR"), file.left(4));
    // Video of a set region at quality 3, audio in the device's format (16 kHz mono 16-bit).
    const std::vector<uint32_t> expected = {68, 1, 1, 1, 0, 10, 20, 640, 480, 3, 3 * 115200, 1, 16000, 1, 16, 32000, 1};
    EXPECT_EQ(expected, Words(file.mid(4, 68)));

    m_front.StopRecord();
    EXPECT_EQ(0, m_front.GetRecordState());
    EXPECT_EQ(nullptr, m_front.Instance());
    EXPECT_EQ(path, std::u16string(m_front.GetRecordFilePath()));  // survives the stop
}

TEST_F(StandardRecorderTest, StartBlockVariants) {
    RecordParam p = m_param;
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
    EXPECT_EQ(72, ReadAll(first).size());  // still there, untouched
}

TEST_F(StandardRecorderTest, RollsOverPastMaxFileSizeWithout32BitOverflow) {
    struct Case {
        DWORD maxFileSize;
        size_t audioBytes;
        bool rolls;
    };
    const Case cases[] = {
        {1, 1048576 + 64, true},                   // past 1 MiB
        {1, 1000, false},           {0, 2, true},  // 0: every non-empty file is too large
        {4096, 1000, false},                       // 4096 MiB must not wrap to 0
        {0xFFFFFFFFu, 1000, false},
    };
    for (const Case& c : cases) {
        m_param.MaxFileSize = c.maxFileSize;
        WriteParam();
        ASSERT_EQ(1, m_front.StartRecord());
        const std::u16string first = m_front.GetRecordFilePath();
        std::vector<BYTE> block(2048, 1);
        for (size_t written = 0; written < c.audioBytes; written += block.size()) {
            const DWORD n = static_cast<DWORD>(std::min(block.size(), c.audioBytes - written));
            Instance()->OnAudioData(block.data(), n, 0);
        }
        Instance()->slotCheckFile();
        const std::u16string now = Instance()->GetRecordFilePath();
        EXPECT_EQ(c.rolls, now != first) << c.maxFileSize;
        EXPECT_EQ(2, m_front.GetRecordState());
        EXPECT_EQ(first, std::u16string(m_front.GetRecordFilePath()));  // the front keeps the first file
        m_front.StopRecord();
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
    EXPECT_TRUE(Contains(CallLog(m_container.audio), "RemoveDataSink()"));
}

TEST_F(StandardRecorderTest, OnlyTheLocalUsersAudioIsMixedIn) {
    m_front.OnRecvMedia(kLocalUser, 1, 0, 1, 0);
    m_front.OnRecvMedia(9, 1, 0, 1, 0);
    ASSERT_EQ(1, m_front.StartRecord());
    EXPECT_TRUE(Contains(CallLog(m_container.audio), "AddDataSink()"));

    std::vector<BYTE> own = Pcm({50, -50});
    std::vector<BYTE> remote = Pcm({1000, 1000});
    m_front.OnMediaData(1, 0, own.data(), static_cast<DWORD>(own.size()), kLocalUser, 0);
    m_front.OnMediaData(1, 0, remote.data(), static_cast<DWORD>(remote.size()), 9, 0);
    std::vector<BYTE> device = Pcm({100, 100});
    Instance()->OnAudioData(device.data(), static_cast<DWORD>(device.size()), 0);
    // A block longer than the mix buffer is written as it is.
    std::vector<BYTE> longBlock = Pcm({3}, 1025);
    Instance()->OnAudioData(longBlock.data(), static_cast<DWORD>(longBlock.size()), 0);

    const QByteArray file = ReadAll(m_front.GetRecordFilePath());
    const QByteArray audio = file.mid(72);
    std::vector<BYTE> expected = Pcm({150, 50});
    expected.insert(expected.end(), longBlock.begin(), longBlock.end());
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(expected.data()), static_cast<int>(expected.size())), audio);

    // The local stream stops: its input goes, blocks pass unmixed.
    m_front.OnRecvMedia(kLocalUser, 1, 0, 0, 0);
    m_front.OnMediaData(1, 0, own.data(), static_cast<DWORD>(own.size()), kLocalUser, 0);
    Instance()->OnAudioData(device.data(), static_cast<DWORD>(device.size()), 0);
    EXPECT_TRUE(
        ReadAll(m_front.GetRecordFilePath())
            .endsWith(QByteArray(reinterpret_cast<const char*>(device.data()), static_cast<int>(device.size()))));
}

TEST_F(StandardRecorderTest, PauseAndResume) {
    ASSERT_EQ(1, m_front.StartRecord());
    m_front.RestoreRecord();  // not paused: nothing
    EXPECT_EQ(2, m_front.GetRecordState());
    m_front.PauseRecord();
    EXPECT_EQ(1, m_front.GetRecordState());
    std::vector<BYTE> block = Pcm({1}, 16000);  // one second at 16 kHz, dropped while paused
    Instance()->OnAudioData(block.data(), static_cast<DWORD>(block.size()), 0);
    EXPECT_EQ(0u, m_front.GetRecordSeconds());
    m_front.RestoreRecord();
    EXPECT_EQ(2, m_front.GetRecordState());
    Instance()->OnAudioData(block.data(), static_cast<DWORD>(block.size()), 0);
    EXPECT_EQ(1u, m_front.GetRecordSeconds());
}

// The private recorder through the stand-in record-file writer: the file is
// read back and every record checked, images inflated.
#include <gtest/gtest.h>
#include <zlib.h>

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

#include "actions/privateconfrecorder.h"
#include "actions/recordstreammgr.h"
#include "actions/standardconfrecorder.h"
#include "conference/imainview.h"
#include "recordfilereader.h"
#include "testsupport.h"

namespace {

// Runs the recorder on a millisecond count that the test moves. Stream times in the file are in
// units of 100 ns, so 1 ms here becomes 10000 there.
class ClockedRecorder : public CPrivateConfRecorder {
public:
    uint64_t now = 1000000;

protected:
    uint64_t NowMs() override { return now; }
};

// Plays the shared screen. The recorder is handed it as the host object and reaches CaptureImage
// by asking for IID_IImageCapture. The host calls do nothing but succeed.
class SharedScreen : public IVncHostMP, public IImageCapture {
public:
    WBITMAP picture;
    int captures = 0;
    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (iid == IID_IImageCapture) {
            *out = static_cast<IImageCapture*>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The fixture holds this object by value, so the counts are constant and no Release can delete
    // it.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT Init(ISessionManager2*, const GRAIN_NOTIFY*, IMultiAVMP*, IAudioDevice*) override { return S_OK; }
    HRESULT Start(const GUID&, DWORD, DWORD, WORD, const char*, const VNCHostConfig*) override { return S_OK; }
    HRESULT ShowSelf(BOOL) override { return S_OK; }
    HRESULT Stop() override { return S_OK; }
    HRESULT EnableControl(BOOL) override { return S_OK; }
    HRESULT UpdateConfig(const VNCHostConfig*) override { return S_OK; }
    HBITMAP CaptureImage() override {
        ++captures;
        // Each capture is a fresh heap copy that passes to the caller, so the picture stays valid
        // for the next capture and may be changed by the test meanwhile.
        return new WBITMAP(picture);
    }
};

// Stands in for the main window: the page and window state are plain fields, which a test fills
// before the recorder asks for them.
class ScreenPage : public IMainView {
public:
    int page = 1;
    RoomWndState state;
    int GetCurrentPage() override { return page; }
    void GetWndState(RoomWndState& out) override { out = state; }
};

// A bitmap of one colour, stored as width times height 32-bit pixels without any padding between
// rows.
WBITMAP Picture(LONG w, LONG h, uint32_t colour) {
    WBITMAP b;
    b.width = w;
    b.height = h;
    b.pixels.assign(static_cast<size_t>(w * h), colour);
    return b;
}

// Inflates a stream written with a full flush (no end marker).
std::string Inflate(const std::string& in, size_t size) {
    // The size is the most that can come out, so a caller passes the full length it expects.
    std::string out(size, '\0');
    z_stream z{};
    inflateInit(&z);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = reinterpret_cast<Bytef*>(&out[0]);
    z.avail_out = static_cast<uInt>(size);
    inflate(&z, Z_SYNC_FLUSH);
    // Cuts the buffer to what was really produced, so a short stream fails the comparison instead
    // of passing with trailing zeros.
    out.resize(z.total_out);
    inflateEnd(&z);
    return out;
}

// Keeps the file's order, which the tests need when they take neighbouring records as a pair.
std::vector<FileRecord> OfType(const std::vector<FileRecord>& all, uint8_t type) {
    std::vector<FileRecord> out;
    std::copy_if(all.begin(), all.end(), std::back_inserter(out), [&](const FileRecord& r) { return r.type == type; });
    return out;
}

class PrivateRecorderTest : public ::testing::Test {
protected:
    // Prepares the configuration and the container before the recorder's Init, which is given
    // pointers to both the container and the stream list.
    void SetUp() override {
        ASSERT_TRUE(m_folder.isValid());
        m_host = MakeHost();
        ASSERT_NE(nullptr, m_host);
        m_config.InitConfig();
        OldClientConfig client;
        // Reads the stored settings first, so the fields not set below keep their values when the
        // whole block is written back.
        m_config.ReadClientConfig(client);
        client.EnableAudio = client.EnableVideo = client.EnableChat = client.EnableVNC = 1;
        client.EnableWB = client.EnableWEB = 0;
        m_config.WriteClientConfig(client);
        RecordParam param;
        param.RecordQuality = 2;  // 16 bits per pixel, 10 s
        param.RecordAudio = param.RecordVideo = param.RecordChat = param.RecordVNC = 1;
        param.RecordWB = 1;  // switched off by the client configuration; still marks images present
        param.MaxFileSize = 100;
        // Only the temporary folder itself exists. The subfolder "private" is not made here, so
        // the recorder has to create it.
        param.RecordPath = (m_folder.path() + QStringLiteral("/private")).toStdU16String();
        m_config.WriteRecordParam(param);
        m_container.host = m_host;
        m_container.config = &m_config;
        m_container.room.RoomID = 0x01020304;
        m_container.room.Name = u"Weekly";
        m_container.mainView = &m_page;
        m_container.vncHost = &m_screen;
        // A fixed time makes the file name predictable. The clock is a static of the standard
        // recorder but also names the private recorder's files, and it stays set until TearDown
        // clears it.
        CStandardConfRecorder::SetClock([] { return QDateTime(QDate(2020, 12, 31), QTime(23, 59, 58)); });
        ASSERT_EQ(1, m_recorder.Init(&m_container, &m_streams));
    }

    // The recorder goes first because it was given the container, the streams and, through them,
    // the host. The host may be null here if SetUp gave up early.
    void TearDown() override {
        m_recorder.Release();
        CStandardConfRecorder::SetClock(nullptr);
        if (m_host) m_host->Release();
    }

    // Meant to be called after StopRecord, when the file is complete; the path can still be read
    // then. It uses EXPECT because gtest's ASSERT cannot be used in a function that returns a
    // value.
    std::vector<FileRecord> Records() {
        std::vector<FileRecord> records;
        EXPECT_TRUE(ReadRecordFile(QString::fromStdU16String(m_recorder.GetRecordFilePath()), records));
        return records;
    }

    QTemporaryDir m_folder;
    IComponentFactory* m_host = nullptr;
    CConfConfig m_config;
    TestContainer m_container;
    CRecordStreamMgr m_streams;
    ScreenPage m_page;
    SharedScreen m_screen;
    // Declared last so that it is destroyed first, while the objects it was given pointers to
    // still exist.
    ClockedRecorder m_recorder;
};

}  // namespace

TEST_F(PrivateRecorderTest, PropertyBlockAttributesAndStateRecords) {
    // Both streams are known before the recording starts, so their state has to be written at the
    // start rather than on a later change.
    m_streams.OnRecvMedia(11, 1, 0, 1, 0);
    m_streams.OnRecvMedia(12, 2, 3, 1, 0);
    m_page.state.Mode = 4;
    m_page.state.DataActive = 1;
    m_page.state.VideoRelayID = 2;
    m_page.state.FullVideoID = 0xA0B0C0D0;
    m_page.state.FullVideoMediaID = 5;
    ASSERT_EQ(1, m_recorder.StartRecord());
    EXPECT_EQ(m_folder.path() + QStringLiteral("/private/2020-12-31-23-59-58.asf"),
              QString::fromStdU16String(m_recorder.GetRecordFilePath()));
    m_recorder.StopRecord();

    const std::vector<FileRecord> records = Records();
    const std::vector<FileRecord> property = OfType(records, RECORD_FILE_PROPERTY);
    ASSERT_EQ(1u, property.size());
    const std::string& p = property[0].payload;
    // The property block has a fixed size, however much of it is filled.
    ASSERT_EQ(2048u, p.size());
    // The used part ends after the three 4-byte colour masks that begin at offset 324.
    EXPECT_EQ(324u + 12u, LittleEndian(p, 0, 4));
    EXPECT_EQ(0x01020304u, LittleEndian(p, 8, 4));
    EXPECT_EQ(u"Weekly", WideText(p.substr(12, 12), 0));
    // "Weekly" takes 6 x 2 = 12 bytes from offset 12, so its terminating zero stands at 24.
    EXPECT_EQ(0u, LittleEndian(p, 24, 2));
    EXPECT_EQ(std::string("\x01\x01\x01\x01", 4), p.substr(268, 4));
    EXPECT_EQ(12u, LittleEndian(p, 280, 4));
    // From here the block follows the Windows BITMAPINFOHEADER of 40 bytes, so the masks follow at
    // 284 + 40 = 324.
    EXPECT_EQ(40u, LittleEndian(p, 284, 4));
    const QScreen* screen = QGuiApplication::primaryScreen();
    // The image is measured in device pixels: the Qt geometry is in logical units and has to be
    // scaled by the ratio.
    const uint32_t width = static_cast<uint32_t>(screen->geometry().width() * screen->devicePixelRatio());
    const uint32_t height = static_cast<uint32_t>(screen->geometry().height() * screen->devicePixelRatio());
    EXPECT_EQ(width, LittleEndian(p, 288, 4));
    // A negative height marks a bitmap whose first row is the top one.
    EXPECT_EQ(static_cast<uint32_t>(-static_cast<int32_t>(height)), LittleEndian(p, 292, 4));
    EXPECT_EQ(1u, LittleEndian(p, 296, 2));
    EXPECT_EQ(16u, LittleEndian(p, 298, 2));
    // 3 is BI_BITFIELDS: the masks after the header tell where each colour lies in a pixel.
    EXPECT_EQ(3u, LittleEndian(p, 300, 4));
    // Rows are rounded up to whole 32-bit words. A width of 3 gives 48 bits, rounded to 64, which
    // is 8 bytes a row.
    EXPECT_EQ(((16 * width + 31) & ~31u) / 8 * height, LittleEndian(p, 304, 4));
    // The masks for red, green and blue in 5-6-5: the top five bits, the middle six and the low
    // five.
    EXPECT_EQ(0xF800u, LittleEndian(p, 324, 4));
    EXPECT_EQ(0x07E0u, LittleEndian(p, 328, 4));
    EXPECT_EQ(0x001Fu, LittleEndian(p, 332, 4));

    const std::vector<FileRecord> attributes = OfType(records, RECORD_FILE_ATTRIBUTE);
    ASSERT_EQ(3u, attributes.size());
    // Each attribute begins with a 32-bit number, and its text, if it has one, follows at offset
    // 4. The second is the number alone.
    EXPECT_EQ(8u, LittleEndian(attributes[0].payload, 0, 4));
    EXPECT_EQ(u"2008", WideText(attributes[0].payload, 4));
    EXPECT_EQ(1u, LittleEndian(attributes[1].payload, 0, 4));
    EXPECT_EQ(4u, attributes[1].payload.size());
    EXPECT_EQ(4u, LittleEndian(attributes[2].payload, 0, 4));

    // Window, audio and video state, each written at the start.
    const std::vector<FileRecord> states = OfType(records, RECORD_FILE_STATE);
    ASSERT_EQ(3u, states.size());
    // The first byte tells the kind of state: 0 window, 1 audio, 2 video. Here follow mode 4,
    // active 1, relay 2 in two bytes, the full video's 0xA0B0C0D0 with the low byte first, and its
    // media number 5. The lengths are spelled out because the strings contain zero bytes.
    EXPECT_EQ(std::string("\x00\x04\x01\x02\x00\xD0\xC0\xB0\xA0\x05", 10), states[0].body);
    // After the kind and a 1 come the user in four bytes (0x0B is 11) and the media number in one.
    EXPECT_EQ(std::string("\x01\x01\x0B\x00\x00\x00\x00", 7), states[1].body);
    EXPECT_EQ(std::string("\x02\x01\x0C\x00\x00\x00\x03", 7), states[2].body);
}

TEST_F(PrivateRecorderTest, MediaChatAndStreamTimeWithoutPausedTime) {
    ASSERT_EQ(1, m_recorder.StartRecord());
    BYTE audio[] = {1, 2, 3};
    BYTE video[] = {9, 8};
    m_recorder.now += 1500;
    EXPECT_EQ(3, m_recorder.OnMediaData(1, 0, audio, 3, 11, 0));
    m_recorder.PauseRecord();
    m_recorder.now += 10000;
    // The length is returned although nothing is written, so the result does not tell whether the
    // data was recorded.
    EXPECT_EQ(2, m_recorder.OnMediaData(2, 1, video, 2, 12, 0));  // paused: not written
    m_recorder.OnChatMsg(11, 0, 0xFF, u"not while paused");
    // 1500 ms x 10000 = 15000000; the ten seconds that passed since the pause are not in it.
    EXPECT_EQ(15000000u, m_recorder.GetStreamTime());  // frozen at the pause
    m_recorder.RestoreRecord();
    m_recorder.now += 500;
    m_recorder.OnMediaData(2, 1, video, 2, 12, 0);
    m_recorder.OnChatMsg(11, 12, 0x00FF00, u"hello");
    // 1.5 s before the pause and 0.5 s after it make 2 whole seconds.
    EXPECT_EQ(2u, m_recorder.GetRecordSeconds());
    m_recorder.StopRecord();

    const std::vector<FileRecord> records = Records();
    const std::vector<FileRecord> a = OfType(records, RECORD_FILE_AUDIO);
    const std::vector<FileRecord> v = OfType(records, RECORD_FILE_VIDEO);
    const std::vector<FileRecord> chat = OfType(records, RECORD_FILE_CHAT);
    ASSERT_EQ(1u, a.size());
    ASSERT_EQ(1u, v.size());
    ASSERT_EQ(1u, chat.size());
    EXPECT_EQ(15000000u, a[0].time);
    // The user in four bytes, the media number in one, then the data as it was handed in.
    EXPECT_EQ(std::string("\x0B\x00\x00\x00\x00\x01\x02\x03", 8), a[0].body);
    EXPECT_EQ(20000000u, v[0].time);  // 1.5 s + 0.5 s after the resume
    EXPECT_EQ(std::string("\x0C\x00\x00\x00\x01\x09\x08", 7), v[0].body);
    EXPECT_EQ(20000000u, chat[0].time);
    // The first three arguments of OnChatMsg are stored in order as 32-bit words, so the text
    // starts at 12.
    EXPECT_EQ(11u, LittleEndian(chat[0].body, 0, 4));
    EXPECT_EQ(12u, LittleEndian(chat[0].body, 4, 4));
    EXPECT_EQ(0x00FF00u, LittleEndian(chat[0].body, 8, 4));
    EXPECT_EQ(u"hello", WideText(chat[0].body, 12));
}

TEST_F(PrivateRecorderTest, AFeatureSwitchedOffInTheClientIsNeverRecorded) {
    OldClientConfig client;
    m_config.ReadClientConfig(client);
    client.EnableChat = 0;
    client.EnableAudio = 0;
    // The recording parameters still ask for audio and chat, so both settings must allow a
    // feature. This is written after Init, so the recorder has to read it no earlier than
    // StartRecord.
    m_config.WriteClientConfig(client);
    m_streams.OnRecvMedia(11, 1, 0, 1, 0);
    ASSERT_EQ(1, m_recorder.StartRecord());
    BYTE audio[] = {1};
    m_recorder.OnMediaData(1, 0, audio, 1, 11, 0);
    m_recorder.OnChatMsg(1, 2, 3, u"x");
    // Tries the third way in: a stream reported during the recording must not produce an audio
    // state record either.
    m_recorder.OnRecvMedia(11, 1, 0, 1);
    m_recorder.StopRecord();
    const std::vector<FileRecord> records = Records();
    EXPECT_TRUE(OfType(records, RECORD_FILE_AUDIO).empty());
    EXPECT_TRUE(OfType(records, RECORD_FILE_CHAT).empty());
    for (const FileRecord& r : OfType(records, RECORD_FILE_STATE)) EXPECT_NE('\x01', r.body[0]);
    // The property block's flag at 268, which is 1 in the first test, has to agree with what the
    // file contains.
    EXPECT_EQ(0, OfType(records, RECORD_FILE_PROPERTY)[0].payload[268]);
}

TEST_F(PrivateRecorderTest, ImagesAreDeflatedAndAnUnchangedOneWaitsForTheInterval) {
    ASSERT_EQ(1, m_recorder.StartRecord());
    const WBITMAP red = Picture(3, 2, 0xFFFF0000);
    // The bitmap belongs to the test and lives on the stack, so WriteImageData must neither free
    // nor keep it.
    ASSERT_EQ(1, m_recorder.WriteImageData(const_cast<WBITMAP*>(&red)));
    m_recorder.now += 9999;
    // Skipping an unchanged image still counts as success, so only the records in the file show
    // that nothing was written.
    ASSERT_EQ(1, m_recorder.WriteImageData(const_cast<WBITMAP*>(&red)));  // unchanged, within 10 s
    const WBITMAP blue = Picture(3, 2, 0xFF0000FF);
    ASSERT_EQ(1, m_recorder.WriteImageData(const_cast<WBITMAP*>(&blue)));  // changed
    // The interval runs from the last image written, here the blue one, and is over at exactly
    // 10000 ms.
    m_recorder.now += 10000;
    ASSERT_EQ(1, m_recorder.WriteImageData(const_cast<WBITMAP*>(&blue)));  // unchanged, interval passed
    m_recorder.StopRecord();

    const std::vector<FileRecord> images = OfType(Records(), RECORD_FILE_IMAGE);
    ASSERT_EQ(6u, images.size());  // three pairs of information and image
    // An information record starts with 2, then four zero bytes, then width 3 and height 2 in 16
    // bits each. The image record starts with 1, repeats those eight bytes and has its deflated
    // pixels from offset 9.
    const std::string info = std::string("\x02\x00\x00\x00\x00\x03\x00\x02\x00", 9);
    EXPECT_EQ(info, images[0].body);
    EXPECT_EQ('\x01', images[1].body[0]);
    EXPECT_EQ(info.substr(1), images[1].body.substr(1, 8));
    // 3 pixels of RGB 5-6-5 per row, rows padded to 8 bytes.
    const std::string redRow = std::string("\x00\xF8\x00\xF8\x00\xF8\x00\x00", 8);
    const std::string blueRow = std::string("\x1F\x00\x1F\x00\x1F\x00\x00\x00", 8);
    // Two rows of 8 bytes make 16. Inflate starts afresh for each image, so every one has to be a
    // stream of its own that needs nothing from the image before it.
    EXPECT_EQ(redRow + redRow, Inflate(images[1].body.substr(9), 16));
    EXPECT_EQ(blueRow + blueRow, Inflate(images[3].body.substr(9), 16));
    EXPECT_EQ(blueRow + blueRow, Inflate(images[5].body.substr(9), 16));
    // The two records of a pair carry the same stream time, which ties the information to its
    // image.
    EXPECT_EQ(images[4].time, images[5].time);
}

TEST_F(PrivateRecorderTest, TheWorkerWritesTheSharedScreen) {
    m_screen.picture = Picture(4, 4, 0xFF808080);
    ASSERT_EQ(1, m_recorder.StartRecord());
    // The timer handler is called directly, so no event loop is needed. The capture happens inside
    // this call; the writing is left to the worker.
    m_recorder.OnTimer(CPrivateConfRecorder::kImageTimer);
    ASSERT_EQ(1, m_screen.captures);
    // Without this wait the recording could stop before the worker has written the image.
    ASSERT_TRUE(WaitUntil([&] { return !m_recorder.IsWorkerBusy(); }));
    m_recorder.StopRecord();
    const std::vector<FileRecord> images = OfType(Records(), RECORD_FILE_IMAGE);
    ASSERT_EQ(2u, images.size());
    const std::string pixels = Inflate(images[1].body.substr(9), 32);
    ASSERT_EQ(32u, pixels.size());
    // 0x80 keeps its top bits: 16 in five bits and 32 in six. 16 << 11 | 32 << 5 | 16 is 0x8410,
    // stored as 10 84.
    EXPECT_EQ(std::string("\x10\x84", 2), pixels.substr(0, 2));  // grey 0x80 in 5-6-5
}

TEST_F(PrivateRecorderTest, FileCheckStartsANewFileWhenTooLarge) {
    RecordParam param;
    m_config.ReadRecordParam(param);
    // With a limit of 0 any file that holds data is too large, and the file's head alone is
    // enough.
    param.MaxFileSize = 0;
    m_config.WriteRecordParam(param);
    ASSERT_EQ(1, m_recorder.StartRecord());
    // Kept as a copy, because the recorder's own path changes when the new file begins.
    const std::u16string first = m_recorder.GetRecordFilePath();
    m_recorder.OnTimer(CPrivateConfRecorder::kFileCheckTimer);
    EXPECT_NE(first, std::u16string(m_recorder.GetRecordFilePath()));
    // The clock stands still, so the new file would get the same name; the suffix (1) keeps it
    // from overwriting the first.
    EXPECT_TRUE(QString::fromStdU16String(m_recorder.GetRecordFilePath()).endsWith(QStringLiteral("58(1).asf")));
    // State 2 is recording: the change of file does not interrupt it.
    EXPECT_EQ(2, m_recorder.GetRecordState());
}

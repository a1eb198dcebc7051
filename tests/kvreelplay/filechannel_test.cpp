// The data channels against a recording session: the blocks a file goes out
// in, a block kept over E_PENDING, resuming and repairing on the receiving
// side, and one end report per channel with its cause.
#include "filechannel.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "../kvlink/heapmsgbuffer.h"
#include "recordingsessions.h"

using namespace kvreelplay;

namespace {

// One end report as the callback received it: the code comes from wParam and the file id from
// lParam.
struct Report {
    uint32_t code;
    uint32_t fileId;
};
// Global because the callback is a plain function with no access to the fixture. It must be
// emptied before each count; SetUp does so per test, the loops per case.
std::vector<Report> g_reports;

HRESULT OnReport(const void*, DWORD message, WPARAM code, LPARAM fileId, DWORD, DWORD) {
    EXPECT_EQ(message, 1125u);
    g_reports.push_back({static_cast<uint32_t>(code), static_cast<uint32_t>(fileId)});
    return S_OK;
}

// Messages are read as little-endian, with the type in the first two bytes.
uint16_t TypeOf(const std::vector<BYTE>& m) { return static_cast<uint16_t>(m[0] | (m[1] << 8)); }
// The top byte is cast before the shift, since a byte of 0x80 or more moved up by 24 would
// overflow a signed int. Nothing checks the length: the message must hold four bytes from the
// given position.
uint32_t U32(const std::vector<BYTE>& m, size_t at) {
    return m[at] | (m[at + 1] << 8) | (m[at + 2] << 16) | (static_cast<uint32_t>(m[at + 3]) << 24);
}

// The members are public because the lambdas in the failure table reach them through a Channel
// reference, which protected access would not allow from the derived test classes.
class Channel : public ::testing::Test {
public:
    void SetUp() override {
        std::string templ = ::testing::TempDir() + "channelXXXXXX";
        // mkdtemp replaces the X characters in the string itself, so it needs the writable buffer,
        // and dir is taken from it afterwards.
        ASSERT_NE(mkdtemp(&templ[0]), nullptr);
        dir = templ;
        ASSERT_TRUE(writer.Init(&sessions, nullptr, nullptr));
        g_reports.clear();
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
        // The channels are locals of the test bodies and are gone by now, so a buffer still live
        // here was leaked by one of them.
        EXPECT_EQ(buffers.Live(), 0);
    }
    std::string Path(const char* name) const { return dir + "/" + name; }
    static std::string Bytes(size_t n) {
        std::string s(n, '\0');
        // The i / 251 term keeps the pattern from repeating every 256 bytes. Without it the byte
        // at 0xC000 would equal byte 0 and a block sent twice would look right; with it that byte
        // is 195 and byte 0 is 0.
        for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 7 + i / 251);
        return s;
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Types of what was sent, in order.
    std::vector<uint16_t> Types() const {
        std::vector<uint16_t> out;
        for (const auto& s : sessions.sent) out.push_back(TypeOf(s.bytes));
        return out;
    }
    template <class C>
    void Make(C& channel, uint32_t size, const std::string& path, uint32_t mode, uint32_t append = 0) {
        // A failed ASSERT in here leaves only Make, not the test that called it.
        ASSERT_TRUE(channel.Init(&buffers, &sessions, &writer));
        // 9 is the file id that comes back in the reports and 4 the session; the handlers called
        // later must carry the same session number to have an effect.
        ASSERT_TRUE(channel.Setup(9, 77, size, path, mode, append, 0, 4, report));
        EXPECT_EQ(channel.State(), CHANNEL_SETUP);
    }

    std::string dir;
    RecordingSessions sessions;
    HeapMsgBufferAllocator buffers;
    // Declared after sessions and so destroyed before it, as it was given a pointer to it in
    // SetUp.
    CFileMsgProcessor writer;
    GRAIN_NOTIFY report = MakeCallbackNotify(&OnReport, 1125, 0);
};

}  // namespace

TEST_F(Channel, SendingGoesOutInBlocksOfAtMost0xC000ThenEnds) {
    // Each size is paired with the block lengths expected for it. One byte over the limit gives a
    // full block and a block of 1; an empty file gives no block at all.
    const struct {
        size_t size;
        std::vector<uint32_t> blocks;
    } cases[] = {
        {0, {}},
        {100, {100}},
        {kMaxBlockBytes, {kMaxBlockBytes}},
        {kMaxBlockBytes + 1, {kMaxBlockBytes, 1}},
        {3 * kMaxBlockBytes - 5, {kMaxBlockBytes, kMaxBlockBytes, kMaxBlockBytes - 5}},
    };
    for (const auto& c : cases) {
        sessions.sent.clear();
        g_reports.clear();
        const std::string data = Bytes(c.size);
        // The stream is a temporary, so the file is written and closed at the end of this
        // statement, before the channel opens it.
        std::ofstream(Path("src"), std::ios::binary) << data;
        CFileSendChannel channel;
        Make(channel, static_cast<uint32_t>(c.size), Path("src"), 1);
        channel.OnConnected(4);
        EXPECT_EQ(Types(), std::vector<uint16_t>{DATA_SEND_BIND}) << c.size;
        EXPECT_EQ(channel.State(), CHANNEL_SEEK);
        EXPECT_EQ(channel.OnSeek(0, 4), 1);
        // The whole file goes out inside the one OnSeek call. The 2 stands for the bind message in
        // front and DATA_END behind, which is why block i is found at sent[i + 1].
        ASSERT_EQ(sessions.sent.size(), c.blocks.size() + 2) << c.size;
        std::string got;
        uint32_t offset = 0;
        for (size_t i = 0; i < c.blocks.size(); ++i) {
            const auto& m = sessions.sent[i + 1].bytes;
            ASSERT_EQ(TypeOf(m), DATA_BLOCK);
            EXPECT_EQ(U32(m, 6), offset);
            EXPECT_EQ(U32(m, 10), c.blocks[i]);
            // The file's bytes start at 14, after the offset at 6 and the length at 10.
            got.append(m.begin() + 14, m.end());
            offset += c.blocks[i];
        }
        EXPECT_EQ(got, data) << c.size;
        EXPECT_EQ(TypeOf(sessions.sent.back().bytes), DATA_END);
        // CHANNEL_DONE on the sending side only means that DATA_END is out; the report and the
        // closing of the session wait for the acknowledgement.
        EXPECT_EQ(channel.State(), CHANNEL_DONE);
        EXPECT_TRUE(g_reports.empty());
        // The receiver's DATA_ACK ends it.
        EXPECT_EQ(channel.OnReceivedAll(4), 1);
        ASSERT_EQ(g_reports.size(), 1u);
        EXPECT_EQ(g_reports[0].code, CHANNEL_REPORT_DONE);
        EXPECT_EQ(g_reports[0].fileId, 9u);
        EXPECT_EQ(sessions.closed, std::vector<WORD>{4});
        // Cleared while the channel still exists, so a second close from its destructor would show
        // up in the next case's list.
        sessions.closed.clear();
    }
}

TEST_F(Channel, ABlockRefusedWithPendingIsSentAgainOrDroppedByASeek) {
    const std::string data = Bytes(2 * kMaxBlockBytes + 10);
    std::ofstream(Path("src"), std::ios::binary) << data;
    CFileSendChannel channel;
    Make(channel, static_cast<uint32_t>(data.size()), Path("src"), 1);
    channel.OnConnected(4);
    // Second block refused: kept.
    sessions.results = {S_OK, E_PENDING};
    // The prepared results answer the block sends in turn: the first is taken, the second refused.
    // A refused message does not appear in sent.
    channel.OnSeek(0, 4);
    EXPECT_EQ(sessions.sent.size(), 2u);  // bind, first block
    // The kept block is already counted here although it has not gone out, so this is not a count
    // of delivered bytes.
    EXPECT_EQ(channel.BytesDone(), 2 * kMaxBlockBytes);
    // Writable again: the same block, at its offset, then the rest.
    channel.OnWritable(5);  // another session: nothing
    EXPECT_EQ(sessions.sent.size(), 2u);
    channel.OnWritable(4);
    // Two earlier messages plus the kept block, the last 10 bytes and DATA_END make five.
    ASSERT_EQ(sessions.sent.size(), 5u);
    EXPECT_EQ(U32(sessions.sent[2].bytes, 6), kMaxBlockBytes);
    EXPECT_EQ(U32(sessions.sent[3].bytes, 6), 2 * kMaxBlockBytes);
    EXPECT_EQ(TypeOf(sessions.sent[4].bytes), DATA_END);

    // A seek while a block is kept: from the new offset, the kept block gone.
    CFileSendChannel second;
    sessions.sent.clear();
    Make(second, static_cast<uint32_t>(data.size()), Path("src"), 1);
    second.OnConnected(4);
    sessions.results = {E_PENDING};
    second.OnSeek(0, 4);
    EXPECT_EQ(sessions.sent.size(), 1u);
    // A disconnect only pauses the channel: the kept block stays, and OnWritable does nothing
    // until the reconnect.
    second.OnDisconnected(4);
    EXPECT_TRUE(second.Paused());
    second.OnWritable(4);
    EXPECT_EQ(sessions.sent.size(), 1u);  // paused
    second.OnReconnected(4);
    // The reconnect alone restarts sending, with no new seek: the bind from before, three blocks
    // and DATA_END.
    EXPECT_EQ(sessions.sent.size(), 1u + 3 + 1);
    // A finished sender still answers a seek, here with the last 10 bytes and another DATA_END,
    // which brings five messages to seven.
    second.OnSeek(2 * kMaxBlockBytes, 4);  // asked again after DATA_END
    ASSERT_EQ(sessions.sent.size(), 7u);
    EXPECT_EQ(U32(sessions.sent[5].bytes, 6), 2 * kMaxBlockBytes);
    EXPECT_EQ(U32(sessions.sent[5].bytes, 10), 10u);
}

TEST_F(Channel, ReceivingWritesOnlyWhatContinuesTheFile) {
    const std::string data = Bytes(kMaxBlockBytes + 100);
    CFileRecvChannel channel;
    // Neither sub nor sub/dir exists yet; the receiver has to create them.
    Make(channel, static_cast<uint32_t>(data.size()), Path("sub/dir/out"), 0);
    channel.OnConnected(4);
    EXPECT_EQ(Types(), (std::vector<uint16_t>{DATA_RECV_BIND, DATA_SEEK}));
    EXPECT_EQ(U32(sessions.sent[1].bytes, 6), 0u);
    EXPECT_EQ(channel.State(), CHANNEL_RECEIVING);
    const auto* p = reinterpret_cast<const uint8_t*>(data.data());
    // At a wrong offset: not written, a new DATA_SEEK from the end.
    EXPECT_EQ(channel.OnDataBlock(10, p + 10, 10, 4), 0);
    EXPECT_EQ(TypeOf(sessions.sent.back().bytes), DATA_SEEK);
    EXPECT_EQ(sessions.sent.size(), 3u);
    EXPECT_EQ(channel.OnDataBlock(0, p, kMaxBlockBytes, 4), 1);
    // Reaching past the size, or wrapping 32 bits: ignored without reply.
    EXPECT_EQ(channel.OnDataBlock(kMaxBlockBytes, p, 101, 4), 0);
    // 0xFFFFFFF0 + 0x20 wraps to 0x10 in 32 bits, which a plain sum would take as inside the file.
    // The block before it ends one byte past the size, 101 bytes where 100 are left.
    EXPECT_EQ(channel.OnDataBlock(0xFFFFFFF0u, p, 0x20, 4), 0);
    EXPECT_EQ(sessions.sent.size(), 3u);
    // DATA_END while bytes are missing: ask again from the end.
    channel.OnEndOfData(4);
    ASSERT_EQ(sessions.sent.size(), 4u);
    EXPECT_EQ(U32(sessions.sent[3].bytes, 6), kMaxBlockBytes);
    EXPECT_TRUE(g_reports.empty());
    // The block that completes the file triggers the acknowledgement and the report at once,
    // without waiting for another DATA_END.
    EXPECT_EQ(channel.OnDataBlock(kMaxBlockBytes, p + kMaxBlockBytes, 100, 4), 1);
    EXPECT_EQ(TypeOf(sessions.sent.back().bytes), DATA_ACK);
    EXPECT_EQ(channel.State(), CHANNEL_DONE);
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_EQ(g_reports[0].code, CHANNEL_REPORT_DONE);
    channel.Reset();
    EXPECT_EQ(Read(Path("sub/dir/out")), data);
}

TEST_F(Channel, AReceiverResumesFromWhatIsOnDisk) {
    // The file is 500 bytes in each case. With append set, 200 held bytes make the receiver ask
    // from 200, and 500 held bytes finish it with no block received. 900 held bytes cannot be a
    // beginning of it, so it starts again from 0.
    const struct {
        const char* name;
        size_t onDisk;
        uint32_t append;
        std::vector<uint16_t> sent;
        uint32_t seekFrom;
        bool done;
    } cases[] = {
        {"whole file held", 500, 1, {DATA_RECV_BIND, DATA_SEEK, DATA_ACK}, 500, true},
        {"part held", 200, 1, {DATA_RECV_BIND, DATA_SEEK}, 200, false},
        {"part held, no resume", 200, 0, {DATA_RECV_BIND, DATA_SEEK}, 0, false},
        {"longer stale file", 900, 1, {DATA_RECV_BIND, DATA_SEEK}, 0, false},
    };
    const std::string data = Bytes(900);
    for (const auto& c : cases) {
        sessions.sent.clear();
        g_reports.clear();
        // Opening the stream truncates the file, so nothing of the previous case's length remains.
        std::ofstream(Path("held"), std::ios::binary) << data.substr(0, c.onDisk);
        CFileRecvChannel channel;
        Make(channel, 500, Path("held"), 0, c.append);
        channel.OnConnected(4);
        EXPECT_EQ(Types(), c.sent) << c.name;
        // at() throws if the DATA_SEEK was not sent, where an index would read past the end.
        EXPECT_EQ(U32(sessions.sent.at(1).bytes, 6), c.seekFrom) << c.name;
        EXPECT_EQ(g_reports.size(), c.done ? 1u : 0u) << c.name;
        EXPECT_EQ(channel.BytesDone(), c.seekFrom) << c.name;
    }
}

TEST_F(Channel, EachFailureEndsWithOneReportAndItsCause) {
    std::ofstream(Path("short"), std::ios::binary) << Bytes(1000);
    // The target does not exist, so an open that followed the link could create it and succeed;
    // the receiver is expected to fail instead.
    ASSERT_EQ(::symlink(Path("elsewhere").c_str(), Path("link").c_str()), 0);
    const struct {
        const char* name;
        std::function<void(Channel&)> run;
        uint32_t error;
    } cases[] = {
        {"send: session not created",
         [](Channel& t) {
             CFileSendChannel c;
             t.Make(c, 10, t.Path("short"), 1);
             c.OnCreateFailed(5);  // not ours
             c.OnCreateFailed(4);
         },
         CHANNEL_ERR_CREATE},
        {"send: file missing",
         [](Channel& t) {
             CFileSendChannel c;
             t.Make(c, 10, t.Path("none"), 1);
             c.OnConnected(4);
         },
         CHANNEL_ERR_OPEN},
        {"send: file shorter than offered",
         [](Channel& t) {
             CFileSendChannel c;
             // The file holds 1000 bytes and 5000 are announced. It opens without trouble, and the
             // shortage only shows once a seek asks for data.
             t.Make(c, 5000, t.Path("short"), 1);
             c.OnConnected(4);
             c.OnSeek(0, 4);
         },
         CHANNEL_ERR_SEEK},
        {"send: seek past the size",
         [](Channel& t) {
             CFileSendChannel c;
             t.Make(c, 1000, t.Path("short"), 1);
             c.OnConnected(4);
             c.OnSeek(1001, 4);
         },
         CHANNEL_ERR_SEEK},
        {"send: block refused",
         [](Channel& t) {
             CFileSendChannel c;
             t.Make(c, 1000, t.Path("short"), 1);
             c.OnConnected(4);
             // Unlike E_PENDING, which keeps the block for later, E_FAIL ends the channel.
             t.sessions.results = {E_FAIL};
             c.OnSeek(0, 4);
         },
         CHANNEL_ERR_CLOSED},
        {"receive: session closed",
         [](Channel& t) {
             CFileRecvChannel c;
             t.Make(c, 10, t.Path("r1"), 0);
             c.OnConnected(4);
             c.OnClosed(4);
             // The channel lets go of its session number once the session is closed.
             EXPECT_EQ(c.Session(), 0);
         },
         CHANNEL_ERR_CLOSED},
        {"receive: a link in place of the file",
         [](Channel& t) {
             CFileRecvChannel c;
             t.Make(c, 10, t.Path("link"), 0);
             c.OnConnected(4);
         },
         CHANNEL_ERR_OPEN},
        {"receive: a folder in place of the file",
         [](Channel& t) {
             CFileRecvChannel c;
             t.Make(c, 10, t.dir, 0);
             c.OnConnected(4);
         },
         CHANNEL_ERR_OPEN},
    };
    for (const auto& c : cases) {
        g_reports.clear();
        // Results left over from one case would answer the sends of the next.
        sessions.results.clear();
        c.run(*this);
        // Each case's channel is local to its lambda and already destroyed, so the count of one
        // also covers a report made on destruction.
        ASSERT_EQ(g_reports.size(), 1u) << c.name;
        EXPECT_EQ(g_reports[0].code, CHANNEL_REPORT_FAILED) << c.name;
    }
    // The causes, checked on channels kept alive.
    CFileSendChannel missing;
    Make(missing, 10, Path("none"), 1);
    missing.OnConnected(4);
    EXPECT_EQ(missing.ErrorCode(), CHANNEL_ERR_OPEN);
    EXPECT_EQ(missing.State(), CHANNEL_FAILED);
    CFileSendChannel shortFile;
    Make(shortFile, 5000, Path("short"), 1);
    shortFile.OnConnected(4);
    shortFile.OnSeek(0, 4);
    EXPECT_EQ(shortFile.ErrorCode(), CHANNEL_ERR_SEEK);
    CFileRecvChannel closed;
    Make(closed, 10, Path("r2"), 0);
    // The session closes before it ever connected, and the cause is the same as for one closed
    // later.
    closed.OnClosed(4);
    EXPECT_EQ(closed.ErrorCode(), CHANNEL_ERR_CLOSED);
    EXPECT_EQ(closed.State(), CHANNEL_FAILED);
    // Wrong modes and paths are refused at set-up.
    CFileRecvChannel r;
    ASSERT_TRUE(r.Init(&buffers, &sessions, &writer));
    // A receiver takes mode 0 and a sender mode 1, so each is given the other's here with a usable
    // path. The calls after them have the right mode and a bad path: one without a slash, one
    // empty.
    EXPECT_FALSE(r.Setup(1, 1, 1, Path("x"), 1, 0, 0, 4, report));
    EXPECT_FALSE(r.Setup(1, 1, 1, "noslash", 0, 0, 0, 4, report));
    CFileSendChannel s;
    ASSERT_TRUE(s.Init(&buffers, &sessions, &writer));
    EXPECT_FALSE(s.Setup(1, 1, 1, Path("short"), 0, 0, 0, 4, report));
    EXPECT_FALSE(s.Setup(1, 1, 1, "", 1, 0, 0, 4, report));
    EXPECT_FALSE(s.Init(nullptr, &sessions, &writer));
}

/*
 * Checks how command texts become frames and how frames become callbacks, with a fake session
 * manager in place of a network. Outgoing writes end up in the fake's list of sent frames, or in a
 * queue kept per session when the fake answers E_PENDING. Incoming frames are handed to
 * ProcessMsg, and the recording callback turns each delivered message into a line of text. The
 * size limits, the refusal of damaged input and the order of queued frames are checked at their
 * exact edges.
 */
#include <gtest/gtest.h>
#include <tinyxml.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "conference/confmsgframer.h"
#include "conference/confmsgprocessor.h"
#include "fakesessionmanager.h"
#include "recordingcallback.h"

namespace {

// Every test starts with an initialised processor whose current session is 3, so 3 is the session
// expected wherever a test names no other.
class FramerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(1, m_processor.Init(&m_manager));
        m_processor.SetSessionID(3);
    }

    void Feed(const std::vector<BYTE>& frame) {
        // An empty frame goes in as a null pointer with length zero, whatever data() would return
        // for an empty vector.
        m_processor.ProcessMsg(frame.empty() ? nullptr : frame.data(), static_cast<DWORD>(frame.size()), &m_callback);
    }

    FakeSessionManager m_manager;
    CConfMsgProcessor m_processor;
    RecordingCallback m_callback;
};

TEST_F(FramerTest, LogoutRequestIsTheNineteenBytesOfAnEmptyCmd) {
    EXPECT_EQ(S_OK, m_processor.WriteFrontUserLogoutReq());
    ASSERT_EQ(1u, m_manager.sent.size());
    EXPECT_EQ(3, m_manager.sent[0].session);
    // The explicit length keeps the leading zero flag in the string; without it the constructor
    // would stop at that byte. One flag byte and 18 characters of XML make 19.
    const std::string expected("\0<cmd id=\"30010\" />", 19);
    EXPECT_EQ(std::vector<BYTE>(expected.begin(), expected.end()), m_manager.sent[0].frame);
}

TEST_F(FramerTest, TextsAbove256BytesAreCompressed) {
    CConfMsgFramer framer;
    ASSERT_EQ(1, framer.Init(&m_manager, 1));
    struct Case {
        unsigned length;
        int flag;
    } cases[] = {{1, 0}, {256, 0}, {257, 1}, {65535, 1}};
    for (const Case& c : cases) {
        std::string text(c.length, 'a');
        char* frame = nullptr;
        int frameLength = 0;
        ASSERT_EQ(1, framer.Pack(text.data(), c.length, &frame, &frameLength)) << c.length;
        EXPECT_EQ(c.flag, frame[0]) << c.length;
        std::vector<BYTE> bytes(frame, frame + frameLength);
        if (c.flag == 0) {
            EXPECT_EQ(c.length + 1, static_cast<unsigned>(frameLength));
        }
        EXPECT_EQ(text, FrameText(bytes)) << c.length;
    }
    std::string tooLong(65536, 'a');
    char* frame = nullptr;
    int frameLength = 0;
    // One byte more is refused outright, although this run of equal letters would compress to very
    // little: the limit applies to the text, not to the packed size.
    EXPECT_EQ(0, framer.Pack(tooLong.data(), 65536, &frame, &frameLength));
}

TEST_F(FramerTest, MessageTooLargeIsNotHandedToTheSession) {
    TiXmlElement cmd("cmd");
    cmd.SetAttribute("id", 6515);
    // The padding alone exceeds what Pack accepts, so Write has to fail before any send is tried.
    cmd.SetAttribute("pad", std::string(70000, 'x'));
    EXPECT_EQ(E_FAIL, m_processor.Write(cmd));
    EXPECT_EQ(0, m_manager.sendCalls);
}

// Unpack takes texts of up to 65536 bytes, one more than Pack will produce, and the same limit
// holds for plain and for compressed frames.
TEST_F(FramerTest, UnpackRefusesWhatIsNotAFrameAndNeverOverrunsItsBuffer) {
    CConfMsgFramer framer;
    ASSERT_EQ(1, framer.Init(&m_manager, 1));
    auto unpack = [&](const std::vector<BYTE>& frame, unsigned* length) {
        char* text = nullptr;
        int ok = framer.Unpack(reinterpret_cast<const char*>(frame.data()), static_cast<unsigned>(frame.size()), &text,
                               length);
        if (ok) {
            // The text is terminated just past its length, so a text of 65536 bytes needs a buffer
            // of at least 65537.
            EXPECT_EQ('\0', text[*length]);
        }
        return ok;
    };
    unsigned length = 0;
    // Refused in turn: a flag with no payload, a flag that is neither 0 nor 1, and a payload
    // marked as zlib that does not inflate.
    EXPECT_EQ(0, unpack({0}, &length));
    EXPECT_EQ(0, unpack({2, '<', 'c'}, &length));
    EXPECT_EQ(0, unpack({1, 'n', 'o', 't', 'z'}, &length));
    EXPECT_EQ(1, unpack(PlainFrame(std::string(65535, 'p')), &length));
    EXPECT_EQ(65535u, length);
    EXPECT_EQ(1, unpack(PlainFrame(std::string(65536, 'p')), &length));
    EXPECT_EQ(0, unpack(PlainFrame(std::string(65537, 'p')), &length));
    EXPECT_EQ(1, unpack(ZlibFrame(std::string(65536, 'z')), &length));
    EXPECT_EQ(65536u, length);
    EXPECT_EQ(0, unpack(ZlibFrame(std::string(65537, 'z')), &length));
}

TEST_F(FramerTest, MessageInflatingToExactly65536BytesIsParsed) {
    std::string head = "<cmd id=\"6614\" pad=\"";
    std::string tail = "\" />";
    // The head has 20 characters and the tail 4, so 65512 letters of padding bring the text to the
    // limit exactly.
    std::string text = head + std::string(65536 - head.size() - tail.size(), 'q') + tail;
    ASSERT_EQ(65536u, text.size());
    Feed(ZlibFrame(text));
    EXPECT_EQ(std::vector<std::string>{"OnSilentNotify()"}, m_callback.calls);
}

TEST_F(FramerTest, BrokenFramesProduceNoCallback) {
    // The cases range from missing bytes and an unknown flag to unclosed XML, a wrong root
    // element, a missing id, and well-formed commands that still must not reach the callback. The
    // zlib case gives its length, 18, so that the zero byte inside the tag survives.
    const std::vector<std::vector<BYTE>> frames = {
        {},
        {0},
        {2, '<', 'c', 'm', 'd', ' ', '/', '>'},
        PlainFrame("<msg id=\"6614\" />"),
        PlainFrame("<cmd />"),
        PlainFrame("<cmd id=\"6614\""),
        PlainFrame("<cmd id=\"6621\" />"),
        PlainFrame("<cmd id=\"6530\" />"),
        PlainFrame("<"),
        PlainFrame(" \n\xEF\xBB\xBF<"),
        ZlibFrame(std::string("<\0cmd id=\"6614\" />", 18)),
        PlainFrame("<cmd id=\"6630\"><AutoBrdAudio val=\"1\" /></cmd>"),
    };
    for (const auto& frame : frames) {
        Feed(frame);
        // Each frame is processed a second time to check the return value as well, which Feed
        // discards.
        EXPECT_EQ(0, m_processor.ProcessMsg(frame.data(), static_cast<DWORD>(frame.size()), &m_callback));
    }
    EXPECT_TRUE(m_callback.calls.empty());
}

TEST_F(FramerTest, NullCallbackKeepsTheStoredOne) {
    Feed(PlainFrame("<cmd id=\"6614\" />"));
    auto frame = PlainFrame("<cmd id=\"6614\" />");
    // The message is valid, so the missing callback alone makes this call return 0. It must
    // neither replace the stored pointer nor deliver through it, which is why the count stays at
    // one.
    EXPECT_EQ(0, m_processor.ProcessMsg(frame.data(), static_cast<DWORD>(frame.size()), nullptr));
    EXPECT_EQ(&m_callback, m_processor.GetCallback());
    EXPECT_EQ(1u, m_callback.calls.size());
}

TEST_F(FramerTest, MessageNumbersAreReadModulo65536) {
    Feed(PlainFrame("<cmd id=\"72150\" />"));  // 65536 + 6614
    EXPECT_EQ(std::vector<std::string>{"OnSilentNotify()"}, m_callback.calls);
}

// Values are written as signed decimals: 0xFFFFFFFF goes out as -1 and 0x80000000 as -2147483648.
// Feeding the same frames back must restore the unsigned values.
TEST_F(FramerTest, WordsOfTwoToThe31AndAboveTravelNegative) {
    m_processor.WriteAllowKnockNotify(0xFFFFFFFFu, 1);
    m_processor.WriteAllowKnockNotify(0x80000000u, 0);
    ASSERT_EQ(2u, m_manager.sent.size());
    EXPECT_EQ("<cmd id=\"6504\"><UserID val=\"-1\" /><Allow val=\"1\" /></cmd>", FrameText(m_manager.sent[0].frame));
    EXPECT_EQ("<cmd id=\"6504\"><UserID val=\"-2147483648\" /><Allow val=\"0\" /></cmd>",
              FrameText(m_manager.sent[1].frame));
    Feed(m_manager.sent[0].frame);
    Feed(m_manager.sent[1].frame);
    EXPECT_EQ(
        (std::vector<std::string>{"OnAllowKnockUserNotify(4294967295,1)", "OnAllowKnockUserNotify(2147483648,0)"}),
        m_callback.calls);
}

TEST_F(FramerTest, GuidsAreWrittenUpperCaseInBraces) {
    // The first two bytes of the trailing array form the fourth group, 8C9D, and the other six
    // form the last one.
    const GUID id = {0x0a1b2c3d, 0x4e5f, 0x6a7b, {0x8c, 0x9d, 0xae, 0xbf, 0xc0, 0xd1, 0xe2, 0xf3}};
    m_processor.WriteAckQuickRollCall(1, 2, id);
    EXPECT_EQ(
        "<cmd id=\"6700\"><SrcUserID val=\"1\" /><DstUserID val=\"2\" /><msg id=\"6723\">"
        "<GUID val=\"{0A1B2C3D-4E5F-6A7B-8C9D-AEBFC0D1E2F3}\" /></msg></cmd>",
        m_manager.LastText());
}

// The session passed as an argument serves this one call; the processor's current session must
// still be 3 afterwards.
TEST_F(FramerTest, CloseGroupRoomGoesOnTheNamedSession) {
    std::list<DWORD> rooms = {11, 12};
    m_processor.WriteCloseGroupRoom(rooms, 7);
    ASSERT_EQ(1u, m_manager.sent.size());
    EXPECT_EQ(7, m_manager.sent[0].session);
    EXPECT_EQ(3, m_processor.GetSessionID());
    EXPECT_EQ("<cmd id=\"6525\"><RoomID val=\"11\" /><RoomID val=\"12\" /></cmd>", m_manager.LastText());
}

TEST_F(FramerTest, RefusedSendIsReportedQueuedAndFlushedInOrder) {
    // The fake uses these results up one per send; once they are gone, sends succeed.
    m_manager.results = {E_PENDING};
    EXPECT_EQ(E_PENDING, m_processor.WriteRoomLock(1));
    EXPECT_EQ(E_PENDING, m_processor.WriteRoomMode(2));  // waits behind the first
    // Only the first write reached the manager. Trying the second could have let it overtake the
    // frame already waiting.
    EXPECT_EQ(1, m_manager.sendCalls);
    EXPECT_EQ(2u, m_processor.Framer().PendingCount(3));

    m_processor.SetSessionID(4);  // other sessions are not held up
    EXPECT_EQ(S_OK, m_processor.WriteRoomRecord(1));

    // The first queued frame goes out and the second is refused again, so the flush reports
    // E_PENDING and keeps one frame.
    m_manager.results = {S_OK, E_PENDING};
    EXPECT_EQ(E_PENDING, m_processor.FlushPending(3));
    EXPECT_EQ(1u, m_processor.Framer().PendingCount(3));
    EXPECT_EQ(S_OK, m_processor.FlushPending(3));
    EXPECT_EQ(0u, m_processor.Framer().PendingCount(3));

    std::vector<std::string> texts;
    // The session number in front of each text lets one comparison check session and order
    // together. Session 4 comes first because the frames of session 3 left only with the flushes.
    for (const auto& sent : m_manager.sent) texts.push_back(std::to_string(sent.session) + FrameText(sent.frame));
    EXPECT_EQ((std::vector<std::string>{"4<cmd id=\"6510\"><EnableRecord val=\"1\" /></cmd>",
                                        "3<cmd id=\"6510\"><Lock val=\"1\" /></cmd>",
                                        "3<cmd id=\"6510\"><Mode val=\"2\" /></cmd>"}),
              texts);
}

TEST_F(FramerTest, QueueIsDroppedWhenTheSessionFailsOrCloses) {
    m_manager.results = {E_PENDING};
    m_processor.WriteRoomLock(1);
    m_processor.WriteRoomLock(0);
    m_manager.results = {E_FAIL};
    // A hard failure on the first frame discards the second one too, without trying it.
    EXPECT_EQ(E_FAIL, m_processor.FlushPending(3));
    EXPECT_EQ(0u, m_processor.Framer().PendingCount(3));

    m_manager.results = {E_PENDING};
    m_processor.WriteRoomLock(1);
    m_processor.DiscardPending(3);
    EXPECT_EQ(0u, m_processor.Framer().PendingCount(3));
    // Flushing an empty queue counts as success and sends nothing.
    EXPECT_EQ(S_OK, m_processor.FlushPending(3));
    EXPECT_TRUE(m_manager.sent.empty());
}

TEST_F(FramerTest, FullQueueRefusesFurtherFrames) {
    m_manager.results = {E_PENDING};
    m_processor.WriteCmdSilent();
    // Counting starts at 1 because the write above already holds one place.
    for (size_t i = 1; i < CConfMsgFramer::kMaxPendingFrames; ++i) ASSERT_EQ(E_PENDING, m_processor.WriteCmdSilent());
    // The refused frame is not queued and pushes no older one out, so the count stays at the
    // maximum.
    EXPECT_EQ(E_OUTOFMEMORY, m_processor.WriteCmdSilent());
    EXPECT_EQ(CConfMsgFramer::kMaxPendingFrames, m_processor.Framer().PendingCount(3));
}

// A processor whose Init failed stays callable: writes return E_FAIL, incoming frames are dropped,
// and Release may be called twice.
TEST(FramerWithoutInit, WritesFailAndFramesAreDropped) {
    CConfMsgProcessor processor;
    RecordingCallback callback;
    EXPECT_EQ(0, processor.Init(nullptr));
    EXPECT_EQ(E_FAIL, processor.WriteFrontUserLogoutReq());
    auto frame = PlainFrame("<cmd id=\"6614\" />");
    processor.ProcessMsg(frame.data(), static_cast<DWORD>(frame.size()), &callback);
    EXPECT_TRUE(callback.calls.empty());
    processor.Release();
    processor.Release();
}

}  // namespace

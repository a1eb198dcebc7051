// The whiteboard message codec: exact bytes of what it sends, what it
// accepts and drops, and the chunked document.
#include <gtest/gtest.h>

#include "sketchpadmsgprocessor.h"
#include "wbfakes.h"

namespace {

// Drives one message processor between a session manager that keeps sent frames and a reader that
// records received messages. Incoming cases build a frame by hand, pass it to ProcessMsg through
// Feed, and look at the return value and the recorded calls. Outgoing cases call a Write method
// and compare the bytes in sessions.sent. A frame is one flag byte, 0 for raw or 1 for zlib,
// followed by the body. Every writer except the login request needs an accepted login reply first,
// which LogIn supplies.
class Codec : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(p.Init(&reader, &sessions, &alloc, 9)); }
    void LogIn() {
        std::vector<uint8_t> rep;
        Put16(rep, 0x1510);
        Put16(rep, 0);
        Put16(rep, 0);
        // ProcessMsg hands back the reader's own return value here, so a dropped frame, which
        // gives 0, would fail this check.
        ASSERT_EQ(Feed(RawFrame(rep)), reader.result);
        // The LoginRep call is removed so that a test counts only the calls it causes itself.
        reader.calls.clear();
    }
    int Feed(const std::vector<uint8_t>& frame) {
        return p.ProcessMsg(frame.data(), static_cast<uint32_t>(frame.size()));
    }

    ScriptedSessions sessions;
    HeapMsgBufferAllocator alloc;
    RecordingReader reader;
    // Declared last, so it is destroyed first, while the reader, sessions and allocator it was
    // given pointers to still exist.
    CSketchpadMsgProcessor p;
};

}  // namespace

TEST_F(Codec, LoginRequestIsTwentyEightBytesWithTheGuidAsHeld) {
    const GUID guid = {0x11223344, 0x5566, 0x7788, {0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xF0, 0x01}};
    ASSERT_TRUE(p.WriteLoginReq(0x01020304, 0xA1B2C3D4, guid));  // before any login reply
    ASSERT_EQ(sessions.sent.size(), 1u);
    EXPECT_EQ(sessions.sent[0].session, 9);
    // Integers go out low byte first, so 0x01020304 becomes 04 03 02 01. The first three GUID
    // fields follow the same rule and its last eight bytes keep their order. The body is 2 + 2 + 4
    // + 4 + 16 = 28 bytes, and the flag byte makes 29.
    EXPECT_EQ(sessions.sent[0].frame, RawFrame(Hex("00150000 04030201 D4C3B2A1 44332211 6655 8877 99AABBCCDDEEF001")));
    EXPECT_EQ(sessions.sent[0].frame.size(), 29u);
}

TEST_F(Codec, BeforeTheLoginReplyOnlyTheLoginRequestIsSent) {
    const std::vector<std::pair<const char*, std::function<bool()>>> writers = {
        {"Bye", [&] { return p.WriteBye(); }},
        {"GetDocReq", [&] { return p.WriteGetDocReq(); }},
        {"ClearDoc", [&] { return p.WriteClearDoc(); }},
        {"Insert", [&] { return p.WriteInsertDocNode(2, 0, nullptr, nullptr, "<WBSel Sel=\"1\" />"); }},
        {"Modify", [&] { return p.WriteModifyDocNode("WBSel", "<WBSel Sel=\"1\" />"); }},
        {"Del", [&] { return p.WriteDelDocNode("WBItem ID=1"); }},
    };
    // A refused write must also leave nothing behind: the exact list of six types after the login
    // would show any attempt kept from this loop.
    for (const auto& [name, write] : writers) EXPECT_FALSE(write()) << name;
    EXPECT_TRUE(sessions.sent.empty());
    LogIn();
    for (const auto& [name, write] : writers) EXPECT_TRUE(write()) << name;
    EXPECT_EQ(sessions.Types(), (std::vector<uint16_t>{0x1501, 0x1503, 0x1504, 0x1505, 0x1506, 0x1507}));
    // Bye, GetDocReq and ClearDoc carry no texts, so their bodies are just the type and two more
    // bytes.
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(sessions.Bodies()[i].size(), 4u);
}

TEST_F(Codec, InsertOfTheSelectionHasItsExactBytes) {
    LogIn();
    const std::string xml = "<WBSel Sel=\"5\" />";
    ASSERT_TRUE(p.WriteInsertDocNode(2, 0, nullptr, nullptr, xml.c_str()));
    // Type 0x1505, the two byte arguments 2 and 0, a zero length for each null text, then 0x0012 =
    // 18 for the XML: 17 characters and the NUL. The header up to that length is 10 bytes.
    std::vector<uint8_t> want = Hex("05 15 02 00 00 00 00 00 12 00");
    want.insert(want.end(), xml.begin(), xml.end());
    want.push_back(0);
    ASSERT_EQ(sessions.sent.size(), 1u);
    EXPECT_EQ(sessions.sent[0].frame, RawFrame(want));
    EXPECT_EQ(want.size(), 10u + 18u);
}

TEST_F(Codec, BodiesAbove256BytesAreCompressed) {
    LogIn();
    // Modify body: 6 + "p\0" + the XML and its NUL = 9 + length.
    for (const auto& [length, flag] : std::vector<std::pair<size_t, int>>{{247, 0}, {248, 1}, {60000, 1}}) {
        sessions.sent.clear();
        const std::string xml(length, 'x');
        ASSERT_TRUE(p.WriteModifyDocNode("p", xml.c_str()));
        ASSERT_EQ(sessions.sent.size(), 1u);
        const auto& f = sessions.sent[0].frame;
        // Length 247 gives a body of 256 bytes, which still goes raw; 248 gives 257 and is the
        // first to be compressed.
        EXPECT_EQ(f[0], flag) << length;
        const auto body = BodyOf(f);
        // The size is checked after inflating, so it is the same formula whichever flag was sent.
        EXPECT_EQ(body.size(), 9 + length);
        if (flag == 0) {
            EXPECT_EQ(f.size(), 9 + length + 1);
        }
        // The XML is the last text, so it ends one byte before the end of the body, where its NUL
        // stands.
        EXPECT_EQ(std::string(body.end() - 1 - length, body.end() - 1), xml);
    }
}

// The limit counts the body before compression: a run of 65,000 equal characters deflates to very
// little, yet one byte too many is refused. For the insert, 10 + 2 + 64,987 + 1 is exactly 65,000
// and passes, while 64,988 characters make 65,001.
TEST_F(Codec, NodeMessagesOver65000BytesAreRefused) {
    LogIn();
    struct Case {
        const char* name;
        size_t xmlLength;
        bool sent;
    };
    // Insert: 10 + "a\0" + XML + NUL; Modify: 6 + "a\0" + XML + NUL.
    for (const Case& c : {Case{"insert at limit", 65000 - 13, true}, Case{"insert over", 65000 - 12, false}}) {
        const std::string xml(c.xmlLength, 'x');
        EXPECT_EQ(p.WriteInsertDocNode(2, 0, "a", nullptr, xml.c_str()), c.sent) << c.name;
    }
    for (const Case& c : {Case{"modify at limit", 65000 - 9, true}, Case{"modify over", 65000 - 8, false}}) {
        const std::string xml(c.xmlLength, 'x');
        EXPECT_EQ(p.WriteModifyDocNode("a", xml.c_str()), c.sent) << c.name;
    }
    // Only the two messages at the limit went out; a refused one sends no part of itself.
    EXPECT_EQ(sessions.sent.size(), 2u);
}

TEST_F(Codec, FramesTheSessionAsksToWaitAreSentWhenItIsWritable) {
    LogIn();
    sessions.results = {E_PENDING};
    // A session that answers E_PENDING does not make the write fail. The frame is queued and the
    // caller sees success.
    EXPECT_TRUE(p.WriteDelDocNode("WBItem ID=1"));
    EXPECT_TRUE(p.WriteDelDocNode("WBItem ID=2"));  // behind the first, not before it
    EXPECT_TRUE(sessions.sent.empty());
    EXPECT_EQ(p.PendingFrames(), 2u);
    sessions.results = {S_OK, E_PENDING};
    // One call sends from the front until the session asks to wait again: S_OK lets the first
    // frame go, and E_PENDING keeps the second at the head of the queue.
    p.OnWritable();
    ASSERT_EQ(sessions.sent.size(), 1u);
    EXPECT_EQ(p.PendingFrames(), 1u);
    p.OnWritable();
    ASSERT_EQ(sessions.sent.size(), 2u);
    EXPECT_EQ(sessions.Bodies()[0], NodeBody(0x1507, {}, {"WBItem ID=1"}));
    EXPECT_EQ(sessions.Bodies()[1], NodeBody(0x1507, {}, {"WBItem ID=2"}));
    // The queue is bounded: past it a write fails.
    sessions.results = {E_PENDING};
    // The queue is empty again at this point, so exactly kMaxPendingFrames writes fit. The first
    // gets E_PENDING and the rest line up behind it.
    for (size_t i = 0; i < CSketchpadMsgProcessor::kMaxPendingFrames; ++i) ASSERT_TRUE(p.WriteClearDoc());
    EXPECT_FALSE(p.WriteClearDoc());
    // Another failure than E_PENDING is a failed write.
    CSketchpadMsgProcessor q;
    ASSERT_TRUE(q.Init(&reader, &sessions, &alloc, 9));
    sessions.results = {E_FAIL};
    // A second processor is used because the queue of p is full. It has had no login reply, so the
    // login request is the one message it may write.
    EXPECT_FALSE(q.WriteLoginReq(1, 2, GUID{}));
    EXPECT_EQ(q.PendingFrames(), 0u);
}

// No login takes place here: the logged-in state holds back writing, while received messages reach
// the reader without it.
TEST_F(Codec, ReceivedMessagesReachTheReaderOrAreDropped) {
    struct Case {
        const char* name;
        std::vector<uint8_t> frame;
        std::string call;  // empty: dropped
    };
    const auto bye = RawFrame(Hex("0115 0000"));
    // ClearDoc must be exactly 4 bytes long, so one extra byte is enough to have it dropped.
    std::vector<uint8_t> clear5 = RawFrame(Hex("0415 0000 00"));
    std::vector<uint8_t> delShort = RawFrame(NodeBody(0x1507, {}, {"WBItem ID=1"}));
    delShort.pop_back();  // n1 no longer matches the body
    std::vector<uint8_t> delLong = RawFrame(NodeBody(0x1507, {}, {"WBItem ID=1"}));
    delLong.push_back(0);
    std::vector<uint8_t> insertShort = RawFrame(NodeBody(0x1505, {2, 0}, {nullptr, nullptr, "<a />"}));
    insertShort.pop_back();
    std::vector<uint8_t> flag2 = bye;
    flag2[0] = 2;
    const std::vector<uint8_t> bigRaw = RawFrame(std::vector<uint8_t>(65536, 0));
    std::vector<uint8_t> bigBody = Hex("0415 0000");
    // The zeros deflate to a small frame, so this case is about the size after inflating, 65,536,
    // and not the size received.
    bigBody.resize(65536);
    const std::vector<Case> cases = {
        {"bye", bye, "Bye"},
        {"clear", RawFrame(Hex("0415 0000")), "ClearDoc"},
        {"clear of 5 bytes", clear5, ""},
        {"insert", RawFrame(NodeBody(0x1505, {2, 1}, {"WBItem ID=3", nullptr, "<Tool />"})), "Insert"},
        {"insert, compressed", ZFrame(NodeBody(0x1505, {2, 1}, {"WBItem ID=3", nullptr, "<Tool />"})), "Insert"},
        {"insert cut short", insertShort, ""},
        {"modify", RawFrame(NodeBody(0x1506, {}, {"WBSel", "<WBSel Sel=\"2\" />"})), "Modify"},
        {"delete", RawFrame(NodeBody(0x1507, {}, {"WBItem ID=1"})), "Del"},
        {"delete, n1 short of the body", delLong, ""},
        {"delete, n1 past the body", delShort, ""},
        {"unknown type", RawFrame(Hex("0815 0000")), ""},
        {"login request from a peer", RawFrame(Hex("0015 0000")), ""},
        {"unknown flag", flag2, ""},
        {"two bytes", Hex("00 01"), ""},
        {"raw body over 65535 bytes", bigRaw, ""},
        {"inflated body over 65535 bytes", ZFrame(bigBody), ""},
        {"stream that does not inflate", Hex("01 00 11 22 33"), ""},
    };
    for (const Case& c : cases) {
        reader.calls.clear();
        const int r = Feed(c.frame);
        if (c.call.empty()) {
            // Zero marks a dropped frame. The reader answers 7, so the two outcomes cannot be
            // confused.
            EXPECT_EQ(r, 0) << c.name;
            EXPECT_TRUE(reader.calls.empty()) << c.name;
        } else {
            EXPECT_EQ(r, reader.result) << c.name;
            ASSERT_EQ(reader.calls.size(), 1u) << c.name;
            EXPECT_EQ(reader.calls[0].what, c.call) << c.name;
        }
    }
}

TEST_F(Codec, ReceivedTextsArriveTerminatedAndAbsentOnesNull) {
    // The last counted byte of each string is forced to 0.
    std::vector<uint8_t> body;
    Put16(body, 0x1505);
    body.push_back(2);
    body.push_back(1);
    // The length 3 covers just a, b and c. Overwriting the last counted byte with 0 loses the c
    // and leaves "ab", whereas "xyz" with its own NUL and length 4 arrives complete.
    Put16(body, 3);
    body.insert(body.end(), {'a', 'b', 'c'});  // no NUL of its own
    Put16(body, 0);
    Put16(body, 4);
    body.insert(body.end(), {'x', 'y', 'z', 0});
    Feed(RawFrame(body));
    ASSERT_EQ(reader.calls.size(), 1u);
    const ReaderCall& c = reader.calls[0];
    EXPECT_EQ(c.a, 2);
    EXPECT_EQ(c.b, 1);
    EXPECT_EQ(c.t1, "ab");
    // A length of 0 means an absent text, which the reader gets as a null pointer and not as an
    // empty string.
    EXPECT_TRUE(c.n2);
    EXPECT_EQ(c.t3, "xyz");
}

TEST_F(Codec, LoginReplySetsLoggedInFromItsResult) {
    // Zero is the only result here that logs in. The sequence goes back and forth to show that a
    // later refusal clears the state and a later success sets it again.
    for (const auto& [result, loggedIn] : std::vector<std::pair<uint16_t, int>>{{0, 1}, {3, 0}, {0, 1}, {1, 0}}) {
        reader.calls.clear();
        std::vector<uint8_t> rep;
        Put16(rep, 0x1510);
        Put16(rep, result);
        Put16(rep, 0);
        Feed(RawFrame(rep));
        EXPECT_EQ(p.IsLoggedIn(), loggedIn) << result;
        ASSERT_EQ(reader.calls.size(), 1u);
        EXPECT_EQ(reader.calls[0].a, result);
    }
    // A Bye does not clear it.
    Feed(RawFrame(Hex("0115 0000")));
    EXPECT_EQ(p.IsLoggedIn(), 0);
    Feed(RawFrame(Hex("1015 0000 0000")));
    Feed(RawFrame(Hex("0115 0000")));
    EXPECT_EQ(p.IsLoggedIn(), 1);
}

TEST_F(Codec, ADocumentInThreeChunksArrivesOnceWhole) {
    const std::string a(40000, 'a'), b(40000, 'b'), c(1000, 'c');
    // An accepted chunk returns 1, even the last one, where the reader's own answer of 7 is not
    // passed on.
    EXPECT_EQ(Feed(RawFrame(ChunkBody(81000, 0, a))), 1);
    EXPECT_TRUE(p.AssemblingDocument());
    EXPECT_EQ(Feed(RawFrame(ChunkBody(81000, 1, b))), 1);
    EXPECT_TRUE(reader.calls.empty());
    // Compression belongs to the frame, so raw and zlib chunks can be mixed in one document. This
    // one brings the count to 40,000 + 40,000 + 1,000 = 81,000, and the text is delivered.
    EXPECT_EQ(Feed(ZFrame(ChunkBody(81000, 2, c))), 1);
    ASSERT_EQ(reader.calls.size(), 1u);
    EXPECT_EQ(reader.calls[0].what, "GetDocRep");
    EXPECT_EQ(reader.calls[0].a, 81000);
    EXPECT_EQ(reader.calls[0].b, 1);  // terminated
    EXPECT_EQ(reader.calls[0].t1, a + b + c);
    EXPECT_FALSE(p.AssemblingDocument());
    // The assembly buffer must be given back after delivery, or a second allocation would still be
    // live.
    EXPECT_EQ(alloc.Live(), 1);  // the send buffer only
}

TEST_F(Codec, ChunksThatDoNotFitTheDocumentAreDropped) {
    struct Step {
        std::vector<uint8_t> body;
        int result;
    };
    const std::string k(1000, 'k');
    std::vector<uint8_t> lengthOff = ChunkBody(3000, 1, k);
    lengthOff.push_back('x');  // length is not 10 + n
    // Each step pairs a chunk with its expected return value. The buffer is sized by the first
    // chunk, so a later chunk claiming 5,000 against 1,500 is dropped, as is one that would bring
    // 1,500 to 2,000. A repeated first chunk is dropped without disturbing the assembly, so the
    // next chunk still returns 1. For 0xFFFFFFFF, one more byte for a terminator would wrap to 0.
    const std::vector<std::pair<const char*, std::vector<Step>>> cases = {
        {"a following chunk without a first", {{ChunkBody(3000, 1, k), 0}}},
        {"a second first chunk while assembling",
         {{ChunkBody(3000, 0, k), 1}, {ChunkBody(3000, 0, k), 0}, {ChunkBody(3000, 1, k), 1}}},
        {"a chunk past the total", {{ChunkBody(1500, 0, k), 1}, {ChunkBody(1500, 1, k), 0}}},
        {"a total above the buffer", {{ChunkBody(1500, 0, k), 1}, {ChunkBody(5000, 1, k), 0}}},
        {"a length that is not 10 + n", {{ChunkBody(3000, 0, k), 1}, {lengthOff, 0}}},
        {"a first chunk larger than its total", {{ChunkBody(999, 0, k), 0}}},
        {"a total above 32 MiB", {{ChunkBody((32u << 20) + 1, 0, k), 0}}},
        {"a total whose successor wraps", {{ChunkBody(0xFFFFFFFFu, 0, k), 0}}},
        {"a total of exactly 32 MiB", {{ChunkBody(32u << 20, 0, k), 1}}},
    };
    for (const auto& [name, steps] : cases) {
        // A fresh processor for each case, since a half-assembled document would otherwise change
        // how the next first chunk is treated.
        CSketchpadMsgProcessor q;
        ASSERT_TRUE(q.Init(&reader, &sessions, &alloc, 9));
        for (size_t i = 0; i < steps.size(); ++i) {
            const auto f = RawFrame(steps[i].body);
            EXPECT_EQ(q.ProcessMsg(f.data(), static_cast<uint32_t>(f.size())), steps[i].result)
                << name << " step " << i;
        }
    }
    EXPECT_TRUE(reader.calls.empty());
}

TEST_F(Codec, EachLoginReplyStartsTheDocumentAfresh) {
    const std::string k(1000, 'k');
    EXPECT_EQ(Feed(RawFrame(ChunkBody(3000, 0, k))), 1);  // never completed
    // Without this reset, the first chunk below would count as a second one during assembly and be
    // dropped.
    LogIn();
    EXPECT_FALSE(p.AssemblingDocument());
    // The total equals the chunk size, so one chunk completes the document: the byte count decides
    // when it is delivered.
    EXPECT_EQ(Feed(RawFrame(ChunkBody(1000, 0, k))), 1);
    ASSERT_EQ(reader.calls.size(), 1u);
    EXPECT_EQ(reader.calls[0].t1, k);
}

TEST(CodecInit, NeedsSessionsAndAllocatorAndItsBuffers) {
    ScriptedSessions sessions;
    HeapMsgBufferAllocator alloc;
    RecordingReader reader;
    CSketchpadMsgProcessor p;
    EXPECT_FALSE(p.Init(&reader, nullptr, &alloc, 1));
    EXPECT_FALSE(p.Init(&reader, &sessions, nullptr, 1));
    // Makes the allocation inside Init fail. The same object is initialised again afterwards, so a
    // failed Init must leave it usable.
    alloc.FailAfter(0);
    EXPECT_FALSE(p.Init(&reader, &sessions, &alloc, 1));
    alloc.FailAfter(-1);
    EXPECT_TRUE(p.Init(&reader, &sessions, &alloc, 1));
}

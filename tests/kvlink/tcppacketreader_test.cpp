/*
 * Feeds byte streams to a CTcpPacketReader as network receive records and checks the packets,
 * return values and trace text that come out. MakePacket builds packets, Feed wraps bytes in a
 * record, and RecordingCallback copies what the reader delivers and answers with preset results.
 * The tests vary where records cut the stream and cover bad heads, failed allocation, resets and a
 * change of socket. The fixture counts live buffers after each test, so a packet that is not
 * released fails the test that caused it. The last test also passes a network, to which kept
 * records must be returned.
 */
#include "tcppacketreader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "fakenetwork.h"
#include "heapmsgbuffer.h"
#include "kvtrace.h"
#include "linkbytes.h"
#include "sessionpacket.h"

namespace {

constexpr WORD kOwnId = 0x0207;
constexpr DWORD kSocket = 11;

// The head is five bytes: size and destination, both big-endian, then the type byte; size counts
// the head too. A size below 5 still yields all five bytes, so the reader sees a complete head
// with a bad size. Body byte i is fill + i modulo 256, so lost or shifted bytes show.
Bytes MakePacket(BYTE type, WORD size, WORD dst = kOwnId, BYTE fill = 0) {
    Bytes p(size < 5 ? 5 : size, fill);
    WriteU16BE(p.data(), size);
    WriteU16BE(p.data() + 2, dst);
    p[4] = PacketTypeByte(type);
    for (size_t i = 5; i < p.size(); ++i) p[i] = static_cast<BYTE>(fill + i);
    return p;
}

struct Delivered {
    WORD dst;
    Bytes bytes;
};

class RecordingCallback : public ITcpPacketCallback {
public:
    std::vector<Delivered> packets;
    std::vector<int> results;  // answered in turn; 1 once used up
    CTcpPacketReader* resetOnPacket = nullptr;

    int OnTcpPacket(WORD dst, GRAIN_MSG* record, IWMsgBuffer* packet, WORD expected) override {
        EXPECT_NE(record, nullptr);
        EXPECT_EQ(expected, kOwnId);
        // Copied before the Reset below, since the packet is only borrowed for this call.
        packets.push_back({dst, Bytes(packet->GetData(), packet->GetData() + packet->GetDataLength())});
        if (resetOnPacket != nullptr) resetOnPacket->Reset();
        // The answer goes by position in packets, so clearing packets also starts results from the
        // front again.
        const size_t i = packets.size() - 1;
        return i < results.size() ? results[i] : 1;
    }
};

class TcpPacketReaderTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_reader.Init(&m_allocator, &m_callback)); }
    // A partly received packet may rightly hold a buffer at the end of a test, so Reset drops it
    // before the count.
    void TearDown() override {
        m_reader.Reset();
        EXPECT_EQ(m_allocator.Live(), 0) << "a packet buffer leaked";
    }

    // Feeds `bytes` as one receive record of `socket`.
    int Feed(const BYTE* bytes, size_t n, DWORD socket = kSocket) {
        // An exactly sized copy, so that reading past the record is caught.
        std::vector<BYTE> copy(bytes, bytes + n);
        GRAIN_MSG record{};
        record.kind = WNET_TCP_DATA;
        record.socket = socket;
        record.data = copy.empty() ? nullptr : copy.data();
        record.length = static_cast<DWORD>(n);
        // The record and its bytes are gone when Feed returns, so whatever the reader needs of an
        // unfinished packet it must have copied by then.
        return m_reader.ProcessTcpPacket(&record, kOwnId);
    }
    int Feed(const Bytes& b, DWORD socket = kSocket) { return Feed(b.data(), b.size(), socket); }

    HeapMsgBufferAllocator m_allocator;
    RecordingCallback m_callback;
    CTcpPacketReader m_reader;
};

// A stream of packets of every size class: head only, short, and long.
std::vector<Bytes> SamplePackets() {
    std::vector<Bytes> packets;
    packets.push_back(MakePacket(kPacketActive, 5));
    packets.push_back(MakePacket(kPacketData, 17, kOwnId, 0x10));
    packets.push_back(MakePacket(kPacketAck, 8, kOwnId, 0x20));
    packets.push_back(MakePacket(kPacketData, 1500, kOwnId, 0x30));
    packets.push_back(MakePacket(kPacketBye, 5));
    packets.push_back(MakePacket(kPacketData, 6, kOwnId, 0x40));
    packets.push_back(MakePacket(kPacketData, 65535, kOwnId, 0x50));
    packets.push_back(MakePacket(kPacketData, 7, kOwnId, 0x60));
    return packets;
}

Bytes Concat(const std::vector<Bytes>& packets) {
    Bytes all;
    for (const auto& p : packets) all.insert(all.end(), p.begin(), p.end());
    return all;
}

void ExpectSamePackets(const std::vector<Delivered>& got, const std::vector<Bytes>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].dst, kOwnId);
        EXPECT_EQ(got[i].bytes, want[i]) << "packet " << i;
    }
}

TEST_F(TcpPacketReaderTest, AnySplitGivesTheSamePackets) {
    const std::vector<Bytes> packets = SamplePackets();
    const Bytes stream = Concat(packets);

    // All at once.
    EXPECT_EQ(Feed(stream), 1);
    ExpectSamePackets(m_callback.packets, packets);

    // One byte at a time.
    m_callback.packets.clear();
    for (size_t i = 0; i < stream.size(); ++i) ASSERT_NE(Feed(&stream[i], 1), 0) << i;
    ExpectSamePackets(m_callback.packets, packets);

    // Random cuts, mostly small so that heads are split often.
    std::mt19937 rng(20240613);
    std::uniform_int_distribution<int> small(1, 9);
    // The sample stream is 67083 bytes, so a large cut can take all of it or end inside the
    // 65535-byte packet.
    std::uniform_int_distribution<int> large(1, 70000);
    for (int round = 0; round < 60; ++round) {
        m_callback.packets.clear();
        size_t at = 0;
        while (at < stream.size()) {
            // Rounds 0, 3, 6 and so on use large cuts, the others 1 to 9 bytes; min keeps the last
            // cut inside the stream.
            const size_t n = std::min<size_t>(stream.size() - at, (round % 3 == 0) ? large(rng) : small(rng));
            ASSERT_NE(Feed(&stream[at], n), 0) << "round " << round << " at " << at;
            at += n;
        }
        ExpectSamePackets(m_callback.packets, packets);
    }
}

TEST_F(TcpPacketReaderTest, HeadSplitAcrossRecords) {
    const Bytes p = MakePacket(kPacketData, 20, kOwnId, 1);
    // 3 + 2 bytes complete the head, and 15 more the 20-byte packet. The 1 returned for the first
    // pieces means continue, not that a packet was delivered.
    EXPECT_EQ(Feed(p.data(), 3), 1);
    EXPECT_EQ(Feed(p.data() + 3, 2), 1);
    EXPECT_TRUE(m_callback.packets.empty());
    EXPECT_EQ(m_allocator.Allocations(), 1);  // head complete: buffer taken
    EXPECT_EQ(Feed(p.data() + 5, 15), 1);
    ExpectSamePackets(m_callback.packets, {p});

    // Two whole packets and two bytes of a third head; the head finishes later.
    m_callback.packets.clear();
    const Bytes a = MakePacket(kPacketAck, 8), b = MakePacket(kPacketActive, 5), c = MakePacket(kPacketData, 9);
    Bytes first = a;
    first.insert(first.end(), b.begin(), b.end());
    first.insert(first.end(), c.begin(), c.begin() + 2);
    const int allocationsBefore = m_allocator.Allocations();
    EXPECT_EQ(Feed(first), 1);
    EXPECT_EQ(m_callback.packets.size(), 2u);
    EXPECT_EQ(m_allocator.Allocations(), allocationsBefore + 2);  // the partial head costs nothing
    EXPECT_EQ(Feed(c.data() + 2, c.size() - 2), 1);
    ExpectSamePackets(m_callback.packets, {a, b, c});
}

TEST_F(TcpPacketReaderTest, ReturnsTheLastCallbackResult) {
    const std::vector<Bytes> three = {MakePacket(kPacketData, 9), MakePacket(kPacketData, 10),
                                      MakePacket(kPacketData, 11)};
    m_callback.results = {1, 0, 7};
    EXPECT_EQ(Feed(Concat(three)), 7);  // a refused packet does not stop the loop
    EXPECT_EQ(m_callback.packets.size(), 3u);

    m_callback.packets.clear();
    m_callback.results = {1, 0};
    EXPECT_EQ(Feed(Concat({three[0], three[1]})), 0);
    // The 0 just returned came from the callback, not from a bad head, and does not stick: the
    // same reader answers 1 here.
    EXPECT_EQ(Feed(nullptr, 0), 1);  // an empty record changes nothing
}

// Each case must be answered with 0 and a single trace record naming the failed check. The
// unchanged allocation count shows that the head is checked before a buffer is taken.
TEST_F(TcpPacketReaderTest, BadHeadsCloseTheStreamWithoutAllocating) {
    struct Case {
        const char* name;
        Bytes head;
        const char* record;
    };
    Bytes version3 = MakePacket(kPacketData, 9);
    // The low four bits of the type byte hold the version, the high four the type. So 0x03 is
    // version 3, while 0x92 and 0xF2 pass as version 2 and fail on types 9 and 15.
    version3[4] = 0x03;
    Bytes type9 = MakePacket(kPacketData, 9);
    type9[4] = 0x92;
    Bytes typeF = MakePacket(kPacketData, 9);
    typeF[4] = 0xF2;
    const Case cases[] = {
        {"size 0", MakePacket(kPacketData, 0),
         "CheckPacketHead error,wPacketSize too small. wPacketSize = 0, DstSessionID = 519.\n"},
        {"size 4", MakePacket(kPacketData, 4),
         "CheckPacketHead error,wPacketSize too small. wPacketSize = 4, DstSessionID = 519.\n"},
        {"version 3", version3, "CheckPacketHead error,bVersion = 3.\n"},
        {"type 9", type9, "CheckPacketHead error,bPacketType = 9.\n"},
        {"type 15", typeF, "CheckPacketHead error,bPacketType = 15.\n"},
        {"foreign session", MakePacket(kPacketData, 9, 0x0208),
         "CheckPacketHead error,wUserSessionID = 519, wDstSessionID = 520.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> records;
        kvlink::SetTraceSink([&](int, const char*, const std::string& text) { records.push_back(text); });
        CTcpPacketReader fresh;
        ASSERT_TRUE(fresh.Init(&m_allocator, &m_callback));
        std::vector<BYTE> copy(c.head.begin(), c.head.end());
        GRAIN_MSG record{};
        record.socket = kSocket;
        record.data = copy.data();
        record.length = static_cast<DWORD>(copy.size());
        const int allocationsBefore = m_allocator.Allocations();
        EXPECT_EQ(fresh.ProcessTcpPacket(&record, kOwnId), 0);
        kvlink::SetTraceSink(nullptr);
        EXPECT_EQ(m_allocator.Allocations(), allocationsBefore);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0], c.record);
    }
    EXPECT_TRUE(m_callback.packets.empty());

    // Good packets before a bad head are still delivered.
    const Bytes good = MakePacket(kPacketActive, 5);
    Bytes stream = good;
    const Bytes bad = MakePacket(kPacketData, 3);
    stream.insert(stream.end(), bad.begin(), bad.end());
    EXPECT_EQ(Feed(stream), 0);
    ExpectSamePackets(m_callback.packets, {good});
}

TEST_F(TcpPacketReaderTest, NewSocketDropsThePartialPacket) {
    const Bytes p = MakePacket(kPacketData, 30, kOwnId, 3);
    EXPECT_EQ(Feed(p.data(), 12), 1);
    EXPECT_EQ(m_allocator.Live(), 1);
    const Bytes q = MakePacket(kPacketData, 10, kOwnId, 9);
    // Were the 12 bytes kept, q would be appended to them as the body of p. The new socket number
    // must drop them and free their buffer, so that q starts a packet.
    EXPECT_EQ(Feed(q, kSocket + 1), 1);
    EXPECT_EQ(m_allocator.Live(), 0);
    ExpectSamePackets(m_callback.packets, {q});

    // So does Reset, also in the middle of a head.
    m_callback.packets.clear();
    // Same socket as the last record, so here only Reset can clear the 3 head bytes. Left in
    // place, they would take the first 2 bytes of q as the rest of the head.
    EXPECT_EQ(Feed(p.data(), 3, kSocket + 1), 1);
    m_reader.Reset();
    EXPECT_EQ(Feed(q, kSocket + 1), 1);
    ExpectSamePackets(m_callback.packets, {q});
}

TEST_F(TcpPacketReaderTest, OutOfMemoryAndUninitialised) {
    std::vector<std::string> records;
    kvlink::SetTraceSink([&](int, const char*, const std::string& text) { records.push_back(text); });
    m_allocator.FailAfter(0);
    EXPECT_EQ(Feed(MakePacket(kPacketData, 12)), 0);
    kvlink::SetTraceSink(nullptr);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0], "Process TcpPacket error,out of memory,wPacketSize = 12, DstSessionID = 519.\n");
    m_allocator.FailAfter(-1);

    CTcpPacketReader idle;
    GRAIN_MSG record{};
    BYTE byte = 0;
    record.data = &byte;
    record.length = 1;
    // idle never had Init, so it has neither allocator nor callback and must refuse the record.
    EXPECT_EQ(idle.ProcessTcpPacket(&record, kOwnId), 0);
    EXPECT_FALSE(idle.Init(nullptr, &m_callback));
    EXPECT_FALSE(idle.Init(&m_allocator, nullptr));
    EXPECT_EQ(m_reader.ProcessTcpPacket(nullptr, kOwnId), 0);
}

TEST_F(TcpPacketReaderTest, CallbackMayResetTheReader) {
    // Reset runs inside the delivery of each packet, while the reader is still walking the record.
    // It must go on with the bytes left in the record, and the leak check in TearDown shows that
    // the buffer in hand is still released.
    m_callback.resetOnPacket = &m_reader;
    const std::vector<Bytes> packets = {MakePacket(kPacketData, 9), MakePacket(kPacketBye, 5),
                                        MakePacket(kPacketData, 40)};
    EXPECT_EQ(Feed(Concat(packets)), 1);
    ExpectSamePackets(m_callback.packets, packets);
}

// Large packets that lie whole in a record are handed over in place; the
// record goes back to the network once, after the last of them is released.
TEST_F(TcpPacketReaderTest, LargePacketsWholeInARecordAreReadInPlace) {
    // The limit is inclusive: big bytes are read in place, big - 1 are copied.
    const DWORD big = CTcpPacketReader::kInPlaceFrom;
    const std::vector<Bytes> packets = {
        MakePacket(kPacketData, 17, kOwnId, 0x10),
        MakePacket(kPacketData, static_cast<WORD>(big), kOwnId, 0x20),
        MakePacket(kPacketData, static_cast<WORD>(big - 1), kOwnId, 0x30),
        MakePacket(kPacketData, 40000, kOwnId, 0x40),
        MakePacket(kPacketAck, 8),
    };
    const Bytes stream = Concat(packets);
    const size_t at40000 = 17 + big + (big - 1);
    struct Case {
        const char* name;
        std::vector<size_t> cuts;      // record boundaries inside the stream
        std::vector<bool> inPlace;     // per packet
        std::vector<bool> recordKept;  // per record
    };
    // In the second case the 40000-byte packet is cut after 100 bytes and has to be assembled in a
    // buffer. Its first record is still kept for the packet of big bytes, while the second holds
    // just the remainder and the 8-byte ack, so nothing refers to it. In the third case the first
    // record is only the 17-byte packet and is not kept.
    const Case cases[] = {
        {"one record", {}, {false, true, false, true, false}, {true}},
        {"large packet split", {at40000 + 100}, {false, true, false, false, false}, {true, false}},
        {"record starts at a large packet", {17, at40000}, {false, true, false, true, false}, {false, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeNetwork network;
        std::vector<IWMsgBuffer*> held;
        std::vector<std::pair<const BYTE*, const BYTE*>> ranges;
        struct Keeping : RecordingCallback {
            std::vector<IWMsgBuffer*>* held = nullptr;
            std::vector<const BYTE*> data;
            int OnTcpPacket(WORD dst, GRAIN_MSG* record, IWMsgBuffer* packet, WORD expected) override {
                packet->AddRef();  // as a data event does
                held->push_back(packet);
                data.push_back(packet->GetData());
                return RecordingCallback::OnTcpPacket(dst, record, packet, expected);
            }
        } callback;
        callback.held = &held;
        CTcpPacketReader reader;
        ASSERT_TRUE(reader.Init(&m_allocator, &callback));
        std::vector<size_t> bounds = c.cuts;
        bounds.push_back(stream.size());
        std::vector<Bytes> copies;
        // Sized once, because pointers to kept records stay in use until they are released, and
        // growth would move the records.
        std::vector<GRAIN_MSG> records(bounds.size());
        size_t from = 0;
        for (size_t i = 0; i < bounds.size(); ++i) {
            copies.emplace_back(stream.begin() + static_cast<long>(from),
                                stream.begin() + static_cast<long>(bounds[i]));
            from = bounds[i];
        }
        for (size_t i = 0; i < copies.size(); ++i) {
            GRAIN_MSG& r = records[i];
            r.kind = WNET_TCP_DATA;
            r.socket = kSocket;
            r.data = copies[i].data();
            r.length = static_cast<DWORD>(copies[i].size());
            ranges.emplace_back(r.data, r.data + r.length);
            bool kept = false;
            // kept turning true means the packets read in place still refer to the record, which
            // comes back through network later, so it must stay alive after the call.
            EXPECT_EQ(reader.ProcessTcpPacket(&r, kOwnId, &network, &kept), 1);
            EXPECT_EQ(kept, c.recordKept[i]) << "record " << i;
        }
        ExpectSamePackets(callback.packets, packets);
        ASSERT_EQ(callback.data.size(), packets.size());
        for (size_t p = 0; p < packets.size(); ++p) {
            bool inside = false;
            for (const auto& range : ranges)
                inside = inside || (callback.data[p] >= range.first && callback.data[p] < range.second);
            EXPECT_EQ(inside, c.inPlace[p]) << "packet " << p;
        }
        // Nothing goes back while a packet of the record is held.
        EXPECT_TRUE(network.releasedRecords.empty());
        // Gives up the references taken in OnTcpPacket; the last one on a record sends it back.
        for (IWMsgBuffer* b : held) b->Release();
        std::vector<GRAIN_MSG*> expected;
        for (size_t i = 0; i < records.size(); ++i)
            if (c.recordKept[i]) expected.push_back(&records[i]);
        std::vector<GRAIN_MSG*> released = network.releasedRecords;
        // Sorted because the order of return is not checked. A record returned twice would make
        // the lists differ in length.
        std::sort(released.begin(), released.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(released, expected);  // each kept record exactly once
    }
}

}  // namespace

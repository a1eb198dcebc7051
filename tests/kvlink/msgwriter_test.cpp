/*
 * Checks the bytes that a CMsgWriter builds and sends, with a recording network and a counting
 * allocator standing behind it. Make calls return a buffer that the test must release, while Write
 * calls build and send in one step and leave their bytes in m_network.sent. Packets are compared
 * with literal bytes, and several are also parsed back, which holds writer and parsers to one
 * layout: a big-endian total size, a destination session, then a byte whose high nibble is the
 * packet type. The last test feeds damaged packets straight to the parsers and needs no writer.
 */
#include "msgwriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakenetwork.h"
#include "heapmsgbuffer.h"
#include "kvtrace.h"
#include "linkbytes.h"
#include "sessionpacket.h"
#include "sessionsecurity.h"

namespace {

// Copies the used bytes rather than the whole capacity, and the copy stays valid after the buffer
// is released.
Bytes Contents(IWMsgBuffer* b) { return Bytes(b->GetData(), b->GetData() + b->GetDataLength()); }

// Consecutive values make a lost, shifted or swapped byte visible in a comparison; Counting(10)
// gives 0x40 to 0x49.
Bytes Counting(size_t n) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<BYTE>(0x40 + i);
    return b;
}

class MsgWriterTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_writer.Init(&m_network, &m_allocator)); }
    // Runs after the failure tests too, so a buffer dropped on an error path is noticed, and every
    // buffer a Make call returned must be released in the test body.
    void TearDown() override { EXPECT_EQ(m_allocator.Live(), 0) << "a message buffer leaked"; }

    FakeNetwork m_network;
    HeapMsgBufferAllocator m_allocator;
    // Declared last and therefore destroyed first, while the network and allocator whose addresses
    // Init received still exist.
    CMsgWriter m_writer;
};

TEST_F(MsgWriterTest, SessionRequestKnownAnswer) {
    IWMsgBuffer* b = m_writer.MakeSessionRequest(7, 12, 0);
    ASSERT_NE(b, nullptr);
    // Size 13, destination session 0, type 1, then 0x30 with the offer count 3 in the high nibble
    // and session type 0 in the low one, application 7, session 12 and the three offered kinds.
    EXPECT_EQ(Contents(b), (Bytes{0x00, 0x0D, 0x00, 0x00, 0x12, 0x30, 0x00, 0x07, 0x00, 0x0C, 0x00, 0x01, 0x02}));
    EXPECT_EQ(b->GetCapacity(), 266u);

    SessionRequestPacket req{};
    ASSERT_TRUE(ParseSessionRequest(b->GetData(), b->GetDataLength(), &req));
    EXPECT_EQ(req.sessionType, 0);
    EXPECT_EQ(req.offerCount, 3);
    EXPECT_EQ(req.appId, 7);
    EXPECT_EQ(req.srcSessionId, 12);
    EXPECT_EQ(Bytes(req.offers, req.offers + 3), (Bytes{0, 1, 2}));
    b->Release();
}

// The size member is the whole packet. Session type 0 has a 7-byte head that includes a sequence
// number, types 1 and 2 have 5 bytes without one. AES adds a length byte and fills the payload up
// to 16-byte blocks, so type 2 with 33 bytes gives 5 + 1 + 48 = 54.
struct DataCase {
    BYTE sessionType;
    int securityKind;  // -1: no security object
    DWORD payload;
    DWORD size;
    const char* name;
};

TEST_F(MsgWriterTest, DataPacketSizesAndHeads) {
    // The AES rows cover the block edges: 10 and 16 bytes both give 7 + 1 + 16 = 24, since a whole
    // block gets no further padding block, and an empty payload leaves just the length byte, 7 + 1
    // = 8.
    const DataCase cases[] = {
        {0, -1, 10, 17, "type 0 plain"},
        {0, 0, 10, 17, "type 0 kind none"},
        {0, 1, 10, 17, "type 0 XOR keeps the length"},
        {0, 2, 10, 24, "type 0 AES 10 bytes"},
        {0, 2, 16, 24, "type 0 AES one whole block"},
        {0, 2, 0, 8, "type 0 AES empty"},
        {1, 2, 0, 6, "type 1 AES empty"},
        {1, -1, 10, 15, "type 1 plain"},
        {2, 2, 33, 54, "type 2 AES 33 bytes"},
        {1, -1, 0, 5, "type 1 empty"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes payload = Counting(c.payload);
        ISessionSecurity* security =
            c.securityKind < 0 ? nullptr : GetSessionSecurity(static_cast<BYTE>(c.securityKind));
        // An empty payload is passed as a null pointer with length 0, and the writer must still
        // produce a packet.
        IWMsgBuffer* b = m_writer.MakeSessionData(0x1234, 0xBEEF, security, c.sessionType,
                                                  payload.empty() ? nullptr : payload.data(), c.payload);
        ASSERT_NE(b, nullptr);
        const Bytes bytes = Contents(b);
        ASSERT_EQ(bytes.size(), c.size);
        EXPECT_EQ(ReadU16BE(bytes.data()), c.size);
        EXPECT_EQ(ReadU16BE(bytes.data() + 2), 0x1234);
        EXPECT_EQ(bytes[4], 0x02);
        const DWORD head = c.sessionType == 0 ? 7 : 5;
        if (c.sessionType == 0) {
            EXPECT_EQ(ReadU16BE(bytes.data() + 5), 0xBEEF);
            EXPECT_EQ(b->GetTag(), 0xBEEF);
        }
        // The byte after the head holds the payload length modulo 16, from which the reader finds
        // the padding: 10 gives 10, 16 gives 0 and 33 gives 1.
        if (c.securityKind == 2) {
            EXPECT_EQ(bytes[head], c.payload % 16);
        }

        // Parse it back and undo the cipher.
        SessionDataPacket data{};
        ASSERT_TRUE(ParseSessionData(bytes.data(), c.size, c.sessionType, &data));
        // Types without a sequence number must report 0, not the 0xBEEF that was passed to the
        // writer.
        EXPECT_EQ(data.seqNum, c.sessionType == 0 ? 0xBEEF : 0);
        // The extra byte keeps the output non-empty, so plain.data() can be handed to Decrypt even
        // when the packet has no payload.
        Bytes plain(data.payloadLength + 1);
        // Serves as the length for the plain copy; Decrypt replaces it with the unpadded length,
        // for example 17 payload bytes (length byte and one block) become 10.
        DWORD used = data.payloadLength;
        if (security != nullptr) {
            ASSERT_TRUE(security->Decrypt(data.payload, data.payloadLength, nullptr, plain.data(),
                                          static_cast<DWORD>(plain.size()), &used));
        } else {
            std::copy(data.payload, data.payload + data.payloadLength, plain.begin());
        }
        EXPECT_EQ(Bytes(plain.begin(), plain.begin() + used), payload);
        b->Release();
    }
}

TEST_F(MsgWriterTest, PlainDataPacketKnownAnswer) {
    const Bytes payload = Counting(10);
    IWMsgBuffer* b = m_writer.MakeSessionData(3, 9, nullptr, 0, payload.data(), 10);
    ASSERT_NE(b, nullptr);
    // 0x11 is 17, the 7-byte head plus 10 payload bytes; session 3 and sequence number 9 follow in
    // big-endian order.
    Bytes expected = {0x00, 0x11, 0x00, 0x03, 0x02, 0x00, 0x09};
    expected.insert(expected.end(), payload.begin(), payload.end());
    EXPECT_EQ(Contents(b), expected);
    b->Release();
}

// Reports kind 2 but refuses to encrypt, which takes MakeSessionData past its size calculation and
// into its encryption error path.
class FailingCipher final : public ISessionSecurity {
public:
    BYTE GetType() const override { return 2; }
    bool Encrypt(const BYTE*, DWORD, DWORD*, BYTE*, DWORD, DWORD*) const override { return false; }
    bool Decrypt(const BYTE*, DWORD, DWORD*, BYTE*, DWORD, DWORD*) const override { return false; }
};

TEST_F(MsgWriterTest, DataPacketFailuresAreLoggedAndLeaveNothing) {
    std::vector<std::string> records;
    kvlink::SetTraceSink([&](int, const char*, const std::string& text) { records.push_back(text); });
    const Bytes payload = Counting(10);

    // The next allocation fails, and so do those after it until FailAfter(-1) lifts the limit.
    m_allocator.FailAfter(0);
    EXPECT_EQ(m_writer.MakeSessionData(9, 0, nullptr, 0, payload.data(), 10), nullptr);
    EXPECT_EQ(m_writer.MakeSessionRequest(7, 12, 0), nullptr);
    EXPECT_EQ(m_writer.MakeReconnectRequest(1, 2, 3, 0, 0, 4), nullptr);
    m_allocator.FailAfter(-1);

    FailingCipher failing;
    EXPECT_EQ(m_writer.MakeSessionData(9, 0, &failing, 1, payload.data(), 10), nullptr);
    // The sink refers to the local records vector, so it has to be removed before the test
    // returns.
    kvlink::SetTraceSink(nullptr);

    // Of the four failed calls only the two to MakeSessionData leave a record; the session and
    // reconnect requests fail with just a null result.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0], "MakeSessionData alloc memory failed,dst sessionid = 9,size = 17.\n");
    // The logged size counts the padding as well: 5 + 1 + 16 = 22 for 10 bytes on session type 1.
    EXPECT_EQ(records[1], "MakeSessionData encrypt data failed,dst sessionid = 9,size = 22,security type = 2.\n");
}

TEST_F(MsgWriterTest, ReconnectRequestLayout) {
    IWMsgBuffer* b = m_writer.MakeReconnectRequest(0x0102, 7, 12, 0, 2, 0xFFFF);
    ASSERT_NE(b, nullptr);
    // In 0x20 the high nibble is the security kind 2 and the low nibble the session type 0; the
    // last two bytes are the last received sequence number.
    EXPECT_EQ(Contents(b), (Bytes{0x00, 0x0C, 0x01, 0x02, 0x42, 0x20, 0x00, 0x07, 0x00, 0x0C, 0xFF, 0xFF}));
    ReconnectRequestPacket r{};
    ASSERT_TRUE(ParseReconnectRequest(b->GetData(), b->GetDataLength(), &r));
    EXPECT_EQ(r.dstSessionId, 0x0102);
    EXPECT_EQ(r.sessionType, 0);
    EXPECT_EQ(r.securityKind, 2);
    EXPECT_EQ(r.appId, 7);
    EXPECT_EQ(r.srcSessionId, 12);
    EXPECT_EQ(r.lastRecvSeqNum, 0xFFFF);
    b->Release();
}

TEST_F(MsgWriterTest, ControlPackets) {
    const DWORD sock = 42, ip = 0x0100007F;
    const WORD port = 1089;
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas cannot capture anything; socket, address and
        // port reach them as arguments instead.
        HRESULT (*write)(CMsgWriter&, DWORD, DWORD, WORD);
        Bytes bytes;
    };
    // The response packs the security kind into the high nibble of byte 5 and the result into the
    // low one. A result of -1 or 255 is cut to four bits and becomes 0xF, so kind 0 gives 0x0F and
    // kind 2 gives 0x2F.
    const Case cases[] = {
        {"accepting response",
         [](CMsgWriter& w, DWORD s, DWORD i, WORD p) {
             return w.WriteSessionResponse(0x0A0B, 0x0C0D, 0, 1, 7, s, 0, i, p);
         },
         {0x00, 0x0A, 0x0A, 0x0B, 0x22, 0x10, 0x0C, 0x0D, 0x00, 0x07}},
        {"refusing response (-1)",
         [](CMsgWriter& w, DWORD s, DWORD i, WORD p) { return w.WriteSessionResponse(5, 0, -1, 0, 0, s, 0, i, p); },
         {0x00, 0x0A, 0x00, 0x05, 0x22, 0x0F, 0x00, 0x00, 0x00, 0x00}},
        {"refusing response (255)",
         [](CMsgWriter& w, DWORD s, DWORD i, WORD p) { return w.WriteSessionResponse(5, 0, 255, 2, 0, s, 0, i, p); },
         {0x00, 0x0A, 0x00, 0x05, 0x22, 0x2F, 0x00, 0x00, 0x00, 0x00}},
        {"bye",
         [](CMsgWriter& w, DWORD s, DWORD i, WORD p) { return w.WriteSessionBye(0x0304, s, 0, i, p); },
         {0x00, 0x05, 0x03, 0x04, 0x32}},
        {"active",
         [](CMsgWriter& w, DWORD s, DWORD i, WORD p) { return w.WriteSessionActive(0x0304, s, 0, i, p); },
         {0x00, 0x05, 0x03, 0x04, 0x62}},
        {"acknowledgement",
         [](CMsgWriter& w, DWORD s, DWORD i, WORD p) { return w.WriteSessionAck(0x0304, 0xFFFE, s, 0, i, p); },
         {0x00, 0x08, 0x03, 0x04, 0x52, 0x01, 0xFF, 0xFE}},
        {"ping reply",
         [](CMsgWriter& w, DWORD s, DWORD i, WORD p) { return w.WritePingReply(s, 0x0A0B0C0D, 0x01020304, i, p); },
         {0x00, 0x0D, 0x00, 0x00, 0x82, 0x0A, 0x0B, 0x0C, 0x0D, 0x01, 0x02, 0x03, 0x04}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case expects exactly one datagram, so those of the previous case have to go first.
        m_network.sent.clear();
        EXPECT_EQ(c.write(m_writer, sock, ip, port), S_OK);
        ASSERT_EQ(m_network.sent.size(), 1u);
        EXPECT_FALSE(m_network.sent[0].tcp);
        EXPECT_EQ(m_network.sent[0].socket, sock);
        EXPECT_EQ(m_network.sent[0].ip, ip);
        EXPECT_EQ(m_network.sent[0].port, port);
        EXPECT_EQ(m_network.sent[0].bytes, c.bytes);
    }
}

TEST_F(MsgWriterTest, PingRequestAndItsReplyCarryTheSameFields) {
    // A fixed tick makes the last four bytes of the request predictable.
    m_writer.SetTickSource([]() -> DWORD { return 0xCAFEF00D; });
    // 10.1.2.3 as a network-order value: the first octet is the lowest byte.
    const DWORD ip = 0x0302010A;
    ASSERT_EQ(m_writer.WritePingRequest(77, ip, 3000), S_OK);
    ASSERT_EQ(m_network.sent.size(), 1u);
    const Bytes request = m_network.sent[0].bytes;
    // The address value is written highest byte first, so the octets of a network-order address
    // appear reversed in the packet. The reader must use the same order for the value to come back
    // unchanged.
    EXPECT_EQ(request, (Bytes{0x00, 0x0D, 0x00, 0x00, 0x72, 0x03, 0x02, 0x01, 0x0A, 0xCA, 0xFE, 0xF0, 0x0D}));
    EXPECT_EQ(m_network.sent[0].ip, ip);
    EXPECT_EQ(m_network.sent[0].port, 3000);

    PingPacket ping{};
    ASSERT_TRUE(ParsePingPacket(request.data(), 13, &ping));
    EXPECT_EQ(ping.type, kPacketPingRequest);
    // The reply goes out on another socket to another address, yet must echo the target address
    // and tick from the request rather than use its own destination.
    ASSERT_EQ(m_writer.WritePingReply(78, ping.targetIp, ping.sendTick, 0x01010101, 4000), S_OK);
    const Bytes reply = m_network.sent[1].bytes;
    EXPECT_EQ(reply[4], 0x82);
    EXPECT_EQ(Bytes(reply.begin() + 5, reply.end()), Bytes(request.begin() + 5, request.end()));
}

TEST_F(MsgWriterTest, SendResultsAndTransport) {
    struct Case {
        DWORD code;
        HRESULT hr;
    };
    // Code 77 is no known send result and must fall into the general failure, E_FAIL.
    for (const Case& c : {Case{WNET_SEND_OK, S_OK}, Case{WNET_SEND_INVALID, E_INVALIDARG},
                          Case{WNET_SEND_WOULDBLOCK, E_PENDING}, Case{WNET_SEND_ERROR, E_FAIL}, Case{77, E_FAIL}}) {
        m_network.sendResult = c.code;
        EXPECT_EQ(m_writer.WriteSessionActive(1, 5, 1, 0, 0), c.hr) << c.code;
    }
    m_network.sendResult = WNET_SEND_OK;
    m_network.sent.clear();

    EXPECT_EQ(m_writer.WriteSessionBye(1, 5, 1, 0x01020304, 99), S_OK);
    ASSERT_EQ(m_network.sent.size(), 1u);
    EXPECT_TRUE(m_network.sent[0].tcp);

    // Socket 0 is refused with E_HANDLE, and a null buffer with E_POINTER.
    EXPECT_EQ(m_writer.WriteSessionActive(1, 0, 1, 0, 0), E_HANDLE);
    EXPECT_EQ(m_writer.SendMsgBuffer(nullptr, 5, 1, 0, 0), E_POINTER);

    IWMsgBuffer* b = m_writer.MakeSessionRequest(1, 2, 1);
    ASSERT_NE(b, nullptr);
    // Sending does not take the buffer over: the test still reads it afterwards and releases it
    // itself.
    EXPECT_EQ(m_writer.SendMsgBuffer(b, 5, 0, 0x01020304, 99), S_OK);
    EXPECT_EQ(m_network.sent.back().bytes, Contents(b));
    b->Release();

    // After Uninit a write reports E_POINTER and a Make call returns null, instead of reaching for
    // the network or allocator.
    m_writer.Uninit();
    EXPECT_EQ(m_writer.WriteSessionActive(1, 5, 1, 0, 0), E_POINTER);
    EXPECT_EQ(m_writer.MakeSessionRequest(1, 2, 1), nullptr);
    EXPECT_FALSE(m_writer.Init(nullptr, &m_allocator));
    EXPECT_FALSE(m_writer.Init(&m_network, nullptr));
}

// Every reader refuses inputs too short for its fields, of the wrong type, or
// whose declared sizes disagree with the bytes present.
TEST(SessionPacketParse, RejectsMalformedPackets) {
    const Bytes request = {0x00, 0x0D, 0x00, 0x00, 0x12, 0x30, 0x00, 0x07, 0x00, 0x0C, 0x00, 0x01, 0x02};
    const Bytes response = {0x00, 0x0A, 0x00, 0x05, 0x22, 0x10, 0x00, 0x09, 0x00, 0x00};
    const Bytes reconnect = {0x00, 0x0C, 0x01, 0x02, 0x42, 0x20, 0x00, 0x07, 0x00, 0x0C, 0xFF, 0xFF};
    const Bytes ack = {0x00, 0x08, 0x03, 0x04, 0x52, 0x01, 0xFF, 0xFE};
    const Bytes ping = {0x00, 0x0D, 0x00, 0x00, 0x72, 1, 2, 3, 4, 5, 6, 7, 8};
    SessionRequestPacket rq;
    SessionResponsePacket rs;
    ReconnectRequestPacket rc;
    AckPacket ak;
    PingPacket pg;
    SessionDataPacket dt;
    SessionPacketHead hd;

    // The intact packets have to pass first, so that the refusals below can be put down to the
    // change made in each.
    ASSERT_TRUE(ParseSessionRequest(request.data(), 13, &rq));
    ASSERT_TRUE(ParseSessionResponse(response.data(), 10, &rs));
    EXPECT_EQ(rs.result, 0);
    EXPECT_EQ(rs.securityKind, 1);
    EXPECT_EQ(rs.srcSessionId, 9);
    ASSERT_TRUE(ParseReconnectRequest(reconnect.data(), 12, &rc));
    ASSERT_TRUE(ParseAckPacket(ack.data(), 8, &ak));
    EXPECT_EQ(ak.ackSeqNum, 0xFFFE);
    ASSERT_TRUE(ParsePingPacket(ping.data(), 13, &pg));

    // Every shorter prefix fails without reading past it.
    for (DWORD n = 0; n < 13; ++n) {
        EXPECT_FALSE(ParseSessionRequest(request.data(), n, &rq)) << n;
        EXPECT_FALSE(ParsePingPacket(ping.data(), n, &pg)) << n;
        if (n < 12) {
            EXPECT_FALSE(ParseReconnectRequest(reconnect.data(), n, &rc)) << n;
        }
        if (n < 10) {
            EXPECT_FALSE(ParseSessionResponse(response.data(), n, &rs)) << n;
        }
        if (n < 8) {
            EXPECT_FALSE(ParseAckPacket(ack.data(), n, &ak)) << n;
        }
        if (n < 5) {
            EXPECT_FALSE(ParsePacketHead(request.data(), n, &hd)) << n;
            // With session type 1 the head is 5 bytes long, so four or fewer can never hold it.
            EXPECT_FALSE(ParseSessionData(ack.data(), n, 1, &dt)) << n;
        }
    }

    Bytes bad = request;
    bad[5] = 0x40;  // offers 4 kinds, carries 3
    EXPECT_FALSE(ParseSessionRequest(bad.data(), 13, &rq));
    bad = request;
    bad[1] = 0x0C;  // size field below the received length
    EXPECT_FALSE(ParseSessionRequest(bad.data(), 13, &rq));
    Bytes longer = response;
    longer.push_back(0);
    EXPECT_FALSE(ParseSessionResponse(longer.data(), 11, &rs));
    bad = ack;
    bad[5] = 0xF2;  // kind 2; reserved nibble set
    EXPECT_FALSE(ParseAckPacket(bad.data(), 8, &ak));
    bad[5] = 0xF1;  // reserved nibble is ignored
    EXPECT_TRUE(ParseAckPacket(bad.data(), 8, &ak));
    bad = ack;
    bad[1] = 9;
    EXPECT_FALSE(ParseAckPacket(bad.data(), 8, &ak));
    EXPECT_FALSE(ParseSessionResponse(request.data(), 10, &rs));  // type 1
    // Length and size field are both 13 here, which leaves the type as the reason for the refusal.
    EXPECT_FALSE(ParsePingPacket(request.data(), 13, &pg));
    // Six bytes are one short of the 7-byte head of session type 0, but for type 1 they are a
    // 5-byte head and one byte of payload.
    const Bytes data0 = {0x00, 0x06, 0x00, 0x01, 0x02, 0x00};
    EXPECT_FALSE(ParseSessionData(data0.data(), 6, 0, &dt));  // sequence number cut short
    ASSERT_TRUE(ParseSessionData(data0.data(), 6, 1, &dt));
    EXPECT_EQ(dt.payloadLength, 1u);
}

}  // namespace

// Segment bytes on the wire, checked against hand-computed datagrams.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "kcp/ikcp.h"
#include "kcp/kcpchannel.h"
#include "kcp/kcpwire.h"
#include "linkbytes.h"

namespace {

// Checks KCP segments byte by byte, in both directions. CaptureOutput appends every datagram a
// channel emits to the Capture given as its user pointer, and the tests compare those datagrams
// with literal bytes or decode their heads. The clock is a local variable moved by hand before
// Update, which makes timestamps and round-trip figures exact. Refusals are tested the other way
// round, by feeding built datagrams to ikcp_input and counting the messages that come out.
struct Capture {
    std::vector<Bytes> datagrams;
};

int CaptureOutput(const uint8_t* buf, int len, ikcpcb*, void* user) {
    static_cast<Capture*>(user)->datagrams.emplace_back(buf, buf + len);
    return 0;
}

TEST(KcpWireTest, HeadRoundTripIsLittleEndianInFieldOrder) {
    KcpSegmentHead head;
    // The values are chosen so that wire byte i must hold i + 1. A swapped field or a wrong byte
    // order then fails at the exact offset.
    head.conv = 0x04030201;
    head.cmd = 0x05;
    head.frg = 0x06;
    head.wnd = 0x0807;
    head.ts = 0x0C0B0A09;
    head.sn = 0x100F0E0D;
    head.una = 0x14131211;
    head.len = 0x18171615;
    // The extra zero byte after the 24-byte head reveals an encoder that writes too far.
    uint8_t out[kKcpOverhead + 1] = {};
    ASSERT_EQ(EncodeKcpHead(head, out), out + 24);
    for (int i = 0; i < 24; ++i) {
        EXPECT_EQ(out[i], i + 1) << "byte " << i;
    }
    EXPECT_EQ(out[24], 0);

    KcpSegmentHead back;
    ASSERT_TRUE(DecodeKcpHead(out, 24, &back));
    EXPECT_EQ(back.conv, head.conv);
    EXPECT_EQ(back.cmd, head.cmd);
    EXPECT_EQ(back.frg, head.frg);
    EXPECT_EQ(back.wnd, head.wnd);
    EXPECT_EQ(back.ts, head.ts);
    EXPECT_EQ(back.sn, head.sn);
    EXPECT_EQ(back.una, head.una);
    EXPECT_EQ(back.len, head.len);
    // One byte less than a head must be refused, even though the buffer behind it is longer.
    EXPECT_FALSE(DecodeKcpHead(out, 23, &back));
}

// One message "hi" from a session-configured sender, and the receiver's
// acknowledgement of it, byte for byte.
TEST(KcpWireTest, PushAndAckSegmentsMatchKnownBytes) {
    // Create runs the first update at 990 and sets the next flush 10 ms later, so the update at
    // 1000 is the one that sends the data.
    uint32_t now = 990;
    auto clock = [&now] { return now; };
    Capture sent, acked;
    CKcpChannel sender(clock), receiver(clock);
    ASSERT_TRUE(sender.Create(&sent, CaptureOutput));
    ASSERT_TRUE(receiver.Create(&acked, CaptureOutput));
    EXPECT_TRUE(sent.datagrams.empty());

    const uint8_t hi[] = {'h', 'i'};
    ASSERT_EQ(sender.Send(hi, 2), S_OK);
    EXPECT_TRUE(sent.datagrams.empty()) << "data leaves at the next update";
    now = 1000;
    sender.Update();
    const Bytes push = {
        0x11, 0x68, 0x10, 0x72,  // conv 0x72106811
        0x51,                    // cmd 81 push
        0x00,                    // frg: last (only) fragment
        0x80, 0x00,              // wnd 128
        0xe8, 0x03, 0x00, 0x00,  // ts 1000
        0x00, 0x00, 0x00, 0x00,  // sn 0
        0x00, 0x00, 0x00, 0x00,  // una 0
        0x02, 0x00, 0x00, 0x00,  // len 2
        'h',  'i',
    };
    ASSERT_EQ(sent.datagrams.size(), 1u);
    EXPECT_EQ(sent.datagrams[0], push);

    std::vector<Bytes> messages;
    now = 1003;
    EXPECT_EQ(receiver.Input(push.data(), push.size(),
                             [&](const uint8_t* d, int n) {
                                 messages.emplace_back(d, d + n);
                                 return true;
                             }),
              1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], Bytes(hi, hi + 2));

    now = 1005;
    receiver.Update();
    const Bytes ack = {
        0x11, 0x68, 0x10, 0x72,  // conv
        0x52,                    // cmd 82 ack
        0x00,                    // frg
        0x80, 0x00,              // wnd 128: the message was taken already
        0xe8, 0x03, 0x00, 0x00,  // ts: the push's 1000 echoed
        0x00, 0x00, 0x00, 0x00,  // sn 0 acknowledged
        0x01, 0x00, 0x00, 0x00,  // una 1
        0x00, 0x00, 0x00, 0x00,  // len 0
    };
    ASSERT_EQ(acked.datagrams.size(), 1u);
    EXPECT_EQ(acked.datagrams[0], ack);

    // The echoed time gives a 30 ms round trip: srtt 30, rttval 15,
    // rto = 30 + max(10, 4 * 15) = 90.
    now = 1030;
    // ikcp_input takes no time argument and measures against the time of the last update, so this
    // call must come first: 1030 minus the echoed 1000 gives the 30 ms.
    sender.Update();
    EXPECT_EQ(sender.UnackedBytes(), 2u);
    ASSERT_EQ(ikcp_input(sender.Kcp(), ack.data(), static_cast<long>(ack.size())), 0);
    EXPECT_EQ(sender.UnackedBytes(), 0u);
    EXPECT_EQ(sender.Kcp()->rx_srtt, 30);
    EXPECT_EQ(sender.Kcp()->rx_rttval, 15);
    EXPECT_EQ(sender.Kcp()->rx_rto, 90);
    EXPECT_EQ(ikcp_waitsnd(sender.Kcp()), 0);
}

// A message of two fragments: the first fills the MTU exactly and carries
// frg 1, the last carries frg 0; each travels in its own datagram.
TEST(KcpWireTest, FragmentsCountDownToZero) {
    uint32_t now = 0;
    Capture sent;
    CKcpChannel sender([&now] { return now; });
    ASSERT_TRUE(sender.Create(&sent, CaptureOutput));
    // One byte more than the 1376 a segment can carry, so the fragments hold 1376 and 1 bytes.
    // With their 24-byte heads they make datagrams of 1400 and 25 bytes, and the full first one
    // leaves no room for the second.
    Bytes message(1377);
    for (size_t i = 0; i < message.size(); ++i) {
        message[i] = static_cast<uint8_t>(i);
    }
    ASSERT_EQ(sender.Send(message.data(), static_cast<uint32_t>(message.size())), S_OK);
    now = 10;
    sender.Update();
    ASSERT_EQ(sent.datagrams.size(), 2u);
    ASSERT_EQ(sent.datagrams[0].size(), 1400u);
    ASSERT_EQ(sent.datagrams[1].size(), 25u);
    KcpSegmentHead first, last;
    ASSERT_TRUE(DecodeKcpHead(sent.datagrams[0].data(), sent.datagrams[0].size(), &first));
    ASSERT_TRUE(DecodeKcpHead(sent.datagrams[1].data(), sent.datagrams[1].size(), &last));
    EXPECT_EQ(first.frg, 1);
    EXPECT_EQ(first.sn, 0u);
    EXPECT_EQ(first.len, 1376u);
    EXPECT_EQ(last.frg, 0);
    EXPECT_EQ(last.sn, 1u);
    EXPECT_EQ(last.len, 1u);
    // The payload starts at offset 24. The last message byte has index 1376, or 0x560, which is
    // cut to 0x60.
    EXPECT_EQ(sent.datagrams[1][24], static_cast<uint8_t>(1376));
}

// Hand-built datagrams fed to a fresh block: what it takes and what it refuses.
TEST(KcpWireTest, InputChecksEveryDatagram) {
    // The len argument is separate from the payload, so a case can claim more bytes than it
    // carries.
    auto seg = [](uint32_t conv, uint8_t cmd, uint8_t frg, uint32_t sn, uint32_t len, const Bytes& payload) {
        KcpSegmentHead h;
        h.conv = conv;
        h.cmd = cmd;
        h.frg = frg;
        h.wnd = 32;
        h.sn = sn;
        h.len = len;
        Bytes out(24);
        EncodeKcpHead(h, out.data());
        out.insert(out.end(), payload.begin(), payload.end());
        return out;
    };
    auto join = [](Bytes a, const Bytes& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const uint32_t conv = CKcpChannel::kConversation;
    // Two complete one-byte messages: frg 0 marks each as its own last fragment, and sn 0 and 1
    // are the first two numbers a fresh block expects.
    const Bytes a = seg(conv, kKcpCmdPush, 0, 0, 1, {'a'});
    const Bytes b = seg(conv, kKcpCmdPush, 0, 1, 1, {'b'});

    struct Case {
        const char* name;
        Bytes datagram;
        int result;
        size_t queued;  // whole messages ready afterwards
    };
    // The result is -1 for a datagram shorter than a head or of another conversation, -2 for a
    // length beyond the bytes present, -3 for an unknown command and 0 otherwise. A segment ahead
    // of a bad one is kept: the cut second segment gives -2, yet message 'a' is ready. With a
    // window of 32 a fresh block takes sn 0 to 31, so sn 32 is dropped without an error.
    const Case cases[] = {
        {"two segments in one datagram", join(a, b), 0, 2},
        {"shorter than a head", Bytes(a.begin(), a.begin() + 23), -1, 0},
        {"other conversation", seg(conv + 1, kKcpCmdPush, 0, 0, 1, {'a'}), -1, 0},
        {"length beyond the datagram", seg(conv, kKcpCmdPush, 0, 0, 2, {'a'}), -2, 0},
        {"huge length", seg(conv, kKcpCmdPush, 0, 0, 0xFFFFFFFF, {'a'}), -2, 0},
        {"unknown command", seg(conv, 85, 0, 0, 0, {}), -3, 0},
        {"good segment then a cut one", join(a, seg(conv, kKcpCmdPush, 0, 1, 9, {'b'})), -2, 1},
        {"trailing bytes shorter than a head", join(a, Bytes(10, 0xEE)), 0, 1},
        {"sn beyond the receive window", seg(conv, kKcpCmdPush, 0, 32, 1, {'z'}), 0, 0},
        {"first fragment only", seg(conv, kKcpCmdPush, 1, 0, 1, {'a'}), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new block, so queues and sequence numbers do not carry over. It is
        // created directly, not through CKcpChannel, and so has the default receive window of 32
        // instead of the session's 128.
        KcpPtr kcp = ikcp_create(conv, nullptr);
        ikcp_update(kcp.get(), 100);
        // An exactly sized copy, so that any over-read trips the sanitizers.
        std::vector<uint8_t> exact(c.datagram);
        EXPECT_EQ(ikcp_input(kcp.get(), exact.data(), static_cast<long>(exact.size())), c.result);
        size_t messages = 0;
        uint8_t buf[16];
        // ikcp_recv returns a negative value when no whole message is ready, which ends the loop;
        // a lone first fragment therefore counts as none. The payloads are single bytes, so 16
        // bytes of buffer are ample.
        while (ikcp_recv(kcp.get(), buf, sizeof buf) >= 0) {
            ++messages;
        }
        EXPECT_EQ(messages, c.queued);
    }
}

}  // namespace

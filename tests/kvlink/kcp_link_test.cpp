// Two session-configured KCP channels over a simulated lossy link: every
// message arrives once, whole and in order, in both directions.
#include <gtest/gtest.h>

#include <vector>

#include "kcp/kcpchannel.h"
#include "kcp_simlink.h"
#include "kcppending.h"
#include "linkbytes.h"

namespace {

// Runs two CKcpChannel endpoints against each other over two KcpSimLink objects, one per
// direction, on one simulated clock. All messages are queued first; the loop then moves time on by
// 1 ms, hands due datagrams to the receiving channel and updates both channels every 10 ms. A sink
// compares each arriving message with the next expected one, so a lost, repeated, reordered or
// damaged message shows as a mismatch or a short count.
struct LinkCase {
    const char* name;
    KcpLinkProfile profile;
    uint32_t seed;
    std::vector<uint32_t> sizes;  // message sizes, used in turn
    int messages;                 // per direction
};

// GoogleTest prints a parameter through this operator; without it, it would fall back to dumping
// the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const LinkCase& c) { return os << c.name; }

struct Endpoint {
    explicit Endpoint(CKcpChannel::Clock clock) : channel(std::move(clock)) {}
    CKcpChannel channel;
    // Set before Create, because SimOutput follows this pointer for every datagram the channel
    // emits.
    KcpSimLink* out = nullptr;
    std::vector<Bytes> expected;
    size_t received = 0;
    bool ok = true;
};

// The user pointer is the Endpoint given to Create, which is how one callback serves both sides:
// a's output enters ab and b's enters ba.
int SimOutput(const uint8_t* buf, int len, ikcpcb*, void* user) {
    static_cast<Endpoint*>(user)->out->Send(buf, len);
    return 0;
}

Bytes MakeMessage(uint32_t index, uint32_t size, uint8_t side) {
    Bytes m(size);
    for (uint32_t j = 0; j < size; ++j) {
        m[j] = static_cast<uint8_t>(index * 31 + j * 7 + side);
    }
    // The pattern alone repeats after 256 messages, since index * 31 is cut to a byte. Writing the
    // index, low byte first, over the first four bytes keeps messages of four bytes or more
    // distinct: index 300 gives 2C 01 00 00.
    for (uint32_t j = 0; j < 4 && j < size; ++j) {
        m[j] = static_cast<uint8_t>(index >> (8 * j));
    }
    return m;
}

class KcpLinkTest : public ::testing::TestWithParam<LinkCase> {};

TEST_P(KcpLinkTest, DeliversEveryMessageOnceInOrder) {
    const LinkCase& c = GetParam();
    uint32_t now = 1000;
    auto clock = [&now] { return now; };
    // The second seed is derived from the first, so the directions draw different random sequences
    // while a failing case can still be repeated exactly.
    KcpSimLink ab(c.profile, c.seed, &now), ba(c.profile, c.seed ^ 0x9E3779B9u, &now);
    Endpoint a(clock), b(clock);
    a.out = &ab;
    b.out = &ba;
    ASSERT_TRUE(a.channel.Create(&a, SimOutput));
    ASSERT_TRUE(b.channel.Create(&b, SimOutput));

    // a's messages are what b expects, and the other way round.
    for (int i = 0; i < c.messages; ++i) {
        const uint32_t size = c.sizes[i % c.sizes.size()];
        b.expected.push_back(MakeMessage(i, size, 1));
        ASSERT_EQ(a.channel.Send(b.expected.back().data(), size), S_OK);
        // The sizes are shifted by one place so that the directions differ at the same index: with
        // kMixed, message 0 is 1 byte from a and 100 bytes from b.
        a.expected.push_back(MakeMessage(i, c.sizes[(i + 1) % c.sizes.size()], 2));
        ASSERT_EQ(b.channel.Send(a.expected.back().data(), static_cast<uint32_t>(a.expected.back().size())), S_OK);
    }

    auto sinkOf = [](Endpoint& ep) {
        return [&ep](const uint8_t* p, int n) {
            // The count is tested first, so a surplus message is marked wrong without reading past
            // the end of expected.
            if (ep.received >= ep.expected.size() || Bytes(p, p + n) != ep.expected[ep.received]) {
                ep.ok = false;
            }
            ++ep.received;
            return true;
        };
    };
    const auto sinkA = sinkOf(a);
    const auto sinkB = sinkOf(b);
    const uint32_t deadline = now + 600000;
    // Receiving everything is not enough to stop: the last acknowledgements may still be in
    // flight, so both unacknowledged counts must reach zero too.
    auto done = [&] {
        return a.received == a.expected.size() && b.received == b.expected.size() && a.channel.UnackedBytes() == 0 &&
               b.channel.UnackedBytes() == 0;
    };
    while (!done() && now < deadline && a.ok && b.ok) {
        ++now;
        ab.DeliverDue([&](const uint8_t* d, size_t n) { b.channel.Input(d, n, sinkB); });
        ba.DeliverDue([&](const uint8_t* d, size_t n) { a.channel.Input(d, n, sinkA); });
        // The session manager ticks every 10 ms.
        if (now % 10 == 0) {
            a.channel.Update();
            b.channel.Update();
        }
        // Checked on each simulated millisecond rather than once at the end, so a running count
        // that drifts is caught at the step where it happens.
        ASSERT_EQ(a.channel.UnackedBytes(), PendingBytes(a.channel.Kcp()));
        ASSERT_EQ(b.channel.UnackedBytes(), PendingBytes(b.channel.Kcp()));
    }
    EXPECT_TRUE(a.ok) << "wrong message at " << a.received;
    EXPECT_TRUE(b.ok) << "wrong message at " << b.received;
    EXPECT_EQ(a.received, a.expected.size());
    EXPECT_EQ(b.received, b.expected.size());
    EXPECT_EQ(a.channel.UnackedBytes(), 0u);
    EXPECT_EQ(b.channel.UnackedBytes(), 0u);
    EXPECT_LE(ab.maxDatagram(), 1400);
    EXPECT_LE(ba.maxDatagram(), 1400);

    // Nothing more to say once both sides are idle and the link is quiet.
    ab.Clear();
    ba.Clear();
    // This first update lets out anything still waiting, such as a late acknowledgement, and the
    // count is taken after it. Another update 1000 ms later must then add nothing.
    now += 1000;
    a.channel.Update();
    const int sentBefore = ab.sent();
    now += 1000;
    a.channel.Update();
    EXPECT_EQ(ab.sent(), sentBefore);
}

// 1375, 1376 and 1377 lie around the 1376 payload bytes of one segment, and 60000 needs 44
// segments.
const std::vector<uint32_t> kMixed = {1, 100, 1375, 1376, 1377, 5000, 60000, 17};

INSTANTIATE_TEST_SUITE_P(
    Profiles, KcpLinkTest,
    ::testing::Values(LinkCase{"clean", {0, 0, 20, 20}, 1, kMixed, 120},
                      LinkCase{"loss10", {0.10, 0, 10, 30}, 2, kMixed, 120},
                      LinkCase{"loss30_reorder", {0.30, 0, 5, 120}, 3, kMixed, 80},
                      LinkCase{"duplicates_reorder", {0, 0.30, 5, 60}, 4, kMixed, 120},
                      LinkCase{"mixed", {0.05, 0.05, 10, 50}, 5, kMixed, 120},
                      LinkCase{"small_messages_heavy_loss", {0.40, 0.10, 1, 40}, 6, {1, 2, 64}, 1500},
                      LinkCase{"longer_than_window", {0.05, 0.05, 10, 50}, 7, {200 * 1376, 3, 255 * 1376}, 6}),
    [](const ::testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.name); });

}  // namespace

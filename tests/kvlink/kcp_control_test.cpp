// The control block with the session's settings: limits, the count of
// unacknowledged bytes, stream mode and the window probe.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "kcp/ikcp.h"
#include "kcp/kcpchannel.h"
#include "kcp/kcpwire.h"
#include "kcppending.h"
#include "linkbytes.h"

namespace {

struct Outbox {
    std::vector<Bytes> datagrams;
    std::vector<uint8_t> commands;  // every segment's command, in sending order
    std::vector<uint16_t> windows;  // and its advertised window
};

int ToOutbox(const uint8_t* buf, int len, ikcpcb*, void* user) {
    auto* box = static_cast<Outbox*>(user);
    box->datagrams.emplace_back(buf, buf + len);
    size_t pos = 0;
    KcpSegmentHead h;
    while (DecodeKcpHead(buf + pos, static_cast<size_t>(len) - pos, &h)) {
        box->commands.push_back(h.cmd);
        box->windows.push_back(h.wnd);
        pos += kKcpOverhead + h.len;
    }
    return 0;
}

// Hands every datagram queued in `from` to `to`'s control block.
void Deliver(Outbox& from, ikcpcb* to) {
    for (const Bytes& d : from.datagrams) {
        ikcp_input(to, d.data(), static_cast<long>(d.size()));
    }
    from.datagrams.clear();
}

Bytes Pattern(size_t size, uint8_t seed) {
    Bytes b(size);
    for (size_t i = 0; i < size; ++i) {
        b[i] = static_cast<uint8_t>(seed + i * 13);
    }
    return b;
}

// Two channels on one test clock, each sending into the other's outbox.
class KcpPairTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_a.Create(&m_toB, ToOutbox));
        ASSERT_TRUE(m_b.Create(&m_toA, ToOutbox));
    }

    uint32_t m_now = 0;
    Outbox m_toB, m_toA;
    CKcpChannel m_a{[this] { return m_now; }};
    CKcpChannel m_b{[this] { return m_now; }};
};

TEST(KcpControlTest, DefaultsAndSessionSettings) {
    KcpPtr plain = ikcp_create(7, nullptr);
    EXPECT_EQ(plain->mtu, 1400u);
    EXPECT_EQ(plain->mss, 1376u);
    EXPECT_EQ(plain->snd_wnd, 32u);
    EXPECT_EQ(plain->rcv_wnd, 32u);
    EXPECT_EQ(plain->interval, 100u);
    EXPECT_EQ(plain->rx_rto, 200);
    EXPECT_EQ(plain->rx_minrto, 100);
    EXPECT_EQ(plain->dead_link, 20u);
    EXPECT_EQ(plain->stream, 0);

    int session = 0;
    CKcpChannel channel([] { return 5000u; });
    EXPECT_FALSE(channel.IsCreated());
    ASSERT_TRUE(channel.Create(&session, ToOutbox));
    EXPECT_FALSE(channel.Create(&session, ToOutbox)) << "one control block per session";
    const ikcpcb* kcp = channel.Kcp();
    EXPECT_EQ(kcp->conv, 0x72106811u);
    EXPECT_EQ(kcp->user, &session);
    EXPECT_EQ(kcp->snd_wnd, 128u);
    EXPECT_EQ(kcp->rcv_wnd, 128u);
    EXPECT_EQ(kcp->nodelay, 1u);
    EXPECT_EQ(kcp->interval, 10u);
    EXPECT_EQ(kcp->nocwnd, 1);
    EXPECT_EQ(kcp->rx_minrto, 10);
    EXPECT_EQ(kcp->fastresend, 1);
    EXPECT_EQ(kcp->stream, 0);
    EXPECT_EQ(kcp->mtu, 1400u);
    EXPECT_EQ(kcp->mss, 1376u);
    EXPECT_EQ(kcp->dead_link, 20u);
    EXPECT_EQ(kcp->updated, 1u) << "the first update runs at creation";
    EXPECT_EQ(kcp->ts_flush, 5010u);
    EXPECT_EQ(channel.NextUpdate(), 5010u);

    channel.Release();
    EXPECT_FALSE(channel.IsCreated());
    EXPECT_EQ(channel.Send(reinterpret_cast<const uint8_t*>("x"), 1), E_FAIL);
    channel.Update();  // nothing to do without a block
}

TEST(KcpControlTest, MessageSizeLimitIs255Fragments) {
    struct Case {
        uint32_t length;
        HRESULT result;
        int segments;
    };
    const Case cases[] = {
        {0, S_OK, 1},
        {1, S_OK, 1},
        {1376, S_OK, 1},
        {1377, S_OK, 2},
        {255 * 1376, S_OK, 255},
        {255 * 1376 + 1, E_FAIL, 0},
        {400000, E_FAIL, 0},
    };
    const Bytes data(400000, 0x5A);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        CKcpChannel channel([] { return 0u; });
        ASSERT_TRUE(channel.Create(nullptr, ToOutbox));
        EXPECT_EQ(channel.Send(data.data(), c.length), c.result);
        const ikcpcb* kcp = channel.Kcp();
        ASSERT_EQ(ikcp_waitsnd(kcp), c.segments);
        EXPECT_EQ(channel.UnackedBytes(), c.result == S_OK ? c.length : 0u);
        for (int i = 0; i < c.segments; ++i) {
            EXPECT_EQ(kcp->snd_queue[i].frg, c.segments - 1 - i);
        }
    }
}

// Nine 60000-byte messages without acknowledgement exceed the default 524288
// limit; acknowledgements bring the count down segment by segment.
TEST_F(KcpPairTest, UnackedBytesFollowAcknowledgements) {
    const Bytes chunk = Pattern(60000, 1);
    for (int i = 0; i < 9; ++i) {
        ASSERT_FALSE(m_a.IsBlocked(524288)) << i;
        ASSERT_EQ(m_a.Send(chunk.data(), 60000), S_OK);
    }
    EXPECT_EQ(m_a.UnackedBytes(), 540000u);
    EXPECT_TRUE(m_a.IsBlocked(524288));
    EXPECT_FALSE(m_a.IsBlocked(540000));

    int received = 0;
    bool unblockedSeen = false;
    for (int step = 0; step < 400 && m_a.UnackedBytes() > 0; ++step) {
        m_now += 10;
        m_a.Update();
        for (const Bytes& d : m_toB.datagrams) {
            m_b.Input(d.data(), d.size(), [&](const uint8_t* p, int n) {
                EXPECT_EQ(Bytes(p, p + n), chunk);
                ++received;
                return true;
            });
        }
        m_toB.datagrams.clear();
        m_b.Update();
        const uint32_t before = m_a.UnackedBytes();
        for (const Bytes& d : m_toA.datagrams) {
            m_a.Input(d.data(), d.size(), nullptr);
            ASSERT_EQ(m_a.UnackedBytes(), PendingBytes(m_a.Kcp()));
        }
        m_toA.datagrams.clear();
        EXPECT_LE(m_a.UnackedBytes(), before);
        if (!m_a.IsBlocked(524288)) {
            unblockedSeen = true;
        }
    }
    EXPECT_TRUE(unblockedSeen);
    EXPECT_EQ(received, 9);
    EXPECT_EQ(m_a.UnackedBytes(), 0u);

    m_a.Send(chunk.data(), 100);
    EXPECT_EQ(m_a.UnackedBytes(), 100u);
    KcpPtr raw = ikcp_create(1, nullptr);
    ikcp_send(raw.get(), chunk.data(), 5000);
    ikcp_release(raw);
    EXPECT_EQ(raw, nullptr);
}

// The acknowledgements are lost, but the peer's next data segment carries
// una, which covers them.
TEST_F(KcpPairTest, UnaOfAReverseSegmentClearsUnackedBytes) {
    const Bytes m = Pattern(700, 3);
    for (int i = 0; i < 3; ++i) {
        m_a.Send(m.data(), 700);
    }
    m_now = 10;
    m_a.Update();
    int got = 0;
    for (const Bytes& d : m_toB.datagrams) {
        got += m_b.Input(d.data(), d.size(), nullptr);
    }
    m_toB.datagrams.clear();
    EXPECT_EQ(got, 3);
    m_b.Update();
    ASSERT_FALSE(m_toA.datagrams.empty());
    m_toA.datagrams.clear();  // every acknowledgement lost
    m_toA.commands.clear();

    m_b.Send(m.data(), 10);
    m_now = 20;
    m_b.Update();
    ASSERT_EQ(m_toA.commands, std::vector<uint8_t>{kKcpCmdPush});
    EXPECT_EQ(m_a.UnackedBytes(), 2100u);
    Deliver(m_toA, m_a.Kcp());
    EXPECT_EQ(m_a.UnackedBytes(), 0u);
    EXPECT_EQ(ikcp_waitsnd(m_a.Kcp()), 0);
}

TEST(KcpControlTest, StreamModeAppendsToTheLastQueuedSegment) {
    KcpPtr kcp = ikcp_create(9, nullptr);
    kcp->stream = 1;
    const Bytes data = Pattern(3000, 0);
    ASSERT_EQ(ikcp_send(kcp.get(), data.data(), 100), 0);
    ASSERT_EQ(ikcp_send(kcp.get(), data.data() + 100, 50), 0);
    ASSERT_EQ(kcp->snd_queue.size(), 1u);
    EXPECT_EQ(kcp->unacked_bytes, 150u);
    ASSERT_EQ(ikcp_send(kcp.get(), data.data() + 150, 2000), 0);
    ASSERT_EQ(kcp->snd_queue.size(), 2u);
    EXPECT_EQ(kcp->snd_queue[0].data.size(), 1376u);
    EXPECT_EQ(kcp->snd_queue[1].data.size(), 2150u - 1376u);
    EXPECT_EQ(kcp->unacked_bytes, 2150u);
    Bytes joined = kcp->snd_queue[0].data;
    joined.insert(joined.end(), kcp->snd_queue[1].data.begin(), kcp->snd_queue[1].data.end());
    EXPECT_EQ(joined, Bytes(data.begin(), data.begin() + 2150));
    EXPECT_EQ(kcp->snd_queue[0].frg, 0);
    EXPECT_EQ(kcp->snd_queue[1].frg, 0);
    EXPECT_EQ(ikcp_send(kcp.get(), data.data(), 0), 0);
    EXPECT_EQ(kcp->snd_queue.size(), 2u) << "an empty write queues nothing in stream mode";
}

// A resend that falls due between two flush times: the update must return
// (the clock does not move while it runs) and name the next flush time, at
// which the segment goes out again.
TEST(KcpControlTest, UpdateReturnsWhenAResendFallsBetweenFlushes) {
    uint32_t now = 0;
    Outbox out;
    CKcpChannel channel([&now] { return now; });
    ASSERT_TRUE(channel.Create(&out, ToOutbox));
    const Bytes m = Pattern(10, 0);
    channel.Send(m.data(), 10);
    now = 13;
    channel.Update();  // sent at 13 with the initial 200 ms time-out: due at 213
    ASSERT_EQ(out.commands, std::vector<uint8_t>{kKcpCmdPush});
    now = 212;
    channel.Update();  // flushes at 212; the next flush is at 222
    EXPECT_EQ(channel.NextUpdate(), 213u);
    now = 215;
    channel.Update();
    EXPECT_EQ(channel.NextUpdate(), 222u);
    EXPECT_EQ(out.commands.size(), 1u);
    now = 222;
    channel.Update();
    EXPECT_EQ(out.commands, (std::vector<uint8_t>{kKcpCmdPush, kKcpCmdPush}));
    EXPECT_GT(static_cast<int32_t>(channel.NextUpdate() - now), 0);
}

// A reader that stops taking messages closes its window; the sender probes
// it, and once the reader drains, the window tell restarts the transfer
// without waiting for the next probe.
TEST_F(KcpPairTest, ClosedWindowIsProbedAndReopened) {
    for (uint32_t i = 0; i < 200; ++i) {
        const Bytes m = Pattern(100, static_cast<uint8_t>(i));
        ASSERT_EQ(m_a.Send(m.data(), 100), S_OK);
    }
    auto step = [&] {
        m_now += 10;
        m_a.Update();
        Deliver(m_toB, m_b.Kcp());  // raw input: b's reader takes nothing
        m_b.Update();
        Deliver(m_toA, m_a.Kcp());
    };
    while (m_now < 20000) {
        step();
    }
    EXPECT_EQ(m_b.Kcp()->rcv_queue.size(), 128u);
    EXPECT_EQ(m_a.Kcp()->rmt_wnd, 0u);
    EXPECT_EQ(ikcp_waitsnd(m_a.Kcp()), 72);
    const auto probes = std::count(m_toB.commands.begin(), m_toB.commands.end(), kKcpCmdWask);
    EXPECT_GE(probes, 1);
    EXPECT_LE(probes, 2);  // after 7000 ms, then 10500 ms later
    ASSERT_GE(std::count(m_toA.commands.begin(), m_toA.commands.end(), kKcpCmdWins), probes);
    m_toA.commands.clear();
    m_toA.windows.clear();

    std::vector<Bytes> got;
    uint8_t buf[256];
    for (int n; (n = ikcp_recv(m_b.Kcp(), buf, sizeof buf)) >= 0;) {
        got.emplace_back(buf, buf + n);
    }
    EXPECT_EQ(got.size(), 128u);
    const uint32_t resumeAt = m_now;
    while (got.size() < 200 && m_now < resumeAt + 1000) {
        step();
        for (int n; (n = ikcp_recv(m_b.Kcp(), buf, sizeof buf)) >= 0;) {
            got.emplace_back(buf, buf + n);
        }
    }
    ASSERT_EQ(got.size(), 200u);
    ASSERT_FALSE(m_toA.commands.empty());
    EXPECT_EQ(m_toA.commands[0], kKcpCmdWins);
    EXPECT_EQ(m_toA.windows[0], 128);
    for (uint32_t i = 0; i < 200; ++i) {
        EXPECT_EQ(got[i], Pattern(100, static_cast<uint8_t>(i))) << i;
    }
}

// Messages of more fragments than the receive window (up to the 255 the
// sender allows) must still complete, and so must a message larger than the
// usual 65536-byte receive scratch.
TEST_F(KcpPairTest, MessagesLongerThanTheWindowComplete) {
    const std::vector<Bytes> sent = {Pattern(200 * 1376, 1), Pattern(10, 2), Pattern(255 * 1376, 3),
                                     Pattern(129 * 1376 - 5, 4)};
    for (const Bytes& m : sent) {
        ASSERT_EQ(m_a.Send(m.data(), static_cast<uint32_t>(m.size())), S_OK);
    }
    std::vector<Bytes> got;
    while (got.size() < sent.size() && m_now < 5000) {
        m_now += 10;
        m_a.Update();
        for (const Bytes& d : m_toB.datagrams) {
            m_b.Input(d.data(), d.size(), [&](const uint8_t* p, int n) {
                got.emplace_back(p, p + n);
                return true;
            });
        }
        m_toB.datagrams.clear();
        m_b.Update();
        Deliver(m_toA, m_a.Kcp());
    }
    ASSERT_EQ(got.size(), sent.size());
    for (size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(got[i], sent[i]) << i;
    }
    EXPECT_TRUE(m_b.Kcp()->rcv_queue.empty());
}

// The message sink may stop taking messages; the rest wait for the next
// datagram. Empty messages are consumed without ending the drain.
TEST_F(KcpPairTest, InputHandsOverWholeMessagesInOrder) {
    const Bytes one = Pattern(3000, 1), two = Pattern(1, 2), three = Pattern(5, 3);
    m_a.Send(one.data(), 3000);
    m_a.Send(nullptr, 0);
    m_a.Send(two.data(), 1);
    m_a.Send(three.data(), 5);
    m_now = 10;
    m_a.Update();
    // 3000 bytes fill two datagrams; the rest of it and the three small
    // messages share the third.
    ASSERT_EQ(m_toB.datagrams.size(), 3u);
    std::vector<Bytes> got;
    auto takeOne = [&](const uint8_t* p, int n) {
        got.emplace_back(p, p + n);
        return false;
    };
    // The first two datagrams complete nothing; the last completes all four
    // messages, but the sink stops after one.
    for (size_t i = 0; i + 1 < m_toB.datagrams.size(); ++i) {
        EXPECT_EQ(m_b.Input(m_toB.datagrams[i].data(), m_toB.datagrams[i].size(), nullptr), 0);
    }
    EXPECT_EQ(m_b.Input(m_toB.datagrams.back().data(), m_toB.datagrams.back().size(), takeOne), 1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], one);
    const Bytes dup = m_toB.datagrams.back();
    EXPECT_EQ(m_b.Input(dup.data(), dup.size(),
                        [&](const uint8_t* p, int n) {
                            got.emplace_back(p, p + n);
                            return true;
                        }),
              2)
        << "a duplicate datagram still drains what waits";
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[1], two);
    EXPECT_EQ(got[2], three);
    EXPECT_EQ(m_b.Input(nullptr, 10, nullptr), 0);
}

}  // namespace

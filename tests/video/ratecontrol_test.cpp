// The datagram path's feedback, on synthetic arrivals and an injected clock:
// the rate estimate over a simulated bottleneck (a steady link holds, a
// queue that fills cuts, loss over a tenth cuts and a little loss does not,
// the rate climbs back after the link widens or comes back from an
// outage); the reports and requests the receiving end writes and the
// sender reads; pictures held in order for a resend; and the joiner
// keeping a picture open for its resent piece.
#include "medley/ratecontrol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "medley/mediadatagram.h"
#include "medley/mediafeedback.h"

namespace ratecontroltest {
namespace {

using medley::FeedbackPacket;
using medley::RateEstimator;

// A bottleneck with a deep queue: packets leave at its rate, then take the
// fixed delay; every lossEvery-th is lost (0: none); down between
// [outageFrom, outageUntil) (every packet lost). The sender sends what the
// estimate allows, in 1,200-byte packets; reports come every 50 ms.
struct Link {
    double bps = 1e6;
    int64_t delayUs = 30000;
    int lossEvery = 0;
    int64_t outageFromUs = -1, outageUntilUs = -1;
};

class Call {
public:
    explicit Call(uint32_t startBps, uint32_t ceilingBps = 2000000) : m_rate(startBps, 60000, ceilingBps) {}

    // Runs until untilUs on link; returns the largest queueing delay seen
    // in the last second.
    int64_t Run(const Link& link, int64_t untilUs) {
        int64_t worstQueueUs = 0;
        for (; m_nowUs < untilUs; m_nowUs += kStepUs) {
            m_credit += m_rate.Bps() * kStepUs / 1e6;
            while (m_credit >= kPacketBits) {
                m_credit -= kPacketBits;
                Sent p;
                p.packet.sentUs = m_nowUs;
                p.packet.bytes = kPacketBits / 8;
                const bool down = m_nowUs >= link.outageFromUs && m_nowUs < link.outageUntilUs;
                const bool lost = down || (link.lossEvery && ++m_count % link.lossEvery == 0);
                if (!lost) {
                    m_freeUs = std::max(m_freeUs, m_nowUs) + static_cast<int64_t>(kPacketBits * 1e6 / link.bps);
                    p.packet.arrivedUs = m_freeUs + link.delayUs;
                    if (untilUs - m_nowUs <= 1000000) worstQueueUs = std::max(worstQueueUs, m_freeUs - m_nowUs);
                }
                m_inFlight.push_back(p);
            }
            if (m_nowUs % kReportUs == 0) Report(link);
        }
        return worstQueueUs;
    }
    uint32_t Bps() const { return m_rate.Bps(); }
    const RateEstimator& rate() const { return m_rate; }
    int64_t now() const { return m_nowUs; }

private:
    static constexpr int64_t kStepUs = 1000;
    static constexpr int64_t kReportUs = 50000;
    static constexpr double kPacketBits = 1200 * 8;
    static constexpr size_t kMostPerReport = 64;
    struct Sent {
        FeedbackPacket packet;
    };
    void Report(const Link& link) {
        // What came (or is known lost: a later one came) by now.
        std::vector<FeedbackPacket> report;
        while (!m_inFlight.empty()) {
            const FeedbackPacket& p = m_inFlight.front().packet;
            if (p.arrivedUs > m_nowUs) break;
            if (p.arrivedUs < 0) {
                const bool later = std::any_of(m_inFlight.begin(), m_inFlight.end(), [this](const Sent& s) {
                    return s.packet.arrivedUs >= 0 && s.packet.arrivedUs <= m_nowUs;
                });
                if (!later) break;
            }
            report.push_back(p);
            m_inFlight.pop_front();
        }
        // The receiver reports nothing while nothing comes, and at most
        // kMostPerReport datagrams at once.
        for (size_t at = 0; at < report.size(); at += kMostPerReport) {
            const auto from = report.begin() + static_cast<std::ptrdiff_t>(at);
            const auto to = report.begin() + static_cast<std::ptrdiff_t>(std::min(report.size(), at + kMostPerReport));
            m_rate.OnReport(std::vector<FeedbackPacket>(from, to), m_nowUs + link.delayUs + static_cast<int64_t>(at));
        }
    }
    RateEstimator m_rate;
    int64_t m_nowUs = 0;
    double m_credit = 0;
    int64_t m_freeUs = 0;
    int m_count = 0;
    std::deque<Sent> m_inFlight;
};

TEST(RateEstimator, SteadyWideLinkHoldsTheRate) {
    Call call(500000, 600000);
    Link link;
    link.bps = 5e6;
    call.Run(link, 20000000);
    EXPECT_GE(call.Bps(), 500000u) << "no queue, no loss: never cut";
    EXPECT_LE(call.Bps(), 600000u) << "the ceiling holds";
}

TEST(RateEstimator, AQueueFillingCutsToTheBottleneckAndKeepsTheQueueShort) {
    // Sending 800 kbit/s into 300: the delay grows until the rate follows.
    Call call(800000);
    Link link;
    link.bps = 300000;
    const int64_t worstQueueUs = call.Run(link, 30000000);
    EXPECT_LE(call.Bps(), 330000u);
    EXPECT_GE(call.Bps(), 180000u) << "the link is used, not starved";
    EXPECT_LT(worstQueueUs, 250000) << "the queue drained and stays short";
    EXPECT_EQ(call.rate().LossShare(), 0.0);
}

TEST(RateEstimator, AQueueFillingTooSlowlyForTheTrendIsCutOnceItStands) {
    // A datagram every 20 ms; the delay creeps up 1 ms every 100 ms (a deep
    // buffer filling at 1 % over its rate) from 30 ms to 330.
    RateEstimator rate(500000, 60000, 600000);
    std::vector<FeedbackPacket> report;
    int64_t cutAtUs = -1;
    for (int64_t t = 0; t <= 30000000; t += 20000) {
        FeedbackPacket p;
        p.sentUs = t;
        p.bytes = 1200;
        p.arrivedUs = t + 30000 + t / 100;
        report.push_back(p);
        if (t % 100000 != 0) continue;
        const uint32_t before = rate.Bps();
        rate.OnReport(report, p.arrivedUs);
        report.clear();
        if (cutAtUs < 0 && rate.Bps() < before) {
            cutAtUs = t;
            EXPECT_EQ(rate.cause(), RateEstimator::Cause::Delay);
        }
    }
    ASSERT_GE(cutAtUs, 0) << "the queue grew to 300 ms uncut";
    EXPECT_GE(cutAtUs, 12000000) << "a short queue is no reason";
    EXPECT_LE(cutAtUs, 16000000) << "cut once it stood over 150 ms";
}

TEST(RateEstimator, LossOverATenthCutsAndALittleLossDoesNot) {
    struct Case {
        const char* what;
        int lossEvery;
        bool cut;
    };
    const Case cases[] = {{"a fifth lost", 5, true}, {"one in fifty lost", 50, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Call call(500000, 600000);
        Link link;
        link.bps = 5e6;
        link.lossEvery = c.lossEvery;
        call.Run(link, 3000000);
        if (c.cut) {
            EXPECT_LT(call.Bps(), 400000u);
            EXPECT_EQ(call.rate().cause(), RateEstimator::Cause::Loss);
        } else {
            EXPECT_GE(call.Bps(), 500000u);
        }
    }
}

TEST(RateEstimator, ClimbsBackWithinSecondsWhenTheLinkWidens) {
    Call call(800000, 800000);
    Link link;
    link.bps = 150000;
    call.Run(link, 15000000);
    ASSERT_LT(call.Bps(), 170000u);
    link.bps = 5e6;
    int64_t reachedUs = -1;
    while (call.now() < 45000000 && reachedUs < 0) {
        call.Run(link, call.now() + 100000);
        if (call.Bps() >= 720000) reachedUs = call.now() - 15000000;
    }
    ASSERT_GE(reachedUs, 0) << "never back to 90 % of the ceiling";
    EXPECT_LT(reachedUs, 30000000) << "15 % a second once past the bottleneck's rate";
}

TEST(RateEstimator, AnOutageIsNotCongestion) {
    // Four seconds with nothing through: reports stop, and the first ones
    // after tell of every datagram lost meanwhile.
    Call call(500000, 600000);
    Link link;
    link.bps = 5e6;
    call.Run(link, 10000000);
    const uint32_t before = call.Bps();
    link.outageFromUs = 10000000;
    link.outageUntilUs = 14000000;
    call.Run(link, 15000000);
    EXPECT_GE(call.Bps(), before * 9 / 10) << "one second after the link came back";
}

TEST(TransportFeedback, ReportsArrivalsAndLossesTheSenderReadsBack) {
    medley::SendLog sent;
    medley::ArrivalLog arrivals;
    const int64_t t0 = 1000000;
    for (int i = 0; i < 6; ++i) sent.Sent(std::string(100, 'x'), i % 2 == 0, t0 + i * 10000);
    // 0, 1, 3, 5 come (5 before 3: overtaken), 2 and 4 never; each 20 ms
    // on the way.
    arrivals.Take(0, t0 + 20000);
    arrivals.Take(1, t0 + 30000);
    arrivals.Take(5, t0 + 70000);
    arrivals.Take(3, t0 + 71000);
    // The first report stops before the gap, which may still fill; the
    // second, once it waited long enough, tells 2 and 4 lost.
    std::vector<FeedbackPacket> packets;
    std::string payload;
    for (int64_t at : {t0 + 110000, t0 + 180000}) {
        ASSERT_TRUE(arrivals.Report(at, &payload));
        std::vector<FeedbackPacket> some;
        ASSERT_TRUE(
            sent.Read(reinterpret_cast<const uint8_t*>(payload.data()), static_cast<uint32_t>(payload.size()), &some));
        EXPECT_EQ(some.size(), at == t0 + 110000 ? 2u : 4u);
        packets.insert(packets.end(), some.begin(), some.end());
    }
    ASSERT_EQ(packets.size(), 6u);
    const int64_t arrived[] = {0, 10000, -1, 51000, -1, 50000};  // after the first
    for (size_t i = 0; i < packets.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(packets[i].sentUs, t0 + static_cast<int64_t>(i) * 10000);
        EXPECT_EQ(packets[i].bytes, 104u) << "the datagram and its number";
        if (arrived[i] < 0)
            EXPECT_EQ(packets[i].arrivedUs, -1);
        else
            EXPECT_EQ(packets[i].arrivedUs - packets[0].arrivedUs, arrived[i]);
    }
    EXPECT_FALSE(arrivals.Report(t0 + 230000, &payload)) << "nothing new";
}

TEST(TransportFeedback, MissingDatagramsAreAskedForAFewTimesAndPicturesResentOnce) {
    medley::SendLog sent;
    medley::ArrivalLog arrivals;
    for (int i = 0; i < 4; ++i) sent.Sent("picture " + std::to_string(i), true, 0);
    arrivals.Take(0, 1000);
    arrivals.Take(3, 2000);  // 1 and 2 missing
    std::string payload;
    EXPECT_FALSE(arrivals.Nacks(10000, &payload)) << "they may only be overtaken";
    ASSERT_TRUE(arrivals.Nacks(30000, &payload));
    const std::vector<uint32_t> asked =
        medley::ParseNacks(reinterpret_cast<const uint8_t*>(payload.data()), static_cast<uint32_t>(payload.size()));
    EXPECT_EQ(asked, (std::vector<uint32_t>{1, 2}));
    std::string again;
    ASSERT_TRUE(sent.Resend(1, 40000, &again));
    EXPECT_EQ(again, "picture 1");
    EXPECT_FALSE(sent.Resend(1, 40000, &again)) << "once";
    arrivals.Take(4, 60000);  // the resend, numbered anew
    arrivals.Take(1, 61000);  // the first copy came after all
    EXPECT_FALSE(arrivals.Nacks(100000, &payload)) << "asked again only after a while";
    ASSERT_TRUE(arrivals.Nacks(190000, &payload));
    EXPECT_EQ(
        medley::ParseNacks(reinterpret_cast<const uint8_t*>(payload.data()), static_cast<uint32_t>(payload.size())),
        (std::vector<uint32_t>{2}));
    ASSERT_TRUE(arrivals.Nacks(350000, &payload));
    EXPECT_FALSE(arrivals.Nacks(510000, &payload)) << "three times at most";
    EXPECT_FALSE(sent.Resend(2, 600000, &again)) << "held half a second at most";
}

medley::MediaFrameHead PictureHead(uint32_t sequence, bool key = false) {
    medley::MediaFrameHead head;
    head.user = 20;
    head.fourcc = medley::kFourCCH264;
    head.width = 320;
    head.height = 240;
    head.sequence = sequence;
    head.flags = key ? medley::kMediaFlagKeyFrame : 0;
    return head;
}

TEST(PictureOrder, WaitsForAResentPictureAndGivesUpInTime) {
    struct Case {
        const char* what;
        std::vector<std::pair<uint32_t, bool>> arrivals;  // sequence, key
        uint32_t waitMs;                                  // after the last arrival
        std::vector<std::pair<uint32_t, bool>> out;       // sequence, after a gap
    };
    const Case cases[] = {
        {"in order", {{1, true}, {2, false}, {3, false}}, 0, {{1, false}, {2, false}, {3, false}}},
        {"2 resent after 3 and 4",
         {{1, true}, {3, false}, {4, false}, {2, false}},
         0,
         {{1, false}, {2, false}, {3, false}, {4, false}}},
        {"2 never comes: 3 and 4 after the wait",
         {{1, true}, {3, false}, {4, false}},
         medley::PictureOrder::kHoldMs,
         {{1, false}, {3, true}, {4, false}}},
        {"2 never comes, still waiting", {{1, true}, {3, false}}, medley::PictureOrder::kHoldMs - 1, {{1, false}}},
        {"a key frame ends the wait", {{1, true}, {3, false}, {4, true}}, 0, {{1, false}, {4, false}}},
        {"a late copy", {{1, true}, {2, false}, {1, true}}, 0, {{1, false}, {2, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        medley::PictureOrder order;
        std::vector<medley::PictureOrder::Out> out;
        uint32_t now = 1000;
        for (const auto& a : c.arrivals) order.Take(PictureHead(a.first, a.second), "p", now += 10, &out);
        order.Tick(now + c.waitMs, &out);
        std::vector<std::pair<uint32_t, bool>> got;
        for (const auto& o : out) got.emplace_back(o.head.sequence, o.afterGap);
        EXPECT_EQ(got, c.out);
    }
}

TEST(DatagramJoiner, WaitingForResendsKeepsAnOlderPictureOpenForItsPiece) {
    const medley::DatagramToken token = {1, 2, 3, 4, 5, 6, 7, 8};
    auto pieces = [&](uint32_t sequence) {
        medley::MediaFrameHead head = PictureHead(sequence);
        return medley::EncodeDatagrams(token, medley::EncodeMediaFrame(head, nullptr, 3000));
    };
    for (bool resends : {false, true}) {
        SCOPED_TRACE(resends ? "resends" : "no resends");
        medley::DatagramJoiner joiner(resends);
        const auto ten = pieces(10), eleven = pieces(11);
        ASSERT_EQ(ten.size(), 3u);
        std::vector<uint32_t> out;
        // Piece 10.1 lost at first, picture 11 whole, then 10.1 resent.
        for (const std::string* d : {&ten[0], &ten[2], &eleven[0], &eleven[1], &eleven[2], &ten[1], &ten[1]}) {
            medley::DatagramToken t;
            medley::MediaFrameHead head;
            const uint8_t* payload = nullptr;
            ASSERT_TRUE(
                medley::ParseDatagram(reinterpret_cast<const uint8_t*>(d->data()), d->size(), &t, &head, &payload));
            std::string whole;
            if (joiner.Take(head, payload, &whole)) out.push_back(head.sequence);
        }
        EXPECT_EQ(out, resends ? std::vector<uint32_t>({11, 10}) : std::vector<uint32_t>({11}));
        EXPECT_EQ(joiner.OpenPictures(), 0u);
    }
}

TEST(MediaDatagram, ATransportNumberFollowsTheMessageOnlyWhereAsked) {
    const medley::DatagramToken token = {1, 2, 3, 4, 5, 6, 7, 8};
    medley::MediaFrameHead opus;
    opus.fourcc = medley::kFourCCOpus;
    opus.kind = medley::kMediaKindAudio;
    const std::string plain = medley::EncodeDatagrams(token, medley::EncodeMediaFrame(opus, nullptr, 40))[0];
    const std::string numbered = medley::WithTransport(plain, 0x01020304);
    medley::DatagramToken t;
    medley::MediaFrameHead head;
    const uint8_t* payload = nullptr;
    int64_t transport = 0;
    ASSERT_TRUE(medley::ParseDatagram(reinterpret_cast<const uint8_t*>(numbered.data()), numbered.size(), &t, &head,
                                      &payload, &transport));
    EXPECT_EQ(transport, 0x01020304);
    EXPECT_EQ(head.length, 40u);
    ASSERT_TRUE(medley::ParseDatagram(reinterpret_cast<const uint8_t*>(plain.data()), plain.size(), &t, &head, &payload,
                                      &transport));
    EXPECT_EQ(transport, -1);
    EXPECT_FALSE(
        medley::ParseDatagram(reinterpret_cast<const uint8_t*>(numbered.data()), numbered.size(), &t, &head, &payload))
        << "a reader that never asked for feedback takes no trailer";
    const std::string odd = plain + "xy";
    EXPECT_FALSE(medley::ParseDatagram(reinterpret_cast<const uint8_t*>(odd.data()), odd.size(), &t, &head, &payload,
                                       &transport));
}

}  // namespace
}  // namespace ratecontroltest

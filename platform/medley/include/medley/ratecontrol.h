// The rate a hop carries, estimated by its sender from what the receiving
// end reports (medley/mediafeedback.h): when each datagram arrived, and
// which never did. Two estimates, the lower counts:
//
// - by delay: datagrams are grouped by send time (5 ms bursts); the change
//   of one-way delay between groups is accumulated, smoothed and fitted by a
//   line over the last groups (a trendline). A rising trend over an
//   adaptive threshold is a queue filling somewhere on the path: the rate
//   goes to 85 % of what arrived. Otherwise it grows, 15 % a second while far
//   from where the link last filled, 3 % a second near it, never
//   far above what arrives;
// - by a standing queue: when even the quickest datagram of a report waited
//   over 150 ms more than the least delay of the last 30 seconds (a deep
//   buffer filling too slowly for the trend to show), the rate goes under
//   what arrives, deeper the longer the queue;
// - by loss: over 10 % lost cuts the rate by half the share lost, under 2 %
//   lets it grow, between holds.
//
// Reports after a silence (no report for kSilenceUs: the path was down,
// not full) restart the trend and count no loss; the rate is kept, so a
// call climbs back at once when the link does. Times are microseconds of
// the caller's clock. Not thread-safe (the owner locks).
#pragma once

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

namespace medley {

class DelayTrend {
public:
    enum class Signal { Normal, Overuse, Underuse };

    // One datagram the receiving end got, in send order.
    void Take(int64_t sentUs, int64_t arrivedUs) {
        if (!m_open) {
            StartGroup(sentUs, arrivedUs);
            return;
        }
        if (sentUs - m_group.firstSentUs <= kBurstUs) {
            // The group's delay is its last datagram's (a group's size must
            // not tilt it, as its latest arrival would).
            if (sentUs >= m_group.lastSentUs) {
                m_group.lastSentUs = sentUs;
                m_group.lastArrivedUs = arrivedUs;
            }
            return;
        }
        if (m_havePrevious) Compare(m_previous, m_group);
        m_previous = m_group;
        m_havePrevious = true;
        StartGroup(sentUs, arrivedUs);
    }
    Signal signal() const { return m_signal; }
    double trend() const { return m_trend; }
    double threshold() const { return m_threshold; }
    void Reset() { *this = DelayTrend(); }

    static constexpr int64_t kBurstUs = 5000;
    static constexpr size_t kWindow = 20;

private:
    struct Group {
        int64_t firstSentUs = 0, lastSentUs = 0, lastArrivedUs = 0;
    };
    void StartGroup(int64_t sentUs, int64_t arrivedUs) {
        m_group = Group{sentUs, sentUs, arrivedUs};
        m_open = true;
    }
    void Compare(const Group& a, const Group& b) {
        const double sendMs = static_cast<double>(b.lastSentUs - a.lastSentUs) / 1000.0;
        const double arriveMs = static_cast<double>(b.lastArrivedUs - a.lastArrivedUs) / 1000.0;
        // Overtaken groups count too: leaving out their negative variation
        // would make jitter look like a queue filling.
        const double variation = arriveMs - sendMs;
        if (!m_haveFirstArrival) {
            m_firstArrivalUs = b.lastArrivedUs;
            m_haveFirstArrival = true;
        }
        ++m_deltas;
        m_accumulated += variation;
        m_smoothed = kSmoothing * m_smoothed + (1 - kSmoothing) * m_accumulated;
        m_samples.emplace_back(static_cast<double>(b.lastArrivedUs - m_firstArrivalUs) / 1000.0, m_smoothed);
        if (m_samples.size() > kWindow) m_samples.pop_front();
        const double previousTrend = m_trend;
        if (m_samples.size() == kWindow) m_trend = Slope();
        Detect(previousTrend, sendMs, arriveMs);
    }
    double Slope() const {
        double meanX = 0, meanY = 0;
        for (const auto& s : m_samples) {
            meanX += s.first;
            meanY += s.second;
        }
        meanX /= static_cast<double>(m_samples.size());
        meanY /= static_cast<double>(m_samples.size());
        double num = 0, den = 0;
        for (const auto& s : m_samples) {
            num += (s.first - meanX) * (s.second - meanY);
            den += (s.first - meanX) * (s.first - meanX);
        }
        return den == 0 ? m_trend : num / den;
    }
    void Detect(double previousTrend, double sendMs, double arriveMs) {
        const double modified = std::min<double>(static_cast<double>(m_deltas), kMaxDeltas) * m_trend * kGain;
        if (modified > m_threshold) {
            m_overusingMs += m_overusing ? sendMs : sendMs / 2;
            m_overusing = true;
            ++m_overuseCount;
            if (m_overusingMs > kOverusingMs && m_overuseCount > 1 && m_trend >= previousTrend) {
                m_overusingMs = 0;
                m_overuseCount = 0;
                m_signal = Signal::Overuse;
            }
        } else if (modified < -m_threshold) {
            m_overusing = false;
            m_overusingMs = 0;
            m_overuseCount = 0;
            m_signal = Signal::Underuse;
        } else {
            m_overusing = false;
            m_overusingMs = 0;
            m_overuseCount = 0;
            m_signal = Signal::Normal;
        }
        // The threshold follows the trend slowly up and fast down, so that
        // a competing flow's steady queue does not starve this one.
        const double magnitude = std::fabs(modified);
        if (magnitude <= m_threshold + kMaxThresholdJump) {
            const double k = magnitude < m_threshold ? kDown : kUp;
            const double dtMs = std::min(std::max(arriveMs, sendMs), 100.0);
            m_threshold = std::min(600.0, std::max(6.0, m_threshold + k * (magnitude - m_threshold) * dtMs));
        }
    }

    static constexpr double kSmoothing = 0.9;
    static constexpr double kGain = 4.0;
    static constexpr int kMaxDeltas = 60;
    static constexpr double kOverusingMs = 30.0;
    static constexpr double kUp = 0.0087;
    static constexpr double kDown = 0.039;
    static constexpr double kMaxThresholdJump = 15.0;

    Group m_group, m_previous;
    bool m_open = false, m_havePrevious = false;
    bool m_haveFirstArrival = false;
    int64_t m_firstArrivalUs = 0;
    int m_deltas = 0;
    double m_accumulated = 0, m_smoothed = 0, m_trend = 0;
    std::deque<std::pair<double, double>> m_samples;  // (arrival ms, smoothed delay ms)
    double m_threshold = 12.5;
    bool m_overusing = false;
    double m_overusingMs = 0;
    int m_overuseCount = 0;
    Signal m_signal = Signal::Normal;
};

// One datagram of a report: when it was sent and its size (the sender's
// record), and when it arrived (-1: never).
struct FeedbackPacket {
    int64_t sentUs = 0;
    int64_t arrivedUs = -1;
    uint32_t bytes = 0;
};

class RateEstimator {
public:
    enum class Cause { None, Start, Delay, Loss, Growth };

    RateEstimator(uint32_t startBps, uint32_t floorBps, uint32_t ceilingBps)
        : m_floor(floorBps), m_ceiling(std::max(floorBps, ceilingBps)) {
        m_delayRate = m_lossRate = Clamp(startBps);
    }

    // The highest rate wanted (what the sources are configured to).
    void SetCeiling(uint32_t bps) {
        m_ceiling = std::max(m_floor, bps);
        m_delayRate = Clamp(m_delayRate);
        m_lossRate = Clamp(m_lossRate);
    }

    // One report, its datagrams in send order; nowUs when it came.
    void OnReport(const std::vector<FeedbackPacket>& packets, int64_t nowUs) {
        const FeedbackPacket* firstArrived = nullptr;
        for (const FeedbackPacket& p : packets)
            if (p.arrivedUs >= 0) {
                firstArrived = &p;
                break;
            }
        const bool silent = m_haveReport && nowUs - m_lastReportUs > kSilenceUs;
        // Only losses after a silence: the path is still coming back.
        if (silent && !firstArrived) return;
        m_haveReport = true;
        m_lastReportUs = nowUs;
        if (silent) {
            // The path was down: what was lost before it came back says
            // nothing of its rate, in this report or the next ones.
            m_trend.Reset();
            m_acked.clear();
            m_lossWindow.clear();
            m_base.clear();  // a new path may have another delay
            m_lastChangeUs = nowUs;
            m_downUntilSentUs = firstArrived->sentUs;
            return;
        }
        size_t lost = 0, counted = 0;
        int64_t leastDelay = INT64_MAX;
        for (const FeedbackPacket& p : packets) {
            if (p.arrivedUs < 0) {
                if (p.sentUs < m_downUntilSentUs) continue;
                ++lost;
                ++counted;
                continue;
            }
            ++counted;
            m_trend.Take(p.sentUs, p.arrivedUs);
            NoteDelay(p.arrivedUs - p.sentUs, nowUs, &leastDelay);
            m_acked.emplace_back(p.arrivedUs, p.bytes);
            m_lastArrivalUs = std::max(m_lastArrivalUs, p.arrivedUs);
        }
        while (!m_acked.empty() && m_lastArrivalUs - m_acked.front().first > kAckedWindowUs) m_acked.pop_front();
        m_lossWindow.emplace_back(nowUs, std::make_pair(counted, lost));
        while (!m_lossWindow.empty() && nowUs - m_lossWindow.front().first > kLossWindowUs) m_lossWindow.pop_front();
        const double dt = m_lastChangeUs ? std::min(1.0, static_cast<double>(nowUs - m_lastChangeUs) / 1e6) : 0.0;
        m_lastChangeUs = nowUs;
        UpdateByDelay(nowUs, dt);
        if (leastDelay != INT64_MAX) UpdateByStandingQueue(leastDelay, nowUs);
        UpdateByLoss(nowUs, dt);
    }

    uint32_t Bps() const { return std::min(m_delayRate, m_lossRate); }
    // Why the rate moved last.
    Cause cause() const { return m_cause; }
    // What arrived over the last half second (0 while unknown).
    uint32_t AckedBps() const {
        if (m_acked.size() < 2) return 0;
        const int64_t span = std::max<int64_t>(m_acked.back().first - m_acked.front().first, kAckedWindowUs / 2);
        uint64_t bytes = 0;
        for (const auto& a : m_acked) bytes += a.second;
        return static_cast<uint32_t>(bytes * 8 * 1000000 / static_cast<uint64_t>(span));
    }
    // The share lost over the last two seconds of reports.
    double LossShare() const {
        size_t all = 0, lost = 0;
        for (const auto& w : m_lossWindow) {
            all += w.second.first;
            lost += w.second.second;
        }
        return all ? static_cast<double>(lost) / static_cast<double>(all) : 0.0;
    }
    const DelayTrend& trend() const { return m_trend; }

    static constexpr int64_t kSilenceUs = 1000000;
    static constexpr int64_t kAckedWindowUs = 500000;
    static constexpr int64_t kLossWindowUs = 2000000;
    // Decreases at most this often: one cut shows in the reports a round
    // trip later.
    static constexpr int64_t kCutGapUs = 300000;
    // A standing queue longer than this is cut, at most once a second.
    static constexpr int64_t kMaxQueueUs = 150000;
    static constexpr int64_t kQueueCutGapUs = 1000000;
    static constexpr int64_t kBaseWindowUs = 30000000;
    static constexpr int64_t kBaseBucketUs = 1000000;
    // Growth a second away from where the link last filled: from a fifth of
    // a rate back to it in about twelve seconds.
    static constexpr double kGrowth = 1.15;
    // Near it: 3 % a second, 8 kbit/s at least.
    static constexpr double kNearGrowthBps = 8000;

private:
    uint32_t Clamp(double bps) const {
        return static_cast<uint32_t>(std::min<double>(m_ceiling, std::max<double>(m_floor, bps)));
    }
    void UpdateByDelay(int64_t nowUs, double dt) {
        const uint32_t acked = AckedBps();
        switch (m_trend.signal()) {
            case DelayTrend::Signal::Overuse:
                if (nowUs - m_lastCutUs >= kCutGapUs) {
                    // To below what gets through: the queue drains.
                    const double base = acked ? acked : m_delayRate;
                    m_delayRate = Clamp(std::min<double>(m_delayRate, 0.85 * base));
                    // Where the link filled: growth slows near it.
                    m_capacity = m_capacity > 0 ? 0.95 * m_capacity + 0.05 * base : base;
                    m_lastCutUs = nowUs;
                    m_cause = Cause::Delay;
                }
                m_holding = true;
                return;
            case DelayTrend::Signal::Underuse:
                // A queue draining: no growth until it has.
                m_holding = true;
                return;
            case DelayTrend::Signal::Normal:
                break;
        }
        if (m_holding) {
            m_holding = false;
            return;
        }
        double grown = m_delayRate;
        const bool nearCapacity = m_capacity > 0 && m_delayRate > 0.8 * m_capacity && m_delayRate < 1.1 * m_capacity;
        if (nearCapacity)
            grown += dt * std::max(kNearGrowthBps, m_delayRate * 0.03);
        else
            grown *= std::pow(kGrowth, dt);
        if (m_delayRate >= 1.1 * m_capacity) m_capacity = 0;  // the link widened
        // Never far above what gets through.
        if (acked) grown = std::min(grown, 1.5 * acked + 10000);
        if (grown > m_delayRate) {
            m_delayRate = Clamp(grown);
            if (m_cause != Cause::Loss) m_cause = Cause::Growth;
        }
    }
    // The one-way delay's floor over the last kBaseWindowUs (clock offsets
    // cancel out); *least gets the report's smallest.
    void NoteDelay(int64_t delayUs, int64_t nowUs, int64_t* least) {
        *least = std::min(*least, delayUs);
        if (m_base.empty() || nowUs - m_base.back().first >= kBaseBucketUs)
            m_base.emplace_back(nowUs, delayUs);
        else
            m_base.back().second = std::min(m_base.back().second, delayUs);
        while (nowUs - m_base.front().first > kBaseWindowUs) m_base.pop_front();
    }
    // A queue that stands (even the report's quickest datagram waited in
    // it) and that the trend missed, as a deep buffer filled slowly does:
    // the rate goes under what arrives, the more the longer the queue, so
    // that it drains in a few seconds.
    void UpdateByStandingQueue(int64_t leastDelayUs, int64_t nowUs) {
        int64_t base = INT64_MAX;
        for (const auto& b : m_base) base = std::min(base, b.second);
        const int64_t queueUs = leastDelayUs - base;
        const uint32_t acked = AckedBps();
        if (queueUs <= kMaxQueueUs || !acked || nowUs - m_lastQueueCutUs < kQueueCutGapUs) return;
        const double share = std::min(0.85, std::max(0.5, 0.85 - static_cast<double>(queueUs - kMaxQueueUs) / 1e6));
        m_delayRate = Clamp(std::min<double>(m_delayRate, share * acked));
        m_lastQueueCutUs = m_lastCutUs = nowUs;
        m_cause = Cause::Delay;
        m_holding = true;
    }
    void UpdateByLoss(int64_t nowUs, double dt) {
        const double loss = LossShare();
        if (loss > 0.10) {
            if (nowUs - m_lastLossCutUs >= kCutGapUs) {
                m_lossRate = Clamp(std::min(m_lossRate, Bps()) * (1 - 0.5 * loss));
                m_lastLossCutUs = nowUs;
                m_cause = Cause::Loss;
            }
        } else if (loss < 0.02) {
            // Loss keeps out of the way while the loss is low.
            m_lossRate = Clamp(std::max<double>(m_lossRate * std::pow(kGrowth, dt), m_delayRate));
        }
    }

    uint32_t m_floor, m_ceiling;
    uint32_t m_delayRate = 0, m_lossRate = 0;
    double m_capacity = 0;
    bool m_holding = false;
    DelayTrend m_trend;
    std::deque<std::pair<int64_t, uint32_t>> m_acked;                        // (arrived, bytes)
    std::deque<std::pair<int64_t, std::pair<size_t, size_t>>> m_lossWindow;  // (when, (reported, lost))
    int64_t m_lastArrivalUs = 0;
    std::deque<std::pair<int64_t, int64_t>> m_base;  // (bucket start, least one-way delay in it)
    int64_t m_lastQueueCutUs = INT64_MIN / 2;
    int64_t m_downUntilSentUs = INT64_MIN;  // sent before this: lost to an outage
    int64_t m_lastReportUs = 0;
    bool m_haveReport = false;
    int64_t m_lastChangeUs = 0;
    int64_t m_lastCutUs = -kCutGapUs;
    int64_t m_lastLossCutUs = -kCutGapUs;
    Cause m_cause = Cause::Start;
};

}  // namespace medley

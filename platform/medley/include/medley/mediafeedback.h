// Feedback on the datagram path, per hop (client to media server, media
// server to client), once both ends said they speak it (the component's
// "HELO" on the stream with kMediaFlagTakesFeedback, the server's "UDPO"
// with the same flag): every media datagram then ends in a 4-byte transport
// sequence number (u32, counted per session and direction, +1 a datagram,
// resends included). The receiving end of the hop tells the sender:
//
// - "TWFB" (by datagram, every kFeedbackMs): base sequence u32, count u16,
//   reference time u32 (receiver's clock, 250 us units, wrapping), then per
//   datagram from base on a u16: its arrival after the reference in 250 us
//   units, or 0xFFFF when it never came;
// - "NACK" (by datagram): count u16, then count u32 transport sequence
//   numbers of datagrams missing, which the sender sends again while it
//   still holds them (pictures only: sound conceals its losses);
// - and the server tells a sender, on the stream, "RATE" (u32 bit/s): the
//   most its pictures may take, from the thinnest downlink of the receivers
//   of its streams.
//
// Header-only; not thread-safe (the owner locks).
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "medley/mediaframe.h"
#include "medley/ratecontrol.h"

namespace medley {

constexpr size_t kTransportTrailer = 4;
constexpr uint32_t kFeedbackMs = 50;
constexpr uint16_t kFeedbackLost = 0xFFFF;

// The datagram with its transport sequence number appended.
inline std::string WithTransport(const std::string& datagram, uint32_t sequence) {
    std::string out = datagram;
    detail::Put32(out, sequence);
    return out;
}

// ---- the receiving end of a hop ----

// Arrivals by transport sequence number: the reports to send, and the
// missing datagrams to ask for again.
class ArrivalLog {
public:
    // A datagram numbered sequence came at nowUs.
    void Take(uint32_t sequence, int64_t nowUs) {
        const int64_t s = Unwrap(sequence);
        if (m_haveBase && s < m_base) return;  // reported already (as lost)
        if (!m_haveBase) {
            m_base = s;
            m_haveBase = true;
        }
        m_arrived[s] = nowUs;
        if (s > m_highest) {
            for (int64_t m = std::max(m_highest + 1, s - kMaxNackCount); m < s; ++m) m_missing[m] = Missing{nowUs};
            m_highest = s;
        }
        m_missing.erase(s);
        // A jump far ahead (a restart, an outage): the report starts near it.
        if (m_highest - m_base >= kMaxFeedbackCount) {
            m_base = m_highest - kMaxFeedbackCount + 1;
            m_arrived.erase(m_arrived.begin(), m_arrived.lower_bound(m_base));
        }
    }
    // The report of what came until kSettleUs ago; false when there is
    // none.
    bool Report(int64_t nowUs, std::string* payload) {
        if (!m_haveBase || m_arrived.empty()) return false;
        int64_t last = -1;
        for (auto it = m_arrived.rbegin(); it != m_arrived.rend(); ++it)
            if (nowUs - it->second >= kSettleUs) {
                last = it->first;
                break;
            }
        // A datagram missing only a short while may be overtaken: the report
        // stops before it until it came or waited kLossWaitUs.
        for (const auto& m : m_missing) {
            if (m.first < m_base || m.first > last) continue;
            if (nowUs - m.second.noticedUs < kLossWaitUs) last = m.first - 1;
            break;
        }
        if (last < m_base) return false;
        int64_t reference = INT64_MAX;
        for (auto it = m_arrived.begin(); it != m_arrived.end() && it->first <= last; ++it)
            reference = std::min(reference, it->second);
        reference -= reference % 250;
        payload->clear();
        detail::Put32(*payload, static_cast<uint32_t>(m_base));
        detail::Put16(*payload, static_cast<uint16_t>(last - m_base + 1));
        detail::Put32(*payload, static_cast<uint32_t>(reference / 250));
        for (int64_t s = m_base; s <= last; ++s) {
            auto it = m_arrived.find(s);
            const int64_t units = it == m_arrived.end() ? -1 : (it->second - reference) / 250;
            detail::Put16(*payload, units < 0 ? kFeedbackLost
                                              : static_cast<uint16_t>(std::min<int64_t>(units, kFeedbackLost - 1)));
        }
        m_arrived.erase(m_arrived.begin(), m_arrived.upper_bound(last));
        m_base = last + 1;
        return true;
    }
    // The missing datagrams to ask for now: noticed at least kReorderUs ago,
    // not asked for in the last kNackAgainUs, at most kNackTries times;
    // false when none.
    bool Nacks(int64_t nowUs, std::string* payload) {
        std::vector<uint32_t> asked;
        for (auto it = m_missing.begin(); it != m_missing.end();) {
            Missing& m = it->second;
            if (nowUs - m.noticedUs > kGiveUpUs || m.tries >= kNackTries) {
                it = m_missing.erase(it);
                continue;
            }
            if (nowUs - m.noticedUs >= kReorderUs && (m.tries == 0 || nowUs - m.askedUs >= kNackAgainUs) &&
                asked.size() < kMaxNackCount) {
                ++m.tries;
                m.askedUs = nowUs;
                asked.push_back(static_cast<uint32_t>(it->first));
            }
            ++it;
        }
        if (asked.empty()) return false;
        payload->clear();
        detail::Put16(*payload, static_cast<uint16_t>(asked.size()));
        for (uint32_t s : asked) detail::Put32(*payload, s);
        return true;
    }
    // How long until Nacks has one to ask for (-1: none missing).
    int64_t NackDueUs(int64_t nowUs) const {
        int64_t due = -1;
        for (const auto& m : m_missing) {
            const int64_t at = m.second.tries == 0 ? m.second.noticedUs + kReorderUs : m.second.askedUs + kNackAgainUs;
            const int64_t wait = std::max<int64_t>(0, at - nowUs);
            if (due < 0 || wait < due) due = wait;
        }
        return due;
    }
    size_t MissingNow() const { return m_missing.size(); }

    static constexpr int64_t kSettleUs = 10000;
    static constexpr int64_t kLossWaitUs = 100000;
    static constexpr int64_t kReorderUs = 20000;
    static constexpr int64_t kNackAgainUs = 120000;
    static constexpr int64_t kGiveUpUs = 600000;
    static constexpr int kNackTries = 3;

private:
    struct Missing {
        int64_t noticedUs = 0;
        int64_t askedUs = 0;
        int tries = 0;
    };
    int64_t Unwrap(uint32_t sequence) {
        if (!m_haveUnwrap) {
            m_haveUnwrap = true;
            m_lastUnwrapped = sequence;
            return m_lastUnwrapped;
        }
        m_lastUnwrapped += static_cast<int32_t>(sequence - static_cast<uint32_t>(m_lastUnwrapped));
        return m_lastUnwrapped;
    }
    bool m_haveUnwrap = false;
    int64_t m_lastUnwrapped = 0;
    bool m_haveBase = false;
    int64_t m_base = 0;
    int64_t m_highest = -1;
    std::map<int64_t, int64_t> m_arrived;  // sequence -> arrival
    std::map<int64_t, Missing> m_missing;
};

// Reads a "NACK" payload of length bytes.
inline std::vector<uint32_t> ParseNacks(const uint8_t* payload, uint32_t length) {
    std::vector<uint32_t> out;
    if (length < 2) return out;
    const uint16_t count = detail::Get16(payload);
    if (length != 2u + 4u * count) return out;
    for (uint16_t i = 0; i < count; ++i) out.push_back(detail::Get32(payload + 2 + 4 * i));
    return out;
}

// ---- the sending end of a hop ----

// What went out and when, by transport sequence number; turns a report
// into the estimator's packets and keeps pictures' datagrams a while to
// send again when asked.
class SendLog {
public:
    static constexpr int64_t kKeepUs = 2000000;
    // Pictures are held this long for resends (a few round trips).
    static constexpr int64_t kResendUs = 500000;

    // The next datagram's number.
    uint32_t Next() const { return m_next; }
    // A datagram (without its trailer) numbered Next() went out at nowUs;
    // resendable: a picture's, kept to send again.
    uint32_t Sent(const std::string& datagram, bool resendable, int64_t nowUs) {
        const uint32_t sequence = m_next++;
        m_sent.emplace(sequence, Record{nowUs, static_cast<uint32_t>(datagram.size() + kTransportTrailer)});
        if (resendable) m_held.emplace(sequence, std::make_pair(nowUs, datagram));
        Prune(nowUs);
        return sequence;
    }
    // The datagram numbered sequence to send again (false: not held, or
    // sent again already).
    bool Resend(uint32_t sequence, int64_t nowUs, std::string* datagram) {
        Prune(nowUs);
        auto it = m_held.find(sequence);
        if (it == m_held.end()) return false;
        *datagram = std::move(it->second.second);
        m_held.erase(it);
        return true;
    }
    // A "TWFB" payload as the estimator's packets (in send order); false
    // when malformed.
    bool Read(const uint8_t* payload, uint32_t length, std::vector<FeedbackPacket>* packets) {
        packets->clear();
        if (length < 10) return false;
        const uint32_t base = detail::Get32(payload);
        const uint16_t count = detail::Get16(payload + 4);
        const int64_t reference = static_cast<int64_t>(detail::Get32(payload + 6)) * 250;
        if (count == 0 || count > kMaxFeedbackCount || length != 10u + 2u * count) return false;
        for (uint16_t i = 0; i < count; ++i) {
            auto it = m_sent.find(base + i);
            if (it == m_sent.end()) continue;  // not ours, or forgotten
            const uint16_t units = detail::Get16(payload + 10 + 2 * i);
            FeedbackPacket p;
            p.sentUs = it->second.sentUs;
            p.bytes = it->second.bytes;
            p.arrivedUs = units == kFeedbackLost ? -1 : reference + static_cast<int64_t>(units) * 250;
            packets->push_back(p);
            m_sent.erase(it);
        }
        return true;
    }

private:
    struct Record {
        int64_t sentUs = 0;
        uint32_t bytes = 0;
    };
    void Prune(int64_t nowUs) {
        while (!m_sent.empty() && nowUs - m_sent.begin()->second.sentUs > kKeepUs) m_sent.erase(m_sent.begin());
        while (!m_held.empty() && nowUs - m_held.begin()->second.first > kResendUs) m_held.erase(m_held.begin());
    }
    uint32_t m_next = 0;
    std::map<uint32_t, Record> m_sent;
    std::map<uint32_t, std::pair<int64_t, std::string>> m_held;  // sequence -> (sent, datagram)
};

// ---- pictures in order at the receiver ----

// Hands a stream's pictures on in sequence order. A picture after a gap
// waits (with those after it) up to kHoldMs for the missing ones to be
// resent; then it goes on and the gap asks for a key frame. A key frame
// ends the wait at once: what it follows is not needed. Times are ms of the
// caller's clock.
class PictureOrder {
public:
    static constexpr uint32_t kHoldMs = 450;
    // Further back than this is a sender that started counting again.
    static constexpr int32_t kRestartWindow = 1000;

    struct Out {
        std::string message;
        MediaFrameHead head;
        bool afterGap = false;  // a picture is missing before it: ask for a key frame
    };

    // Takes one picture; *out gets what goes on now, in order.
    void Take(const MediaFrameHead& head, std::string message, uint32_t nowMs, std::vector<Out>* out) {
        if (m_have) {
            const int32_t ahead = static_cast<int32_t>(head.sequence - m_last);
            // Out already, or overtaken by one that went on: of no use now.
            if (ahead <= 0 && ahead > -kRestartWindow) return;
            if (ahead > 1 && !IsKeyFrame(head) && ahead < kRestartWindow) {
                if (m_held.empty()) m_heldSinceMs = nowMs;
                m_held.emplace(head.sequence - m_last, Held{head, std::move(message)});
                Flush(nowMs, out);
                return;
            }
            if (ahead > 1 || ahead <= -kRestartWindow || ahead >= kRestartWindow) {
                // A key frame (or a restart): what waited before it is not needed.
                for (auto it = m_held.begin(); it != m_held.end();)
                    it = static_cast<int32_t>(it->second.head.sequence - head.sequence) < 0 ? m_held.erase(it)
                                                                                            : std::next(it);
                Rebase(head.sequence);
                Emit(head, std::move(message), false, out);
                Flush(nowMs, out);
                return;
            }
        }
        m_have = true;
        Rebase(head.sequence);
        Emit(head, std::move(message), false, out);
        Flush(nowMs, out);
    }
    // Gives up the wait when it is over; how long until it is (-1: nothing
    // waits).
    int Tick(uint32_t nowMs, std::vector<Out>* out) {
        Flush(nowMs, out);
        if (m_held.empty()) return -1;
        return static_cast<int>(kHoldMs - std::min(kHoldMs, nowMs - m_heldSinceMs));
    }
    size_t Waiting() const { return m_held.size(); }

private:
    struct Held {
        MediaFrameHead head;
        std::string message;
    };
    void Emit(const MediaFrameHead& head, std::string message, bool gap, std::vector<Out>* out) {
        out->push_back(Out{std::move(message), head, gap});
        m_last = head.sequence;
    }
    // The held keys are distances from m_last: renumbered when it moves.
    void Rebase(uint32_t last) {
        std::map<uint32_t, Held> held;
        for (auto& h : m_held) held.emplace(h.second.head.sequence - last, std::move(h.second));
        m_held.swap(held);
        m_last = last;
    }
    void Flush(uint32_t nowMs, std::vector<Out>* out) {
        for (;;) {
            if (m_held.empty()) return;
            auto first = m_held.begin();
            const bool next = first->second.head.sequence == m_last + 1;
            if (!next && nowMs - m_heldSinceMs < kHoldMs) return;
            Held h = std::move(first->second);
            m_held.erase(first);
            const uint32_t sequence = h.head.sequence;
            Emit(h.head, std::move(h.message), !next, out);
            Rebase(sequence);
            m_heldSinceMs = nowMs;
        }
    }
    bool m_have = false;
    uint32_t m_last = 0;
    uint32_t m_heldSinceMs = 0;
    std::map<uint32_t, Held> m_held;  // distance from m_last -> picture
};

}  // namespace medley

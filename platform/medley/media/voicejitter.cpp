#include "medley/voicejitter.h"

#include <algorithm>
#include <cstring>

namespace medley {

namespace {
// The spread of transit times is taken over this much of the past: long
// enough to remember a bad moment, short enough to shrink again after it.
constexpr int64_t kJitterWindowMs = 3000;
constexpr size_t kMaxTransits = 256;
// A second of sound at most waits here; a sender far ahead is cut.
constexpr size_t kMaxPackets = 50;
// The deepest the buffer gets while playing, in frames: the longest hold
// and the burst it lets in before skipping.
constexpr int64_t kDeepestFrames =
    (VoiceJitterBuffer::kMaxHoldMs + 3 * VoiceJitterBuffer::kFrameMs) / VoiceJitterBuffer::kFrameMs;
// A packet of the stream comes at most this far behind the newest (reordered
// within the deepest hold) ...
constexpr int64_t kBehindFrames = kDeepestFrames + 1;
// ... and at most this far ahead of it beyond the time passed since: the
// frames lost in between may also have been squeezed by jitter.
constexpr int64_t kAheadFrames = kDeepestFrames;
// Time passed counts up to a minute; a sender silent for longer is followed
// once its packets agree.
constexpr int64_t kMaxSinceMs = 60000;
// Packets out of the stream's count that agree with each other, with none of
// the stream between them, before the sender's new count is taken.
constexpr size_t kAgreeing = 3;
// While the stream still comes, a packet out of its count captured before its
// newest one, and not longer ago than kPastMs, is the stream's own past (held
// up on another path), not a new count: a restarted sender's clock goes on,
// and another clock falls in so short a span of its 49 days by chance only.
// Once the stream stopped, even such a count is followed (the newest capture
// time may have been a stray's).
constexpr int32_t kPastMs = 10000;
constexpr int64_t kStillComingMs = 200;
}  // namespace

VoiceJitterBuffer::VoiceJitterBuffer(bool inbandFec, int sequenceBits)
    : m_fec(inbandFec), m_sequenceMask(sequenceBits == 16 ? 0xFFFFu : 0xFFFFFFFFu) {}

int64_t VoiceJitterBuffer::SequenceAhead(uint32_t from, uint32_t to) const {
    const uint32_t d = (to - from) & m_sequenceMask;
    // Past the half of the range the distance is backwards.
    return d > (m_sequenceMask >> 1) ? static_cast<int64_t>(d) - m_sequenceMask - 1 : static_cast<int64_t>(d);
}

bool VoiceJitterBuffer::Follows(int64_t ahead, int64_t sinceMs) {
    return ahead >= -kBehindFrames && ahead <= kAheadFrames + std::clamp<int64_t>(sinceMs, 0, kMaxSinceMs) / kFrameMs;
}

void VoiceJitterBuffer::Push(uint32_t sequence, uint32_t captureMs, const uint8_t* packet, size_t size, int64_t nowMs) {
    if (!packet || size == 0 || size > kMaxOpusPacket) return;
    std::lock_guard<std::mutex> lock(m_lock);
    sequence &= m_sequenceMask;
    if (!m_any) {
        Take(0, sequence, captureMs, std::vector<uint8_t>(packet, packet + size), nowMs);
        return;
    }
    const int64_t ahead = SequenceAhead(m_highestWire, sequence);
    if (!Follows(ahead, nowMs - m_lastArrival)) {
        PushAside(sequence, captureMs, packet, size, nowMs);
        return;
    }
    // The stream goes on: what was set aside was stray.
    m_stats.strays += m_aside.size();
    m_aside.clear();
    Take(m_highestSeq + ahead, sequence, captureMs, std::vector<uint8_t>(packet, packet + size), nowMs);
}

void VoiceJitterBuffer::PushAside(uint32_t sequence, uint32_t captureMs, const uint8_t* packet, size_t size,
                                  int64_t nowMs) {
    const int32_t captureAhead = static_cast<int32_t>(captureMs - static_cast<uint32_t>(m_highestCapture));
    if (captureAhead < -kFrameMs && captureAhead > -kPastMs && nowMs - m_lastArrival < kStillComingMs) {
        ++m_stats.late;
        return;
    }
    if (!m_aside.empty()) {
        // The newest of those set aside, by their own count.
        const Aside* newest = &m_aside.front();
        for (const Aside& a : m_aside)
            if (SequenceAhead(newest->sequence, a.sequence) > 0) newest = &a;
        const int64_t ahead = SequenceAhead(newest->sequence, sequence);
        if (!Follows(ahead, nowMs - newest->arrival)) {
            m_stats.strays += m_aside.size();
            m_aside.clear();
        } else {
            for (const Aside& a : m_aside)
                if (a.sequence == sequence) return;  // sent twice
        }
    }
    m_aside.push_back(Aside{sequence, captureMs, nowMs, std::vector<uint8_t>(packet, packet + size)});
    if (m_aside.size() < kAgreeing) return;
    // The sender counts anew (a restart, or a jump after a long silence): its
    // packets go after everything of the old count, in their own order.
    int64_t lowest = 0;
    for (const Aside& a : m_aside) lowest = std::min(lowest, SequenceAhead(m_aside.front().sequence, a.sequence));
    const int64_t base = std::max(m_highestSeq + 1, m_next) - lowest;
    std::vector<Aside> aside;
    aside.swap(m_aside);
    // Another sender's clock, perhaps: the old transit times say nothing.
    m_transits.clear();
    ++m_stats.restarts;
    for (Aside& a : aside)
        Take(base + SequenceAhead(aside.front().sequence, a.sequence), a.sequence, a.captureMs, std::move(a.data),
             a.arrival);
}

void VoiceJitterBuffer::Take(int64_t seq, uint32_t wire, uint32_t captureMs, std::vector<uint8_t> data, int64_t nowMs) {
    const int64_t capture =
        m_any ? m_highestCapture + static_cast<int32_t>(captureMs - static_cast<uint32_t>(m_highestCapture))
              : static_cast<int64_t>(captureMs);
    if (!m_any || seq > m_highestSeq) {
        m_highestSeq = seq;
        m_highestWire = wire;
        m_highestCapture = capture;
    }
    m_any = true;
    m_lastArrival = std::max(m_lastArrival, nowMs);
    // A late packet still tells how far the network lags.
    Adapt(nowMs - capture, nowMs);
    if (m_played && seq < m_next) {
        ++m_stats.late;
        return;
    }
    if (m_packets.count(seq)) return;  // sent twice
    m_packets[seq] = Packet{capture, std::move(data)};
    while (m_packets.size() > kMaxPackets) m_packets.erase(m_packets.begin());
    if (!m_playing && m_fillSince < 0) m_fillSince = nowMs;
}

void VoiceJitterBuffer::Adapt(int64_t transit, int64_t nowMs) {
    m_transits.emplace_back(nowMs, transit);
    size_t old = 0;
    while (old < m_transits.size() &&
           (m_transits[old].first < nowMs - kJitterWindowMs || m_transits.size() - old > kMaxTransits))
        ++old;
    m_transits.erase(m_transits.begin(), m_transits.begin() + static_cast<std::ptrdiff_t>(old));
    const auto [low, high] = std::minmax_element(m_transits.begin(), m_transits.end(),
                                                 [](const auto& a, const auto& b) { return a.second < b.second; });
    const int64_t spread = high->second - low->second;
    m_holdMs = static_cast<int>(std::clamp<int64_t>(spread + kFrameMs, kMinHoldMs, kMaxHoldMs));
}

int64_t VoiceJitterBuffer::DepthMs() const {
    if (m_packets.empty() || m_highestSeq < m_next) return 0;
    return (m_highestSeq - m_next + 1) * kFrameMs;
}

void VoiceJitterBuffer::Emit(Frame kind, int64_t capture, int16_t* out) {
    if (kind == Frame::Waiting) {
        std::memset(out, 0, kVoiceFrameSamples * sizeof(int16_t));
        return;
    }
    const size_t n = std::min(m_samples.size(), static_cast<size_t>(kVoiceFrameSamples));
    std::copy(m_samples.begin(), m_samples.begin() + static_cast<std::ptrdiff_t>(n), out);
    std::fill(out + n, out + kVoiceFrameSamples, 0);
    m_lastCapture = capture;
    m_played = true;
}

VoiceJitterBuffer::Frame VoiceJitterBuffer::Pull(int64_t nowMs, int16_t* out) {
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_playing) {
        if (m_packets.empty() || m_fillSince < 0 || nowMs - m_fillSince < m_holdMs) {
            Emit(Frame::Waiting, 0, out);
            return Frame::Waiting;
        }
        m_playing = true;
        m_next = m_packets.begin()->first;
        m_nextCapture = m_packets.begin()->second.capture;
        m_missingMs = 0;
    }
    m_packets.erase(m_packets.begin(), m_packets.lower_bound(m_next));
    // After a burst: skip the oldest sound rather than hear everything late.
    // Only sound that is here counts, not how far ahead a count reaches.
    const auto waitingMs = [this] { return static_cast<int64_t>(m_packets.size()) * kFrameMs; };
    if (DepthMs() > m_holdMs + 3 * kFrameMs && waitingMs() > m_holdMs + 3 * kFrameMs) {
        while (waitingMs() > m_holdMs + kFrameMs) {
            m_packets.erase(m_packets.begin());
            ++m_stats.skipped;
        }
        m_next = m_packets.begin()->first;
        m_nextCapture = m_packets.begin()->second.capture;
    }
    // A gap longer than the buffer can hold is not the network's loss or
    // lateness: play on from the next sound there is.
    if (!m_packets.empty() && m_packets.begin()->first - m_next > kDeepestFrames) {
        m_next = m_packets.begin()->first;
        m_nextCapture = m_packets.begin()->second.capture;
    }

    Frame kind = Frame::Concealed;
    int64_t capture = m_nextCapture;
    auto it = m_packets.find(m_next);
    if (it != m_packets.end()) {
        capture = it->second.capture;
        ++m_stats.decoderCalls;
        kind = m_decoder.Decode(it->second.data.data(), it->second.data.size(), &m_samples) ? Frame::Played
                                                                                            : Frame::Concealed;
        if (kind == Frame::Concealed) {
            ++m_stats.decoderCalls;
            m_decoder.Conceal(&m_samples);
        }
        m_packets.erase(it);
        m_missingMs = 0;
    } else if (!m_packets.empty()) {
        // Lost, or later than its turn: sound from what the next one carries.
        auto next = m_packets.find(m_next + 1);
        ++m_stats.decoderCalls;
        if (m_fec && next != m_packets.end()) {
            m_decoder.Recover(next->second.data.data(), next->second.data.size(), &m_samples);
            kind = Frame::Recovered;
        } else {
            m_decoder.Conceal(&m_samples);
        }
        m_missingMs = 0;
    } else {
        // Nothing here at all: most likely the network is late, not lossy.
        // Stretch the sound with concealment and keep the turn, which
        // plays everything a frame later from now on.
        m_missingMs += kFrameMs;
        if (m_missingMs > kMaxConcealMs) {
            m_playing = false;
            m_fillSince = -1;
            Emit(Frame::Waiting, 0, out);
            return Frame::Waiting;
        }
        ++m_stats.decoderCalls;
        m_decoder.Conceal(&m_samples);
        ++m_stats.concealed;
        Emit(Frame::Concealed, m_lastCapture, out);
        return Frame::Concealed;
    }
    switch (kind) {
        case Frame::Played:
            ++m_stats.played;
            break;
        case Frame::Recovered:
            ++m_stats.recovered;
            break;
        default:
            ++m_stats.concealed;
            break;
    }
    ++m_next;
    m_nextCapture = capture + kFrameMs;
    Emit(kind, capture, out);
    return kind;
}

int VoiceJitterBuffer::PlayoutDelayMs() const {
    std::lock_guard<std::mutex> lock(m_lock);
    // A count far ahead (a jump not yet played up to) holds nothing back
    // longer than the deepest the buffer gets.
    return m_playing ? static_cast<int>(std::clamp<int64_t>(DepthMs(), kFrameMs, kDeepestFrames * kFrameMs)) : m_holdMs;
}

bool VoiceJitterBuffer::PlayingCaptureMs(uint32_t* captureMs) const {
    std::lock_guard<std::mutex> lock(m_lock);
    // Filling again (the sender went quiet, or the network stalled): no
    // sound plays that pictures could wait for.
    if (!m_played || !m_playing || !captureMs) return false;
    *captureMs = static_cast<uint32_t>(m_lastCapture);
    return true;
}

VoiceJitterBuffer::Stats VoiceJitterBuffer::stats() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_stats;
}

}  // namespace medley

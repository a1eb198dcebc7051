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
}  // namespace

VoiceJitterBuffer::VoiceJitterBuffer(bool inbandFec) : m_fec(inbandFec) {}

int64_t VoiceJitterBuffer::Unwrap(uint32_t value, int64_t last) const {
    return last + static_cast<int32_t>(value - static_cast<uint32_t>(last));
}

void VoiceJitterBuffer::Push(uint32_t sequence, uint32_t captureMs, const uint8_t* packet, size_t size, int64_t nowMs) {
    if (!packet || size == 0 || size > kMaxOpusPacket) return;
    std::lock_guard<std::mutex> lock(m_lock);
    int64_t seq = sequence;
    int64_t capture = captureMs;
    if (m_any) {
        seq = Unwrap(sequence, m_highestSeq);
        capture = Unwrap(captureMs, m_highestCapture);
    }
    if (!m_any || seq > m_highestSeq) {
        m_highestSeq = seq;
        m_highestCapture = capture;
    }
    m_any = true;
    // A late packet still tells how far the network lags.
    Adapt(nowMs - capture, nowMs);
    if (m_played && seq < m_next) {
        ++m_stats.late;
        return;
    }
    if (m_packets.count(seq)) return;  // sent twice
    m_packets[seq] = Packet{capture, std::vector<uint8_t>(packet, packet + size)};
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

int VoiceJitterBuffer::DepthMs() const {
    if (m_packets.empty() || m_highestSeq < m_next) return 0;
    return static_cast<int>((m_highestSeq - m_next + 1) * kFrameMs);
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
    // After a burst: skip the oldest sound rather than hear everything late.
    if (DepthMs() > m_holdMs + 3 * kFrameMs) {
        while (DepthMs() > m_holdMs + kFrameMs) {
            auto it = m_packets.find(m_next);
            m_nextCapture = it != m_packets.end() ? it->second.capture + kFrameMs : m_nextCapture + kFrameMs;
            if (it != m_packets.end()) m_packets.erase(it);
            ++m_next;
            ++m_stats.skipped;
        }
    }
    m_packets.erase(m_packets.begin(), m_packets.lower_bound(m_next));

    Frame kind = Frame::Concealed;
    int64_t capture = m_nextCapture;
    auto it = m_packets.find(m_next);
    if (it != m_packets.end()) {
        capture = it->second.capture;
        kind = m_decoder.Decode(it->second.data.data(), it->second.data.size(), &m_samples) ? Frame::Played
                                                                                            : Frame::Concealed;
        if (kind == Frame::Concealed) m_decoder.Conceal(&m_samples);
        m_packets.erase(it);
        m_missingMs = 0;
    } else if (!m_packets.empty()) {
        // Lost, or later than its turn: sound from what the next one carries.
        auto next = m_packets.find(m_next + 1);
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
    return m_playing ? std::max(DepthMs(), kFrameMs) : m_holdMs;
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

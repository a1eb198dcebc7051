// Media by datagram, beside the stream connection: each datagram is the
// session's token (kDatagramTokenSize bytes, handed out by the server over
// the stream connection in "UDPO") followed by exactly one media frame
// message as the stream connection carries it. A picture message larger
// than kMaxDatagramPiece goes as "FRAG" messages, joined again by
// DatagramJoiner; a picture with a piece missing never comes out, and the
// receiver's gap in sequence numbers asks for a key frame as on a stream.
//
// Header-only; not thread-safe (the owner locks).
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "medley/mediaframe.h"

namespace medley {

using DatagramToken = std::array<uint8_t, kDatagramTokenSize>;

// Compares in the same time whatever the bytes: a token is a secret.
inline bool SameToken(const DatagramToken& a, const DatagramToken& b) {
    uint8_t diff = 0;
    for (size_t i = 0; i < kDatagramTokenSize; ++i) diff |= static_cast<uint8_t>(a[i] ^ b[i]);
    return diff == 0;
}

// The datagrams that carry one whole valid message whose head the caller
// read already.
inline std::vector<std::string> EncodeDatagrams(const DatagramToken& token, const MediaFrameHead& head,
                                                const std::string& message) {
    std::vector<std::string> out;
    const std::string prefix(reinterpret_cast<const char*>(token.data()), token.size());
    if (!IsPictureFourCC(head.fourcc) || head.length <= kMaxDatagramPiece) {
        out.push_back(prefix + message);
        return out;
    }
    const size_t count = (message.size() + kMaxDatagramPiece - 1) / kMaxDatagramPiece;
    if (count > 0xFFFF) return out;
    MediaFrameHead piece;
    piece.user = head.user;
    piece.channel = head.channel;
    piece.sequence = head.sequence;
    piece.captureMs = head.captureMs;
    piece.fourcc = kFourCCFragment;
    piece.height = static_cast<uint16_t>(count);
    out.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        piece.width = static_cast<uint16_t>(i);
        const size_t at = i * kMaxDatagramPiece;
        const size_t n = std::min<size_t>(kMaxDatagramPiece, message.size() - at);
        out.push_back(prefix + EncodeMediaFrame(piece, reinterpret_cast<const uint8_t*>(message.data()) + at, n));
    }
    return out;
}

// The datagrams that carry one whole valid message (none for anything else).
inline std::vector<std::string> EncodeDatagrams(const DatagramToken& token, const std::string& message) {
    MediaFrameHead head;
    size_t used = 0;
    if (ParseMediaFrame(reinterpret_cast<const uint8_t*>(message.data()), message.size(), &head, &used) !=
            MediaFrameParse::Ok ||
        used != message.size())
        return {};
    return EncodeDatagrams(token, head, message);
}

// Reads one datagram: true when it holds a token and then exactly one valid
// message, whose payload starts at *payload.
inline bool ParseDatagram(const uint8_t* data, size_t size, DatagramToken* token, MediaFrameHead* head,
                          const uint8_t** payload) {
    if (size < kDatagramTokenSize + kMediaFrameHeadSize) return false;
    size_t used = 0;
    if (ParseMediaFrame(data + kDatagramTokenSize, size - kDatagramTokenSize, head, &used) != MediaFrameParse::Ok ||
        used != size - kDatagramTokenSize)
        return false;
    std::copy(data, data + kDatagramTokenSize, token->begin());
    *payload = data + kDatagramTokenSize + kMediaFrameHeadSize;
    return true;
}

// The same where the datagram may end in a transport sequence number
// (medley/mediafeedback.h): *transport gets it, or -1 when there is none.
inline bool ParseDatagram(const uint8_t* data, size_t size, DatagramToken* token, MediaFrameHead* head,
                          const uint8_t** payload, int64_t* transport) {
    *transport = -1;
    if (size < kDatagramTokenSize + kMediaFrameHeadSize) return false;
    size_t used = 0;
    if (ParseMediaFrame(data + kDatagramTokenSize, size - kDatagramTokenSize, head, &used) != MediaFrameParse::Ok)
        return false;
    const size_t rest = size - kDatagramTokenSize - used;
    if (rest != 0 && rest != 4) return false;
    if (rest == 4) {
        const uint8_t* t = data + kDatagramTokenSize + used;
        *transport = static_cast<int64_t>(static_cast<uint32_t>(t[0]) | static_cast<uint32_t>(t[1]) << 8 |
                                          static_cast<uint32_t>(t[2]) << 16 | static_cast<uint32_t>(t[3]) << 24);
    }
    std::copy(data, data + kDatagramTokenSize, token->begin());
    *payload = data + kDatagramTokenSize + kMediaFrameHeadSize;
    return true;
}

// Joins the pieces of pictures per (user, channel), in whatever order they
// come. A few pictures may be open at once (datagrams overtake each other);
// a newer one pushes out the oldest unfinished, which is lost. The pieces
// held over all streams stay under a bound: the largest picture fits, and a
// piece that would pass it first pushes out the oldest unfinished pictures
// of any stream (a sender that never finishes its pictures only loses them).
//
// Where lost pieces are sent again (waitForResends), an unfinished picture
// stays open when a newer one finishes, until it is pushed out: its missing
// piece may still come.
class DatagramJoiner {
public:
    static constexpr size_t kOpenPictures = 4;
    static constexpr size_t kOpenPicturesResending = 8;
    static constexpr size_t kDefaultMaxBytes = kMediaFrameHeadSize + kMaxMediaFrameLength;

    explicit DatagramJoiner(bool waitForResends = false, size_t maxBytes = kDefaultMaxBytes)
        : m_resends(waitForResends), m_maxBytes(maxBytes) {}

    // Takes one valid "FRAG" message; true with the whole picture message in
    // *whole (and its head in *head, when asked) once its last missing piece
    // came.
    bool Take(const MediaFrameHead& piece, const uint8_t* payload, std::string* whole,
              MediaFrameHead* wholeHead = nullptr) {
        const Stream stream{piece.user, piece.channel};
        if (m_resends) {
            // A piece of a picture already out or given up: a late copy.
            const std::deque<uint32_t>& closed = m_closed[stream];
            if (std::find(closed.begin(), closed.end(), piece.sequence) != closed.end()) return false;
        } else {
            auto done = m_lastDone.find(stream);
            // A piece of a picture already out (or given up): a late copy.
            if (done != m_lastDone.end() && static_cast<int32_t>(piece.sequence - done->second) <= 0 &&
                static_cast<int32_t>(piece.sequence - done->second) > -kRestartWindow)
                return false;
        }
        std::deque<Open>& open = m_open[stream];
        auto it = open.begin();
        while (it != open.end() && it->sequence != piece.sequence) ++it;
        if (it == open.end()) {
            if (open.size() >= (m_resends ? kOpenPicturesResending : kOpenPictures)) {
                ++m_dropped;
                m_bytes -= open.front().bytes;
                Close(stream, open.front().sequence);
                open.pop_front();
            }
            Open fresh;
            fresh.sequence = piece.sequence;
            fresh.count = piece.height;
            fresh.order = m_nextOrder++;
            open.push_back(std::move(fresh));
            it = std::prev(open.end());
        }
        if (it->count != piece.height || it->pieces.count(piece.width) ||
            it->bytes + piece.length > kMediaFrameHeadSize + kMaxMediaFrameLength || piece.length > m_maxBytes)
            return false;
        const uint64_t order = it->order;
        while (m_bytes + piece.length > m_maxBytes && PushOutOldest(order)) {
        }
        if (m_bytes + piece.length > m_maxBytes) {
            // Only this picture is left and it does not fit: it is lost.
            ++m_dropped;
            m_bytes -= it->bytes;
            Close(stream, it->sequence);
            open.erase(it);
            if (open.empty()) m_open.erase(stream);
            return false;
        }
        // Pushing out may have moved this stream's pictures.
        it = std::find_if(open.begin(), open.end(), [&](const Open& o) { return o.order == order; });
        it->pieces.emplace(piece.width, std::string(reinterpret_cast<const char*>(payload), piece.length));
        it->bytes += piece.length;
        m_bytes += piece.length;
        if (it->pieces.size() < it->count) return false;
        std::string joined;
        joined.reserve(it->bytes);
        for (const auto& p : it->pieces) joined += p.second;
        m_bytes -= it->bytes;
        open.erase(it);
        // Older unfinished pictures are not waited for any longer, unless
        // their pieces may still be resent.
        while (!m_resends && !open.empty() && static_cast<int32_t>(open.front().sequence - piece.sequence) < 0) {
            ++m_dropped;
            m_bytes -= open.front().bytes;
            open.pop_front();
        }
        if (open.empty()) m_open.erase(stream);
        m_lastDone[stream] = piece.sequence;
        if (m_resends) Close(stream, piece.sequence);
        MediaFrameHead head;
        size_t used = 0;
        if (ParseMediaFrame(reinterpret_cast<const uint8_t*>(joined.data()), joined.size(), &head, &used) !=
                MediaFrameParse::Ok ||
            used != joined.size() || !IsPictureFourCC(head.fourcc) || head.user != piece.user ||
            head.channel != piece.channel || head.sequence != piece.sequence) {
            ++m_dropped;
            return false;
        }
        *whole = std::move(joined);
        if (wholeHead) *wholeHead = head;
        return true;
    }
    // Pictures given up unfinished or malformed.
    uint64_t Dropped() const { return m_dropped; }
    // Pictures being joined now, over all streams.
    size_t OpenPictures() const {
        size_t n = 0;
        for (const auto& entry : m_open) n += entry.second.size();
        return n;
    }
    // Bytes of pieces held now.
    size_t OpenBytes() const { return m_bytes; }

private:
    using Stream = std::pair<uint32_t, uint8_t>;
    // Further back than this is a sender that started counting again.
    static constexpr int32_t kRestartWindow = 1000;
    // Pictures remembered as out or given up, per stream.
    static constexpr size_t kClosedKept = 64;
    void Close(const Stream& stream, uint32_t sequence) {
        if (!m_resends) return;
        std::deque<uint32_t>& closed = m_closed[stream];
        closed.push_back(sequence);
        if (closed.size() > kClosedKept) closed.pop_front();
    }
    // Drops the oldest unfinished picture other than `keep`; false when
    // there is none.
    bool PushOutOldest(uint64_t keep) {
        auto oldest = m_open.end();
        for (auto s = m_open.begin(); s != m_open.end(); ++s)
            for (const Open& o : s->second)
                if (o.order != keep && (oldest == m_open.end() || o.order < oldest->second.front().order)) {
                    oldest = s;
                    break;  // a stream's pictures open in order
                }
        if (oldest == m_open.end()) return false;
        auto& open = oldest->second;
        auto victim = open.front().order != keep ? open.begin() : std::next(open.begin());
        ++m_dropped;
        m_bytes -= victim->bytes;
        Close(oldest->first, victim->sequence);
        open.erase(victim);
        if (open.empty()) m_open.erase(oldest);
        return true;
    }

    struct Open {
        uint32_t sequence = 0;
        uint16_t count = 0;
        size_t bytes = 0;
        uint64_t order = 0;  // when it opened, over all streams
        std::map<uint16_t, std::string> pieces;
    };
    bool m_resends = false;
    size_t m_maxBytes;
    size_t m_bytes = 0;
    uint64_t m_nextOrder = 0;
    std::map<Stream, std::deque<uint32_t>> m_closed;
    std::map<Stream, std::deque<Open>> m_open;
    std::map<Stream, uint32_t> m_lastDone;
    uint64_t m_dropped = 0;
};

// When the datagram path is used, from the client's side, on a clock the
// caller passes in. Probing: hellos every kHelloMs until one is answered
// (On) or kAnswerMs passed. On: a hello every kCheckMs, whose answers prove
// both directions even in a quiet call; none answered for kLostMs and the
// path is lost (a NAT mapping gone, a firewall changed): media go back to
// the stream connection and the path is tried again after a pause that
// grows while it keeps failing. A path never answered is not tried again.
// The server's challenge coming back shows datagrams cross both ways: only
// the proof is slow (a thin link's queue), so each one gives the answer
// kAnswerMs again, up to kProvingMs from the first hello.
class DatagramPath {
public:
    enum class State { Off, Probing, On, Resting };
    enum class Event { None, Hello, Refused, Lost, Retry };
    static constexpr uint32_t kAnswerMs = 2000;
    static constexpr uint32_t kProvingMs = 10000;
    static constexpr uint32_t kHelloMs = 250;
    static constexpr uint32_t kCheckMs = 1000;
    static constexpr uint32_t kLostMs = 3000;
    static constexpr uint32_t kFirstRetryMs = 5000;
    static constexpr uint32_t kLongestRetryMs = 80000;
    // On this long: the next loss starts the pauses from the first again.
    static constexpr uint32_t kSteadyMs = 60000;

    State state() const { return m_state; }
    // Hellos start now (the caller says the first).
    void Probe(uint32_t now) {
        m_state = State::Probing;
        m_probeMs = m_startMs = m_helloMs = now;
        m_challenged = false;
    }
    // The server challenged a hello while probing.
    void Challenged(uint32_t now) {
        if (m_state != State::Probing) return;
        m_challenged = true;
        m_startMs = now - m_probeMs < kProvingMs - kAnswerMs ? now : m_probeMs + (kProvingMs - kAnswerMs);
    }
    void Stop() { m_state = State::Off; }
    // A hello was answered; true when that confirms the path.
    bool Answered(uint32_t now) {
        if (m_state != State::Probing && m_state != State::On) return false;
        m_answerMs = now;
        if (m_state == State::On) return false;
        m_state = State::On;
        m_onMs = now;
        return true;
    }
    // What is due now: a hello to say, the path refused or lost (go on
    // the stream connection), or a retry (open a new socket and Probe).
    // *dueMs: how long until the next look (-1: none needed).
    Event Tick(uint32_t now, int* dueMs) {
        Event event = Event::None;
        switch (m_state) {
            case State::Off:
                *dueMs = -1;
                return Event::None;
            case State::Resting:
                if (now - m_retryAtMs < 0x80000000u) {
                    m_state = State::Off;
                    *dueMs = -1;
                    return Event::Retry;
                }
                *dueMs = static_cast<int>(m_retryAtMs - now);
                return Event::None;
            case State::Probing:
                if (now - m_startMs >= kAnswerMs) {
                    *dueMs = -1;
                    if (m_pauseMs == 0) {
                        m_state = State::Off;
                        return Event::Refused;
                    }
                    Rest(now, dueMs);
                    return Event::Refused;
                }
                if (now - m_helloMs >= kHelloMs) {
                    m_helloMs = now;
                    event = Event::Hello;
                }
                *dueMs = static_cast<int>(std::min(kHelloMs - (now - m_helloMs), kAnswerMs - (now - m_startMs)));
                return event;
            case State::On:
                if (now - m_answerMs >= kLostMs) {
                    if (m_pauseMs == 0 || now - m_onMs >= kSteadyMs) m_pauseMs = kFirstRetryMs;
                    Rest(now, dueMs);
                    return Event::Lost;
                }
                if (now - m_helloMs >= kCheckMs) {
                    m_helloMs = now;
                    event = Event::Hello;
                }
                *dueMs = static_cast<int>(std::min(kCheckMs - (now - m_helloMs), kLostMs - (now - m_answerMs)));
                return event;
        }
        *dueMs = -1;
        return event;
    }
    // The pause before the next retry (0 before the path was ever lost).
    uint32_t PauseMs() const { return m_pauseMs; }
    // Whether the last probe was challenged (its datagrams crossed both ways).
    bool WasChallenged() const { return m_challenged; }

private:
    void Rest(uint32_t now, int* dueMs) {
        m_state = State::Resting;
        m_retryAtMs = now + m_pauseMs;
        *dueMs = static_cast<int>(m_pauseMs);
        m_pauseMs = std::min(m_pauseMs * 2, kLongestRetryMs);
    }
    State m_state = State::Off;
    uint32_t m_probeMs = 0;  // the first hello of this probe
    bool m_challenged = false;
    uint32_t m_startMs = 0;  // the answer time counts from here
    uint32_t m_helloMs = 0;
    uint32_t m_answerMs = 0;
    uint32_t m_onMs = 0;
    uint32_t m_retryAtMs = 0;
    uint32_t m_pauseMs = 0;
};

// Spreads picture datagrams over time: a key frame sent as one burst
// overflows a slow link's queue and loses pieces, which asks for another key
// frame. The rate is half again the pictures' own rate over the last
// kWindowMs (the encoder keeps to its configured rate), never under the
// floor, with a burst of a few datagrams at once. Sound never comes here.
// Whatever was pushed goes within 1.4 s at that rate; datagrams that still
// waited kMaxWaitMs (a sender held up) are dropped, and the receiver asks
// for a key frame. Times are the caller's clock.
class DatagramPacer {
public:
    static constexpr uint32_t kWindowMs = 2000;
    static constexpr uint32_t kMaxWaitMs = 2000;

    DatagramPacer(uint32_t floorBytesPerSecond, uint32_t burstBytes)
        : m_floor(floorBytesPerSecond), m_burst(burstBytes), m_credit(burstBytes) {}

    void Push(std::string datagram, uint32_t now) {
        m_window.emplace_back(now, datagram.size());
        m_windowBytes += datagram.size();
        m_queue.emplace_back(now, std::move(datagram));
    }
    // The datagram due now; false when none is, with *waitMs until the next
    // is due (-1: none waits).
    bool Next(uint32_t now, std::string* out, int* waitMs) {
        while (!m_window.empty() && now - m_window.front().first >= kWindowMs) {
            m_windowBytes -= m_window.front().second;
            m_window.pop_front();
        }
        const uint64_t rate = RateBytesPerSecond();
        if (m_started)
            m_credit = std::min<int64_t>(m_burst, m_credit + static_cast<int64_t>((now - m_lastMs) * rate / 1000));
        m_started = true;
        m_lastMs = now;
        while (!m_queue.empty() && now - m_queue.front().first >= kMaxWaitMs) {
            m_queue.pop_front();
            ++m_dropped;
        }
        if (m_queue.empty()) {
            *waitMs = -1;
            return false;
        }
        if (m_credit <= 0) {
            *waitMs = static_cast<int>((static_cast<uint64_t>(-m_credit) * 1000 + rate - 1) / rate);
            if (*waitMs == 0) *waitMs = 1;
            return false;
        }
        *out = std::move(m_queue.front().second);
        m_queue.pop_front();
        m_credit -= static_cast<int64_t>(out->size());
        return true;
    }
    uint64_t RateBytesPerSecond() const {
        if (m_linkRate) return m_linkRate;
        return std::max<uint64_t>(m_floor, m_windowBytes * 1000 / kWindowMs * 3 / 2);
    }
    // Paces at this rate instead, what the link is estimated to carry for
    // pictures (0: the pictures' own rate, as above).
    void SetLinkRate(uint64_t bytesPerSecond) { m_linkRate = bytesPerSecond; }
    size_t Queued() const { return m_queue.size(); }
    uint64_t Dropped() const { return m_dropped; }

private:
    uint64_t m_floor;
    uint64_t m_linkRate = 0;
    int64_t m_burst;
    int64_t m_credit;
    bool m_started = false;
    uint32_t m_lastMs = 0;
    std::deque<std::pair<uint32_t, size_t>> m_window;  // (pushed, bytes)
    uint64_t m_windowBytes = 0;
    std::deque<std::pair<uint32_t, std::string>> m_queue;  // (pushed, datagram)
    uint64_t m_dropped = 0;
};

}  // namespace medley

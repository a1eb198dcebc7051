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

// The datagrams that carry one whole valid message (none for anything else).
inline std::vector<std::string> EncodeDatagrams(const DatagramToken& token, const std::string& message) {
    std::vector<std::string> out;
    MediaFrameHead head;
    size_t used = 0;
    if (ParseMediaFrame(reinterpret_cast<const uint8_t*>(message.data()), message.size(), &head, &used) !=
            MediaFrameParse::Ok ||
        used != message.size())
        return out;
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

// Joins the pieces of pictures per (user, channel), in whatever order they
// come. A few pictures may be open at once (datagrams overtake each other);
// a newer one pushes out the oldest unfinished, which is lost.
class DatagramJoiner {
public:
    static constexpr size_t kOpenPictures = 4;

    // Takes one valid "FRAG" message; true with the whole picture message in
    // *whole once its last missing piece came.
    bool Take(const MediaFrameHead& piece, const uint8_t* payload, std::string* whole) {
        const Stream stream{piece.user, piece.channel};
        auto done = m_lastDone.find(stream);
        // A piece of a picture already out (or given up): a late copy.
        if (done != m_lastDone.end() && static_cast<int32_t>(piece.sequence - done->second) <= 0 &&
            static_cast<int32_t>(piece.sequence - done->second) > -kRestartWindow)
            return false;
        std::deque<Open>& open = m_open[stream];
        auto it = open.begin();
        while (it != open.end() && it->sequence != piece.sequence) ++it;
        if (it == open.end()) {
            if (open.size() == kOpenPictures) {
                ++m_dropped;
                open.pop_front();
            }
            Open fresh;
            fresh.sequence = piece.sequence;
            fresh.count = piece.height;
            open.push_back(std::move(fresh));
            it = std::prev(open.end());
        }
        if (it->count != piece.height || it->pieces.count(piece.width) ||
            it->bytes + piece.length > kMediaFrameHeadSize + kMaxMediaFrameLength)
            return false;
        it->pieces.emplace(piece.width, std::string(reinterpret_cast<const char*>(payload), piece.length));
        it->bytes += piece.length;
        if (it->pieces.size() < it->count) return false;
        std::string joined;
        joined.reserve(it->bytes);
        for (const auto& p : it->pieces) joined += p.second;
        open.erase(it);
        // Older unfinished pictures are not waited for any longer.
        while (!open.empty() && static_cast<int32_t>(open.front().sequence - piece.sequence) < 0) {
            ++m_dropped;
            open.pop_front();
        }
        if (open.empty()) m_open.erase(stream);
        m_lastDone[stream] = piece.sequence;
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

private:
    using Stream = std::pair<uint32_t, uint8_t>;
    // Further back than this is a sender that started counting again.
    static constexpr int32_t kRestartWindow = 1000;
    struct Open {
        uint32_t sequence = 0;
        uint16_t count = 0;
        size_t bytes = 0;
        std::map<uint16_t, std::string> pieces;
    };
    std::map<Stream, std::deque<Open>> m_open;
    std::map<Stream, uint32_t> m_lastDone;
    uint64_t m_dropped = 0;
};

}  // namespace medley

// What waits to go out on one media stream connection. Control messages go
// first, then sound, then pictures: a backlog of pictures never holds sound
// back. Nothing waits longer than the age bound (measured from when it was
// queued, on the caller's clock): stale pictures are dropped whole, and after
// a picture of a stream is dropped, that stream's later pictures are dropped
// too until one that decodes on its own, for which the stream's sender is
// asked (TakeKeyWanted). Sound is dropped only once it is stale with no
// picture left to drop. A message partly written is always finished: the
// byte stream stays whole. With pieces on (SetPieceBytes), a larger picture
// goes out as "PART" messages, and control and sound pass between them.
// MediaPartJoiner puts the pieces together again at the other end.
//
// Not thread-safe; the owner locks. Header-only.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "medley/mediaframe.h"

namespace medley {

class MediaSendQueue {
public:
    using StreamId = std::pair<uint32_t, uint8_t>;  // (user, channel) of a picture stream

    explicit MediaSendQueue(uint32_t maxAgeMs = 200) : m_maxAgeMs(maxAgeMs) {}

    // Pictures larger than this go in pieces of this size (0: whole).
    void SetPieceBytes(size_t bytes) { m_pieceBytes = bytes < kMaxMediaPart ? bytes : kMaxMediaPart; }

    // Queues one whole frame message (its head already valid).
    void Push(std::string message, uint32_t nowMs) {
        MediaFrameHead head;
        size_t used = 0;
        if (ParseMediaFrame(reinterpret_cast<const uint8_t*>(message.data()), message.size(), &head, &used) !=
                MediaFrameParse::Ok ||
            used != message.size()) {
            ++m_malformed;  // a receiver would drop it anyway
            return;
        }
        Item item{std::move(message), nowMs, {head.user, head.channel}, IsKeyFrame(head)};
        if (IsPictureFourCC(head.fourcc)) {
            if (m_waitKey.count(item.stream)) {
                if (!item.key) {
                    ++m_picturesDropped;
                    return;
                }
                m_waitKey.erase(item.stream);
            }
            m_pictureBytes += item.bytes.size();
            m_pictures.push_back(std::move(item));
        } else if (head.fourcc == kFourCCOpus) {
            m_soundBytes += item.bytes.size();
            m_sound.push_back(std::move(item));
        } else {
            m_control.push_back(std::move(item));
        }
        DropStale(nowMs);
    }

    // The bytes to write next (the rest of the message under way, else the
    // next one by rank); false when nothing waits.
    bool Front(uint32_t nowMs, const char** data, size_t* size) {
        if (m_current.empty()) {
            DropStale(nowMs);
            if (!m_control.empty() || !m_sound.empty()) {
                std::deque<Item>& from = !m_control.empty() ? m_control : m_sound;
                m_current = std::move(from.front().bytes);
                if (&from == &m_sound) m_soundBytes -= m_current.size();
                from.pop_front();
            } else if (!m_piecing.empty()) {
                m_current = NextPiece();
            } else if (!m_pictures.empty()) {
                std::string picture = std::move(m_pictures.front().bytes);
                m_pictureBytes -= picture.size();
                m_pictures.pop_front();
                if (m_pieceBytes > 0 && picture.size() > m_pieceBytes) {
                    m_piecing = std::move(picture);
                    m_piecingAt = 0;
                    m_current = NextPiece();
                } else {
                    m_current = std::move(picture);
                }
            } else {
                return false;
            }
            m_offset = 0;
        }
        *data = m_current.data() + m_offset;
        *size = m_current.size() - m_offset;
        return true;
    }

    // n bytes of what Front gave were written.
    void Consumed(size_t n) {
        m_offset += n;
        if (m_offset >= m_current.size()) {
            m_current.clear();
            m_offset = 0;
        }
    }

    bool Empty() const {
        return m_current.empty() && m_piecing.empty() && m_control.empty() && m_sound.empty() && m_pictures.empty();
    }

    // Pictures of this stream wait for one that decodes on its own (a
    // receiver that starts mid-stream); the stream is also reported wanted.
    void WaitForKey(StreamId stream) {
        m_waitKey.insert(stream);
        m_keyWanted.insert(stream);
    }
    // A stream's pictures are not wanted any more.
    void Forget(StreamId stream) {
        m_waitKey.erase(stream);
        m_keyWanted.erase(stream);
        for (auto it = m_pictures.begin(); it != m_pictures.end();)
            if (it->stream == stream) {
                m_pictureBytes -= it->bytes.size();
                it = m_pictures.erase(it);
            } else {
                ++it;
            }
    }

    // Streams that need a key frame from their sender since the last call.
    std::vector<StreamId> TakeKeyWanted() {
        std::vector<StreamId> out(m_keyWanted.begin(), m_keyWanted.end());
        m_keyWanted.clear();
        return out;
    }

    uint64_t PicturesDropped() const { return m_picturesDropped; }
    uint64_t SoundDropped() const { return m_soundDropped; }
    uint64_t Malformed() const { return m_malformed; }
    size_t PictureBytes() const { return m_pictureBytes; }
    size_t SoundBytes() const { return m_soundBytes; }

private:
    struct Item {
        std::string bytes;
        uint32_t bornMs = 0;
        StreamId stream;
        bool key = false;
    };

    // The next "PART" of the picture under way.
    std::string NextPiece() {
        const MediaFrameHead picture = HeadOf(m_piecing);
        MediaFrameHead part;
        part.user = picture.user;
        part.channel = picture.channel;
        part.sequence = picture.sequence;
        part.captureMs = picture.captureMs;
        part.fourcc = kFourCCPart;
        const size_t n = std::min(m_pieceBytes, m_piecing.size() - m_piecingAt);
        if (m_piecingAt + n == m_piecing.size()) part.flags = kMediaFlagLastPart;
        std::string out = EncodeMediaFrame(part, reinterpret_cast<const uint8_t*>(m_piecing.data()) + m_piecingAt, n);
        m_piecingAt += n;
        if (m_piecingAt == m_piecing.size()) m_piecing.clear();
        return out;
    }
    static MediaFrameHead HeadOf(const std::string& message) {
        MediaFrameHead head;
        size_t used = 0;
        ParseMediaFrame(reinterpret_cast<const uint8_t*>(message.data()), message.size(), &head, &used);
        return head;
    }

    bool Stale(const Item& item, uint32_t nowMs) const {
        return static_cast<uint32_t>(nowMs - item.bornMs) > m_maxAgeMs;
    }

    void DropPicturesOf(StreamId stream) {
        m_waitKey.insert(stream);
        m_keyWanted.insert(stream);
        for (auto it = m_pictures.begin(); it != m_pictures.end();) {
            if (it->stream != stream) {
                ++it;
            } else if (it->key) {
                // This one decodes on its own: the stream is whole again.
                m_waitKey.erase(stream);
                m_keyWanted.erase(stream);
                break;
            } else {
                m_pictureBytes -= it->bytes.size();
                ++m_picturesDropped;
                it = m_pictures.erase(it);
            }
        }
    }

    void DropStale(uint32_t nowMs) {
        // Oldest first, so a stale picture takes its stream's followers with it.
        while (!m_pictures.empty() && Stale(m_pictures.front(), nowMs)) {
            const StreamId stream = m_pictures.front().stream;
            m_pictureBytes -= m_pictures.front().bytes.size();
            m_pictures.pop_front();
            ++m_picturesDropped;
            DropPicturesOf(stream);
        }
        if (!m_pictures.empty()) return;
        while (!m_sound.empty() && Stale(m_sound.front(), nowMs)) {
            m_soundBytes -= m_sound.front().bytes.size();
            m_sound.pop_front();
            ++m_soundDropped;
        }
    }

    uint32_t m_maxAgeMs;
    std::deque<Item> m_control;
    std::deque<Item> m_sound;
    std::deque<Item> m_pictures;
    std::string m_current;  // the message under way
    size_t m_offset = 0;
    size_t m_pieceBytes = 0;
    std::string m_piecing;  // the picture going out in pieces
    size_t m_piecingAt = 0;
    std::set<StreamId> m_waitKey;
    std::set<StreamId> m_keyWanted;
    uint64_t m_picturesDropped = 0;
    uint64_t m_soundDropped = 0;
    uint64_t m_malformed = 0;
    size_t m_pictureBytes = 0;
    size_t m_soundBytes = 0;
};

// Puts pictures sent in pieces together again, per (user, channel).
class MediaPartJoiner {
public:
    // Takes one valid "PART" message; true with the whole picture message in
    // *whole once its last piece came and it is a valid picture of that
    // stream. Anything else is dropped (and counted).
    bool Take(const MediaFrameHead& part, const uint8_t* payload, std::string* whole) {
        const std::pair<uint32_t, uint8_t> stream{part.user, part.channel};
        std::string& open = m_open[stream];
        // One picture at most, and over all streams no more than the
        // largest picture: the one that would pass it is lost.
        if (open.size() + part.length > kMediaFrameHeadSize + kMaxMediaFrameLength ||
            m_bytes + part.length > kMediaFrameHeadSize + kMaxMediaFrameLength) {
            m_bytes -= open.size();
            m_open.erase(stream);
            ++m_dropped;
            return false;
        }
        open.append(reinterpret_cast<const char*>(payload), part.length);
        m_bytes += part.length;
        if ((part.flags & kMediaFlagLastPart) == 0) return false;
        std::string done = std::move(open);
        m_bytes -= done.size();
        m_open.erase(stream);
        MediaFrameHead head;
        size_t used = 0;
        if (ParseMediaFrame(reinterpret_cast<const uint8_t*>(done.data()), done.size(), &head, &used) !=
                MediaFrameParse::Ok ||
            used != done.size() || !IsPictureFourCC(head.fourcc) || head.user != part.user ||
            head.channel != part.channel) {
            ++m_dropped;
            return false;
        }
        *whole = std::move(done);
        return true;
    }
    uint64_t Dropped() const { return m_dropped; }
    // Bytes of unfinished pictures held now.
    size_t OpenBytes() const { return m_bytes; }

private:
    std::map<std::pair<uint32_t, uint8_t>, std::string> m_open;
    size_t m_bytes = 0;
    uint64_t m_dropped = 0;
};

}  // namespace medley

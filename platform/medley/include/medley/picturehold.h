// Lips with the voice: decoded pictures of a sender wait until that sender's
// sound with the same capture time plays. Both streams carry the sender's
// capture time on one clock of the sender, so the sound's capture time now
// playing tells how far ahead a picture is; sound plays at the pace of time,
// so a picture that leads by n ms is due n ms from now.
//
// A picture shows at once when there is no sound of its sender playing
// (muted, no microphone) or when it leads by more than kMaxLeadMs (the two
// streams do not share a clock: holding would only freeze it). When a newer
// picture of a render is due, the older ones still held are dropped: they
// would show the past after the present.
//
// Time comes in as milliseconds of the receiver's monotonic clock, so that
// the caller (and a test) holds the clock. One thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <vector>

namespace medley {

class PictureHold {
public:
    static constexpr int kMaxLeadMs = 1000;
    // Held per render at most; beyond, the oldest shows early rather than
    // memory growing with a sound that lags far.
    static constexpr size_t kMaxHeld = 16;

    // The sender's capture time of the sound of user now playing; false when
    // none of that user plays.
    using SoundClock = std::function<bool(uint32_t user, uint32_t* captureMs)>;

    struct Picture {
        int render = 0;
        uint32_t user = 0;
        uint32_t captureMs = 0;  // the sender's clock, wrapping
        int width = 0;
        int height = 0;
        uint32_t fourcc = 0;    // of data
        size_t codedBytes = 0;  // what it took on the wire
        std::vector<uint8_t> data;
    };

    // A decoded picture, in the order of its stream.
    void Offer(Picture picture);
    // The pictures to show now, at most one per render (its newest due one);
    // those they overtook are dropped. sound may be empty: nothing waits.
    std::vector<Picture> TakeDue(int64_t nowMs, const SoundClock& sound);
    // When TakeDue has something next, on the caller's clock as of the last
    // TakeDue; -1 when nothing is held.
    int64_t NextDueMs() const { return m_nextDueMs; }
    void Forget(int render);
    bool Empty() const { return m_held.empty(); }
    // Pictures dropped as overtaken since the start.
    uint64_t Dropped() const { return m_dropped; }

private:
    // How long until picture is due; 0 when it is now.
    static int64_t WaitMs(const Picture& picture, const SoundClock& sound);

    std::map<int, std::deque<Picture>> m_held;  // by render, oldest first
    int64_t m_nextDueMs = -1;
    uint64_t m_dropped = 0;
};

}  // namespace medley

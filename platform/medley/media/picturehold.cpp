/*
 * Holds pictures until their sender's sound reaches the same capture time. TakeDue gives out at
 * most one picture per render and leaves in m_nextDueMs the earliest time another may fall due, or
 * -1 when none is held.
 */
#include "medley/picturehold.h"

#include <algorithm>
#include <utility>

namespace medley {

void PictureHold::Offer(Picture picture) {
    const int render = picture.render;
    m_held[render].push_back(std::move(picture));
}

int64_t PictureHold::WaitMs(const Picture& picture, const SoundClock& sound) {
    uint32_t playing = 0;
    if (!sound || !sound(picture.user, &playing)) return 0;
    // The signed difference survives the clock's wrap: capture 5 against playing 4294967290 is a
    // lead of 11 ms.
    const int32_t lead = static_cast<int32_t>(picture.captureMs - playing);
    if (lead <= 0 || lead > kMaxLeadMs) return 0;
    return lead;
}

std::vector<PictureHold::Picture> PictureHold::TakeDue(int64_t nowMs, const SoundClock& sound) {
    std::vector<Picture> due;
    m_nextDueMs = -1;
    for (auto it = m_held.begin(); it != m_held.end();) {
        std::deque<Picture>& held = it->second;
        // The newest due one shows; the sound is asked afresh each time, as
        // it may have stalled or jumped.
        size_t count = 0;
        // No break at the first match: with pictures 0 and 2 due, count becomes 3, picture 2 shows
        // and two are dropped.
        for (size_t i = 0; i < held.size(); ++i)
            if (WaitMs(held[i], sound) == 0) count = i + 1;
        if (count == 0 && held.size() > kMaxHeld) count = 1;
        if (count > 0) {
            m_dropped += count - 1;
            due.push_back(std::move(held[count - 1]));
            held.erase(held.begin(), held.begin() + static_cast<std::ptrdiff_t>(count));
        }
        if (held.empty()) {
            it = m_held.erase(it);
            continue;
        }
        const int64_t at = nowMs + WaitMs(held.front(), sound);
        m_nextDueMs = m_nextDueMs < 0 ? at : std::min(m_nextDueMs, at);
        ++it;
    }
    return due;
}

void PictureHold::Forget(int render) { m_held.erase(render); }

}  // namespace medley

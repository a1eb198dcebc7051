/*
 * Turns raw I420 pictures into encoded ones at the rate, size and bitrate that the settings, the
 * limits and the link allow. The setters only record wishes under m_lock; Take copies them, then
 * paces, scales, drops repeats and encodes without holding the lock. The encoder, the due time and
 * the kept pictures are touched by Take outside the lock, so calls to Take must not overlap.
 * Congestion lowers a share of the bitrate, and pictures encoded afterwards raise it again.
 */
#include "medley/videosendpath.h"

#include <libyuv/scale.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "medley/mediaframe.h"
#include "platform/debugout.h"

namespace medley {

namespace {
// Auto-adjust: the share of the target kept after congestion, its floor, and
// how it comes back, each second without congestion (from the floor to the
// whole rate in about six seconds: a short outage is not paid for minutes).
constexpr double kCongestedShare = 0.7;
constexpr double kLowestShare = 0.25;
constexpr double kRecoverShare = 1.25;
constexpr int kCalmSeconds = 1;
}  // namespace

// The encoder is not touched here: the raised generation makes Take open a new one at the next
// picture it encodes.
void VideoSendPath::Configure(const VideoEncodeSettings& settings) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_settings = settings;
    ++m_generation;
}

void VideoSendPath::SetLimits(const VideoLimits& limits) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_limits = limits;
    ++m_generation;
}

void VideoSendPath::SetAutoAdjust(bool on) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_autoAdjust = on;
    if (!on) m_rateShare = 1.0;
}

void VideoSendPath::SetUnchangedEvery(int n) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_unchangedEvery = n > 0 ? n : 0;
}

// The wish stays set through pictures that are not due or fail to open an encoder, until Take
// hands it on.
void VideoSendPath::RequestKeyFrame() {
    std::lock_guard<std::mutex> lock(m_lock);
    m_keyWanted = true;
}

void VideoSendPath::OnLinkCongested() {
    std::lock_guard<std::mutex> lock(m_lock);
    m_calmPictures = 0;
    // Repeated congestion multiplies: 1.0, 0.7, 0.49, 0.343, then the floor of 0.25 instead of
    // 0.2401.
    if (m_autoAdjust) m_rateShare = std::max(kLowestShare, m_rateShare * kCongestedShare);
}

// Zero or less lifts the link's cap. A positive estimate caps the target by itself, so the share
// guessed from congestion returns to 1.0 and does not cut the rate twice.
void VideoSendPath::SetLinkRate(int bitsPerSecond, bool estimated) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_linkRate = std::max(0, bitsPerSecond);
    if (estimated && m_linkRate > 0) {
        m_rateShare = 1.0;
        m_calmPictures = 0;
    }
}

// Leaves out the link rate and the congestion share, which only the target follows.
int VideoSendPath::CeilingBitrate() const {
    std::lock_guard<std::mutex> lock(m_lock);
    int rate = m_settings.bitrate > 0 ? m_settings.bitrate : 360000;
    if (m_limits.bitrate > 0) rate = std::min(rate, m_limits.bitrate);
    return rate;
}

// The caller holds m_lock, which cannot be locked twice by one thread. With no bitrate set, a link
// rate of 200000 and a share of 0.7, 360000 is capped to 200000 and gives 140000.
int VideoSendPath::TargetBitrateLocked() const {
    int rate = m_settings.bitrate > 0 ? m_settings.bitrate : 360000;
    if (m_limits.bitrate > 0) rate = std::min(rate, m_limits.bitrate);
    if (m_linkRate > 0) rate = std::min(rate, m_linkRate);
    return std::max(1000, static_cast<int>(std::lround(rate * m_rateShare)));
}

// The result lies between 1 and 60, so Take can divide by it.
int VideoSendPath::TargetFrameRateLocked() const {
    int fps = m_settings.frameRate > 0 ? m_settings.frameRate : 15;
    if (m_limits.frameRate > 0) fps = std::min(fps, m_limits.frameRate);
    return std::min(fps, 60);
}

int VideoSendPath::TargetBitrate() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return TargetBitrateLocked();
}

int VideoSendPath::TargetFrameRate() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return TargetFrameRateLocked();
}

std::string VideoSendPath::error() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_error;
}

bool VideoSendPath::Take(const uint8_t* i420, size_t size, int width, int height, uint32_t ms, EncodedPicture* out) {
    if (!i420 || width <= 0 || height <= 0 || width > kMaxFrameSide || height > kMaxFrameSide ||
        size < I420Size(width, height))
        return false;
    VideoEncodeSettings settings;
    VideoLimits limits;
    bool keyWanted = false;
    int unchangedEvery = 0;
    int bitrate = 0;
    uint64_t generation = 0;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        settings = m_settings;
        limits = m_limits;
        settings.frameRate = TargetFrameRateLocked();
        bitrate = TargetBitrateLocked();
        unchangedEvery = m_unchangedEvery;
        keyWanted = m_keyWanted;
        generation = m_generation;
    }

    // The frame rate: a picture is taken when it is due, a quarter period
    // early at most (capture clocks jitter).
    const uint32_t period = 1000u / static_cast<uint32_t>(settings.frameRate);
    // The signed difference survives the wrap of the millisecond clock. At 15 frames a second the
    // period is 66 and the slack 16: with 1000 due, 984 is taken and 983 is not.
    if (m_haveDue && static_cast<int32_t>(ms + period / 4 - m_dueMs) < 0) return false;
    // Stepping from the due time keeps the average rate despite jitter: due 1000, taken at 984,
    // next due 1066. A picture a whole period late or more starts afresh from its own time, so no
    // burst follows to catch up.
    m_dueMs =
        m_haveDue && static_cast<int32_t>(ms - m_dueMs) < static_cast<int32_t>(period) ? m_dueMs + period : ms + period;
    m_haveDue = true;

    // The size: within the limits, the aspect kept, sides even.
    int w = width;
    int h = height;
    if ((limits.width > 0 && w > limits.width) || (limits.height > 0 && h > limits.height)) {
        // The tighter side decides: 1280x720 within 640x480 gives 0.5 and 0.67, so 640x360. A
        // limit of zero leaves its side free.
        const double scale = std::min(limits.width > 0 ? static_cast<double>(limits.width) / w : 1.0,
                                      limits.height > 0 ? static_cast<double>(limits.height) / h : 1.0);
        w = std::max(2, static_cast<int>(w * scale) & ~1);
        h = std::max(2, static_cast<int>(h * scale) & ~1);
    }
    // The software H.264 encoder takes even sides only.
    w &= ~1;
    h &= ~1;
    if (w < 2 || h < 2) return false;
    const uint8_t* picture = i420;
    if (w != width || h != height) {
        m_scaled.resize(I420Size(w, h));
        // The source may have odd sides, where I420 chroma rounds up; the scaled sides are even,
        // so plain halves do below.
        const int cw = (width + 1) / 2;
        const int ch = (height + 1) / 2;
        const uint8_t* su = i420 + static_cast<size_t>(width) * height;
        const uint8_t* sv = su + static_cast<size_t>(cw) * ch;
        uint8_t* dy = m_scaled.data();
        uint8_t* du = dy + static_cast<size_t>(w) * h;
        uint8_t* dv = du + static_cast<size_t>(w / 2) * (h / 2);
        libyuv::I420Scale(i420, width, su, cw, sv, cw, width, height, dy, w, du, w / 2, dv, w / 2, w, h,
                          libyuv::kFilterBox);
        picture = m_scaled.data();
    }
    const size_t pictureSize = I420Size(w, h);

    // Without an encoder nothing counts as unchanged, so the first picture after a failure is
    // encoded even if it repeats.
    const bool unchanged = unchangedEvery > 0 && m_encoder && m_last.size() == pictureSize &&
                           std::memcmp(m_last.data(), picture, pictureSize) == 0;
    // With 5, four repeats are dropped and the fifth is encoded. A wanted key frame goes out at
    // once and does not advance the run.
    if (unchanged && !keyWanted && ++m_unchangedRun % unchangedEvery != 0) return false;
    if (!unchanged) m_unchangedRun = 0;

    settings.width = w;
    settings.height = h;
    settings.bitrate = bitrate;
    // A new bitrate alone does not reopen the encoder; SetBitrate below passes it on.
    if (!m_encoder || m_encoderGeneration != generation || m_encoder->settings().width != w ||
        m_encoder->settings().height != h) {
        std::string error;
        m_encoder = CreateVideoEncoder(settings, &error);
        m_encoderGeneration = generation;
        if (!m_encoder) {
            std::lock_guard<std::mutex> lock(m_lock);
            // Opening is tried again with later pictures, so only a changed error text is logged.
            if (m_error != error) platform::OutputDebugString(("Video encoder did not open: " + error).c_str());
            m_error = error;
            return false;
        }
        std::lock_guard<std::mutex> lock(m_lock);
        m_error.clear();
    }
    if (keyWanted) {
        m_encoder->RequestKeyFrame();
        std::lock_guard<std::mutex> lock(m_lock);
        m_keyWanted = false;
    }
    m_encoder->SetBitrate(bitrate);
    if (!m_encoder->Encode(picture, pictureSize, &out->data, &out->key)) {
        m_encoder.reset();  // opened again with the next picture
        return false;
    }
    // Kept only after a successful encode, so repeats are compared with what the encoder last
    // took, not with a dropped picture.
    if (unchangedEvery > 0 && !unchanged) m_last.assign(picture, picture + pictureSize);
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Calm is counted in encoded pictures, not by the clock: at 15 a second, 15 of them lift
        // 0.7 to 0.875, and 15 more reach the cap of 1.0. Dropped repeats do not count, so
        // recovery is slower on a still picture.
        if (m_autoAdjust && m_rateShare < 1.0 && ++m_calmPictures >= kCalmSeconds * settings.frameRate) {
            m_rateShare = std::min(1.0, m_rateShare * kRecoverShare);
            m_calmPictures = 0;
        }
    }
    if (out->data.empty()) return false;
    out->width = w;
    out->height = h;
    out->fourcc = m_encoder->fourcc();
    return true;
}

}  // namespace medley

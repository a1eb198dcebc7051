// One outgoing picture stream: takes the captured I420 pictures, keeps to
// the stream's limits (size, frame rate, bit rate), leaves out pictures that
// did not change when asked to (a shared screen), adapts the rate to the
// link when auto-adjust is on, and encodes with the codec the settings name.
//
// Threads: Take runs on the capture thread (it encodes there, never on the
// UI thread); every other method may be called from any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "medley/videocodec.h"

namespace medley {

// A stream's limits; 0 leaves a value free.
struct VideoLimits {
    int width = 0;
    int height = 0;
    int frameRate = 0;
    int bitrate = 0;  // bit/s
};

struct EncodedPicture {
    std::vector<uint8_t> data;
    int width = 0;
    int height = 0;
    uint32_t fourcc = 0;
    bool key = false;
};

class VideoSendPath {
public:
    VideoSendPath() = default;
    VideoSendPath(const VideoSendPath&) = delete;
    VideoSendPath& operator=(const VideoSendPath&) = delete;

    // The settings' codec, mode, rate, frame rate and key-frame interval; the
    // size comes from the pictures.
    void Configure(const VideoEncodeSettings& settings);
    void SetLimits(const VideoLimits& limits);
    void SetAutoAdjust(bool on);
    // Pictures equal to the last one sent are left out (a still screen) but
    // for every n-th of them, which keeps the stream alive for a few bytes;
    // 0 sends every picture.
    void SetUnchangedEvery(int n);
    // The next picture sent is a key frame (a receiver joined or lost one).
    void RequestKeyFrame();
    // The link dropped or held back pictures of this stream: with
    // auto-adjust on, the rate goes down now and comes back up after a few
    // seconds' worth of pictures without such news.
    void OnLinkCongested();
    // What the link leaves this stream (bit/s; 0: nothing known, as on the
    // stream connection): the encoder keeps under it whether auto-adjust is
    // on or not, and the configured rate stays the ceiling. A cut the stream
    // connection's drops made still applies under it, unless the rate is
    // estimated from the datagrams' feedback (which then governs).
    void SetLinkRate(int bitsPerSecond, bool estimated = false);
    // The rate the settings and limits allow, before the link's news.
    int CeilingBitrate() const;

    // One captured picture at ms (the sender's monotonic milliseconds); true
    // with *out filled when a compressed picture is to be sent.
    bool Take(const uint8_t* i420, size_t size, int width, int height, uint32_t ms, EncodedPicture* out);

    // The rate the encoder aims at now (bit/s), and the frame rate.
    int TargetBitrate() const;
    int TargetFrameRate() const;
    // Why the encoder did not open, while it does not ("" when it does).
    std::string error() const;

private:
    int TargetBitrateLocked() const;
    int TargetFrameRateLocked() const;

    mutable std::mutex m_lock;  // the settings and adjustment below
    VideoEncodeSettings m_settings;
    VideoLimits m_limits;
    bool m_autoAdjust = false;
    int m_unchangedEvery = 0;
    bool m_keyWanted = false;
    double m_rateShare = 1.0;   // of the target, after the link's news
    int m_linkRate = 0;         // bit/s the link's estimate leaves; 0: none
    int m_calmPictures = 0;     // sent since the last congestion
    uint64_t m_generation = 1;  // bumped by Configure
    std::string m_error;

    // The capture thread's alone.
    std::unique_ptr<VideoEncoder> m_encoder;
    uint64_t m_encoderGeneration = 0;
    bool m_haveDue = false;
    uint32_t m_dueMs = 0;
    std::vector<uint8_t> m_last;    // the last picture sent, for unchanged ones
    int m_unchangedRun = 0;         // unchanged pictures since the last sent
    std::vector<uint8_t> m_scaled;  // a picture made smaller for the limits
};

}  // namespace medley

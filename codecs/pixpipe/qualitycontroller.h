// The software encoders' quality controller: turns a target bitrate,
// normalised to 320x240 at 15 frames per second, into a quality through a
// piecewise-linear table, and moves the normalised bitrate (and with it the
// quality) when encoded windows of fps frames stay above or below the target.
//
// Threads: owned by one encoder, driven from the encoder's thread.
#pragma once

#include <cstdint>

namespace pixpipe {

struct QualityPoint {
    int32_t bitrate;
    int32_t quality;
};

constexpr int kQualityTableEntries = 6;
extern const QualityPoint kWmv9QualityTable[kQualityTableEntries];
extern const QualityPoint kMpeg4QualityTable[kQualityTableEntries];

class CQualityController {
public:
    static constexpr int32_t kMinNormBitrate = 20000;
    static constexpr int32_t kMaxNormBitrate = 10000000;
    static constexpr int32_t kUnderWindowsToRaise = 300;

    // Returns 1, or 0 when table is null or fps, width or height is not
    // positive (the normalisation would divide by zero).
    int Init(const QualityPoint* table, int32_t width, int32_t height, int32_t target, int32_t fps);
    // Accounts one encoded frame (0 bytes for a skipped one). changed is set
    // to 1 when the quality was recomputed, and left alone otherwise.
    void OnFrame(uint32_t frameBytes, int& changed);
    // Back to the state before Init.
    void Reset();

    int32_t quality() const { return m_quality; }
    int32_t over2() const { return m_over2; }
    int32_t normBitrate() const { return m_normBitrate; }

    // The quality of normBitrate under table (6 entries).
    static int32_t Lookup(const QualityPoint* table, int32_t normBitrate);

private:
    const QualityPoint* m_table = nullptr;
    int32_t m_entries = 0;
    int32_t m_frames = 0;
    uint32_t m_bytes = 0;
    int32_t m_over2 = 0;
    int32_t m_over15 = 0;
    int32_t m_underWindows = 0;
    int32_t m_underPeak = 0;
    int32_t m_overWindows = 0;
    int32_t m_overFrames = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_target = 0;
    int32_t m_fps = 0;
    int32_t m_normBitrate = 0;
    int32_t m_quality = 80;
};

}  // namespace pixpipe

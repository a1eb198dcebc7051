/*
 * Turns a target bitrate into an encoder quality and corrects it from the sizes of the encoded
 * frames. Init scales the target to a reference picture size and rate and looks up the first
 * quality. OnFrame then sums bytes over windows of m_fps frames; windows over or under the target
 * move m_normBitrate, and the quality is looked up again from that. Before Init, OnFrame does
 * nothing because the table is null.
 */
#include "qualitycontroller.h"

#include <algorithm>

namespace pixpipe {

const QualityPoint kWmv9QualityTable[kQualityTableEntries] = {{20000, 10},  {64000, 40},  {128000, 70},
                                                              {256000, 80}, {512000, 85}, {1024000, 95}};
const QualityPoint kMpeg4QualityTable[kQualityTableEntries] = {{20000, 10},  {64000, 30},  {128000, 50},
                                                               {256000, 80}, {512000, 92}, {1024000, 98}};

// For 96000 in the MPEG-4 table, low is 64000/30 and high is 128000/50, so the result is 30 + 20 *
// 32000 / 64000 = 40. Values outside the table leave low and high on the same end entry and take
// its quality.
int32_t CQualityController::Lookup(const QualityPoint* table, int32_t normBitrate) {
    const QualityPoint* low = &table[0];
    const QualityPoint* high = &table[kQualityTableEntries - 1];
    for (int i = 0; i < kQualityTableEntries; ++i) {
        if (table[i].bitrate <= normBitrate) low = &table[i];
        if (table[i].bitrate >= normBitrate) {
            high = &table[i];
            break;
        }
    }
    if (low == high || high->bitrate == low->bitrate) return high->quality;
    const int64_t num = static_cast<int64_t>(high->quality - low->quality) * (normBitrate - low->bitrate);
    return low->quality + static_cast<int32_t>(num / (high->bitrate - low->bitrate));
}

int CQualityController::Init(const QualityPoint* table, int32_t width, int32_t height, int32_t target, int32_t fps) {
    if (!table || width <= 0 || height <= 0 || fps <= 0) return 0;
    m_table = table;
    m_entries = kQualityTableEntries;
    m_width = width;
    m_height = height;
    m_target = target;
    m_fps = fps;
    // 640x480 at 30 frames per second gives a factor of 0.125, so a target of 1024000 becomes
    // 128000.
    const double norm = 1152000.0 / (static_cast<double>(fps) * height * width) * target;
    m_normBitrate = static_cast<int32_t>(std::clamp(norm, -2147483648.0, 2147483647.0));
    m_quality = Lookup(m_table, m_normBitrate);
    return 1;
}

void CQualityController::OnFrame(uint32_t frameBytes, int& changed) {
    if (!m_table) return;
    m_bytes += frameBytes;
    const double bits = static_cast<double>(m_bytes) * 8.0;
    if (frameBytes != 0) {
        m_over15 = bits > 1.5 * m_target;
        m_over2 = bits > 2.0 * m_target;
    }
    if (m_over15) ++m_overFrames;
    ++m_frames;
    if (m_frames < m_fps) return;

    if (m_over15) {
        ++m_overWindows;
        if (m_overWindows >= 2) {
            // m_overFrames counts, over two windows, the frames from the one that passes the 1.5
            // mark. With 6 such frames at 15 per second the factor is 1 - 6 / 30 = 0.8.
            const double lowered = (1.0 - m_overFrames / (m_fps * 2.0)) * m_normBitrate;
            m_normBitrate = std::max(static_cast<int32_t>(lowered), kMinNormBitrate);
            m_quality = Lookup(m_table, m_normBitrate);
            changed = 1;
            m_overFrames = m_overWindows = 0;
        }
    } else {
        m_overFrames = m_overWindows = 0;
    }

    if (m_target > bits) {
        ++m_underWindows;
        m_underPeak = static_cast<int32_t>(std::max(bits, static_cast<double>(m_underPeak)));
        // The ratio amounts to target over peak: 300000 against 250000 raises by 1.2.
        if (m_underWindows >= kUnderWindowsToRaise) {
            // An empty peak (nothing encoded) raises by the most allowed.
            const double ratio = m_underPeak > 0
                                     ? std::min(1.5, (m_target - m_underPeak) / static_cast<double>(m_underPeak) + 1.0)
                                     : 1.5;
            const double raised = std::min(m_normBitrate * ratio, static_cast<double>(kMaxNormBitrate));
            m_normBitrate = static_cast<int32_t>(raised);
            m_quality = Lookup(m_table, m_normBitrate);
            changed = 1;
            m_underPeak = m_underWindows = 0;
        }
    } else {
        m_underPeak = m_underWindows = 0;
    }

    m_frames = 0;
    m_bytes = 0;
    // Dropping over2 at the window's end lets an encoder that skips frames while it is set resume.
    m_over15 = m_over2 = 0;
}

void CQualityController::Reset() { *this = CQualityController(); }

}  // namespace pixpipe

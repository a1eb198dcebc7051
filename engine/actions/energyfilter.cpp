/*
 * Turns a flow of audio blocks into a loudness level from 0 to 100. Process adds up sample
 * magnitudes and counts; the first call at least 100 ms after the last update converts their mean
 * with LevelOf and starts a new window with its own block. Init must run first, because it chooses
 * the summing function and sets the start time.
 */
#include "actions/energyfilter.h"

#include <chrono>
#include <cmath>
#include <cstdlib>

namespace {

uint32_t Sum8(const BYTE* data, UINT count) {
    uint32_t sum = 0;
    for (UINT i = 0; i < count; ++i) sum += data[i] & 0x7F;
    return sum;
}

uint32_t Sum8Stereo(const BYTE* data, UINT count) {
    uint32_t sum = 0;
    // Steps over whole left and right pairs, so an odd last sample is ignored.
    for (UINT i = 0; i + 1 < count; i += 2) sum += (data[i] & 0x7F) + (data[i + 1] & 0x7F);
    return sum;
}

// Joins two little-endian bytes without needing alignment; the cast to int16_t restores the sign,
// so FF FF becomes 65535 and then -1.
inline int Sample16(const BYTE* p) { return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8))); }

uint32_t Sum16(const BYTE* data, UINT count) {
    uint32_t sum = 0;
    // abs works on int, so -32768 becomes 32768 without overflow.
    for (UINT i = 0; i < count; ++i) sum += static_cast<uint32_t>(std::abs(Sample16(data + 2 * i)));
    return sum;
}

uint32_t Sum16Stereo(const BYTE* data, UINT count) {
    uint32_t sum = 0;
    for (UINT i = 0; i + 1 < count; i += 2)
        sum += static_cast<uint32_t>(std::abs(Sample16(data + 2 * i))) +
               static_cast<uint32_t>(std::abs(Sample16(data + 2 * i + 2)));
    return sum;
}

}  // namespace

DWORD CEnergyFilter::NowMs() const {
    // 100-ns ticks / 10 000, low 32 bits.
    return static_cast<DWORD>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count());
}

CEnergyFilter::SumFunction CEnergyFilter::SelectSum(int channels, int bitsPerSample) {
    if (channels == 1 && bitsPerSample == 8) return &Sum8;
    if (channels == 2 && bitsPerSample == 8) return &Sum8Stereo;
    if (channels == 1 && bitsPerSample == 16) return &Sum16;
    if (channels == 2 && bitsPerSample == 16) return &Sum16Stereo;
    // With a null function, Process still counts samples but adds no energy.
    return nullptr;
}

int CEnergyFilter::LevelOf(double mean) {
    // The logarithm of zero is minus infinity, which cannot be converted to int.
    if (mean <= 0) return 0;
    const int db = static_cast<int>(20.0 * std::log10(mean / 32768.0) + 96.0);
    // Maps 40 to 96 dB onto 0 to 100. A mean of 1000 gives 65 dB, then 25 * 100 / 56 = 44.
    const int level = (db - 40) * 100 / 56;
    return level < 0 ? 0 : level > 100 ? 100 : level;
}

int CEnergyFilter::Init() {
    m_lastTime = NowMs();
    m_pSum = SelectSum(1, 16);
    return 1;
}

void CEnergyFilter::Process(BYTE* data, UINT length) {
    const UINT n = length / 2;
    const DWORD now = NowMs();
    // Unsigned subtraction survives the wrap of the 32-bit clock: from 4294967246 to 50 is 100 ms.
    if (static_cast<DWORD>(now - m_lastTime) >= 100) {
        const double mean = m_samples > 0 ? static_cast<double>(m_sum) / m_samples : 0.0;
        m_level = LevelOf(mean);
        m_sum = 0;
        m_samples = 0;
        m_lastTime = now;
    }
    // Samples are counted even when data is null, so such a block pulls the mean down like
    // silence.
    m_samples += static_cast<int32_t>(n);
    if (m_pSum && data) m_sum += m_pSum(data, n);
}

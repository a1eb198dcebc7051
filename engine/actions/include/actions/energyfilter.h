// CEnergyFilter: turns PCM blocks into a loudness level from 0 to 100,
// refreshed at most every 100 ms; the level describes the blocks before the
// current one. Used by one thread at a time (the audio test's).
#pragma once

#include <cstdint>

#include "platform/wintypes.h"

class CEnergyFilter {
public:
    // Magnitude sum of `count` samples (or sample pairs) at data.
    using SumFunction = uint32_t (*)(const BYTE* data, UINT count);

    CEnergyFilter() = default;
    CEnergyFilter(const CEnergyFilter&) = default;
    CEnergyFilter& operator=(const CEnergyFilter&) = default;
    virtual ~CEnergyFilter() = default;

    // Starts the clock and selects the 1-channel 16-bit sum. Returns 1.
    int Init();
    // One block of `length` bytes of 16-bit samples.
    void Process(BYTE* data, UINT length);
    int GetEnergy() const { return m_level; }

    // The sum for a format; null for formats without one.
    static SumFunction SelectSum(int channels, int bitsPerSample);
    // The level of a mean magnitude: 0 for 40 dB and below, 100 at full scale.
    static int LevelOf(double mean);

protected:
    // Milliseconds (low 32 bits); tests replace the clock.
    virtual DWORD NowMs() const;

private:
    uint32_t m_sum = 0;
    int32_t m_samples = 0;
    int32_t m_level = 0;
    DWORD m_lastTime = 0;
    SumFunction m_pSum = nullptr;
};

/*
 * Clears the format of each new sound object and decides which PCM formats soundport accepts.
 */
#include "soundport/soundbase.h"

CSoundBase::CSoundBase() : m_format() {}

CSoundBase::~CSoundBase() = default;

namespace soundport {

bool IsPlayableFormat(const WAVEFORMATEX& f) {
    if (f.wFormatTag != WAVE_FORMAT_PCM) return false;
    if (f.nChannels < 1 || f.nChannels > 8) return false;
    if (f.wBitsPerSample != 8 && f.wBitsPerSample != 16 && f.wBitsPerSample != 24 && f.wBitsPerSample != 32)
        return false;
    if (f.nSamplesPerSec < 1 || f.nSamplesPerSec > 384000) return false;
    const uint32_t block = static_cast<uint32_t>(f.nChannels) * f.wBitsPerSample / 8;
    if (f.nBlockAlign != block) return false;
    // The product is 64-bit so it can't wrap: 4-byte blocks at 44100 Hz need exactly 176400.
    return f.nAvgBytesPerSec == static_cast<uint64_t>(block) * f.nSamplesPerSec;
}

}  // namespace soundport

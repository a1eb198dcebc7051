// CSoundBase: what every sound object of soundport has: the wave format of
// its samples.
//
// Thread: the thread that owns the object.
#pragma once

#include "platform/waveformat.h"

class CSoundBase {
public:
    CSoundBase();
    virtual ~CSoundBase();
    CSoundBase(const CSoundBase&) = delete;
    CSoundBase& operator=(const CSoundBase&) = delete;

    // The object's format (all zero until one is known).
    WAVEFORMATEX* GetFormat() { return &m_format; }
    const WAVEFORMATEX* GetFormat() const { return &m_format; }

protected:
    WAVEFORMATEX m_format;
};

namespace soundport {
// Whether a PCM format can be played and read: PCM, 1 to 8 channels of 8, 16,
// 24 or 32 bits, 1 Hz to 384 kHz, the block size matching, the byte rate
// matching.
bool IsPlayableFormat(const WAVEFORMATEX& format);
}  // namespace soundport

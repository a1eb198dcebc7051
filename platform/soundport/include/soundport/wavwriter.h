// Writes PCM samples as a RIFF/WAVE file image (a 44-byte header, then the
// data chunk), and makes a test tone. Used by the build to make the test
// sound, and by tests.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/waveformat.h"

namespace soundport {
std::vector<uint8_t> MakeWaveFile(const WAVEFORMATEX& format, const std::vector<uint8_t>& samples);
// 16-bit mono sine samples: `ms` milliseconds of `hz` at `rate`, peak `amplitude`.
std::vector<uint8_t> MakeTone(uint32_t rate, uint32_t hz, uint32_t ms, int16_t amplitude);
WAVEFORMATEX MonoPcm16(uint32_t rate);
}  // namespace soundport

/*
 * Builds WAVE images and sine samples in memory. The helpers append each field byte by byte,
 * lowest byte first, so the result doesn't depend on the host's byte order.
 */
#include "soundport/wavwriter.h"

#include <cmath>

namespace {
void put32(std::vector<uint8_t>& out, uint32_t v) {
    // 16000 (0x3E80) is written as 80 3E 00 00.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void tag(std::vector<uint8_t>& out, const char* t) { out.insert(out.end(), t, t + 4); }
}  // namespace

namespace soundport {

std::vector<uint8_t> MakeWaveFile(const WAVEFORMATEX& f, const std::vector<uint8_t>& samples) {
    std::vector<uint8_t> out;
    out.reserve(44 + samples.size());
    tag(out, "RIFF");
    // 36 is the 44-byte header less the 8 bytes of the RIFF tag and this field.
    put32(out, static_cast<uint32_t>(36 + samples.size()));
    tag(out, "WAVE");
    tag(out, "fmt ");
    put32(out, 16);
    put16(out, f.wFormatTag);
    put16(out, f.nChannels);
    put32(out, f.nSamplesPerSec);
    put32(out, f.nAvgBytesPerSec);
    put16(out, f.nBlockAlign);
    put16(out, f.wBitsPerSample);
    tag(out, "data");
    put32(out, static_cast<uint32_t>(samples.size()));
    out.insert(out.end(), samples.begin(), samples.end());
    // RIFF chunks are padded to an even length; the data size above doesn't count the pad byte.
    if (samples.size() & 1) out.push_back(0);
    return out;
}

std::vector<uint8_t> MakeTone(uint32_t rate, uint32_t hz, uint32_t ms, int16_t amplitude) {
    // Multiplied in 64 bits before dividing: 16000 Hz for 3000 ms is 48000 samples, or 96000
    // bytes.
    const uint64_t count = static_cast<uint64_t>(rate) * ms / 1000;
    std::vector<uint8_t> out;
    out.reserve(count * 2);
    const double step = 2.0 * M_PI * hz / rate;
    for (uint64_t i = 0; i < count; ++i) {
        const auto s = static_cast<int16_t>(std::lround(amplitude * std::sin(step * static_cast<double>(i))));
        put16(out, static_cast<uint16_t>(s));
    }
    return out;
}

// At 16000 Hz the byte rate is 32000, two bytes per sample.
WAVEFORMATEX MonoPcm16(uint32_t rate) { return WAVEFORMATEX{WAVE_FORMAT_PCM, 1, rate, rate * 2, 2, 16, 0}; }

}  // namespace soundport

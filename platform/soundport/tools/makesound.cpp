// Writes the client's test sound: a 440 Hz tone, three seconds of 16 kHz mono
// 16-bit PCM, fading in and out, as a WAVE file at the path given.
#include <cmath>
#include <cstdio>
#include <vector>

#include "soundport/wavwriter.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT.wav\n", argv[0]);
        return 2;
    }
    const uint32_t rate = 16000;
    std::vector<uint8_t> samples = soundport::MakeTone(rate, 440, 3000, 12000);
    // A 50 ms fade at both ends, so that the tone starts and ends without a click.
    const size_t count = samples.size() / 2;
    const size_t fade = rate / 20;
    for (size_t i = 0; i < count; ++i) {
        const size_t edge = std::min(i, count - 1 - i);
        if (edge >= fade) continue;
        auto s = static_cast<int16_t>(samples[2 * i] | samples[2 * i + 1] << 8);
        s = static_cast<int16_t>(s * static_cast<double>(edge) / fade);
        samples[2 * i] = static_cast<uint8_t>(s);
        samples[2 * i + 1] = static_cast<uint8_t>(static_cast<uint16_t>(s) >> 8);
    }
    const std::vector<uint8_t> file = soundport::MakeWaveFile(soundport::MonoPcm16(rate), samples);
    std::FILE* out = std::fopen(argv[1], "wb");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    const bool ok = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    return (std::fclose(out) == 0 && ok) ? 0 : 1;
}

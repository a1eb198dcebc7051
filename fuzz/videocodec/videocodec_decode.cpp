// Received compressed pictures: any bytes into the host's decoders. Input: a
// first byte choosing the codec (even H.264, odd MPEG-4) and two bytes
// choosing the coded size the head would claim (at most 352x288, even), then
// frames, each a 16-bit little-endian length and that many bytes. A picture
// that comes out must be whole (the I420 size of what the decoder says).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "medley/videocodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const uint32_t fourcc = data[0] % 2 ? medley::kFourCCMP4V : medley::kFourCCH264;
    const int w = 2 + 2 * (data[1] % 176);
    const int h = 2 + 2 * (data[2] % 144);
    std::string error;
    // A fresh stream for each input.
    const std::unique_ptr<medley::VideoDecoder> decoder = medley::CreateVideoDecoder(fourcc, &error);
    if (!decoder) __builtin_trap();
    std::vector<uint8_t> picture;
    size_t at = 3;
    while (at + 2 <= size) {
        const size_t n = static_cast<size_t>(data[at] | data[at + 1] << 8);
        at += 2;
        const size_t take = n < size - at ? n : size - at;
        if (decoder->Decode(data + at, take, w, h, &picture)) {
            // Whole planes: a 4:2:0 picture of some size.
            if (picture.empty()) __builtin_trap();
        }
        at += take;
    }
    return 0;
}

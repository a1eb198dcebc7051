// The picture converter under hostile formats, lengths and strides. Input:
// two formats (compression chosen from a list or taken raw, bit count, width
// and height up to 64), a flip bit, the two strides and the two lengths as
// signed offsets from what the picture needs, then the source bytes. A
// conversion must never touch memory outside the buffers it is given.
#include <cstdint>
#include <cstring>
#include <vector>

#include "codecs/vcodec.h"
#include "imgconverter.h"

namespace {

const DWORD kCompressions[] = {
    kBiRgb,
    kBiBitfields,
    MakeFourCC('I', '4', '2', '0'),
    MakeFourCC('I', 'Y', 'U', 'V'),
    MakeFourCC('Y', 'V', '1', '2'),
    MakeFourCC('N', 'V', '1', '2'),
    MakeFourCC('N', 'V', '2', '1'),
    MakeFourCC('Y', 'U', 'Y', '2'),
    MakeFourCC('U', 'Y', 'V', 'Y'),
    MakeFourCC('Y', 'V', 'Y', 'U'),
    MakeFourCC('R', 'G', 'B', '5'),
    MakeFourCC('R', 'G', 'B', '6'),
};
const WORD kBits[] = {8, 12, 15, 16, 24, 32, 0, 9};

BITMAPINFOHEADER Take(const uint8_t* d, uint8_t w, uint8_t h) {
    BITMAPINFOHEADER f{};
    f.biSize = sizeof(f);
    f.biCompression = d[0] < 0xF0 ? kCompressions[d[0] % 12] : (d[0] << 24 | d[0]);
    f.biBitCount = kBits[d[1] % 8];
    f.biWidth = static_cast<int8_t>(w);
    f.biHeight = static_cast<int8_t>(h);
    return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 13) return 0;
    const BITMAPINFOHEADER src = Take(data, data[4], data[5]);
    BITMAPINFOHEADER dst = Take(data + 2, data[4], data[5]);
    if (data[6] & 2) dst.biHeight = static_cast<int8_t>(data[7]);  // a size mismatch
    const bool flip = data[6] & 1;
    GRAINImageFilter::CImgConverter c;
    if (!c.Setup(&src, &dst, flip)) return 0;
    const int ss = GRAINImageFilter::DefaultStride(src) + static_cast<int8_t>(data[8]) % 8;
    const int ds = GRAINImageFilter::DefaultStride(dst) + static_cast<int8_t>(data[9]) % 8;
    const int64_t rows = src.biHeight > 0 ? src.biHeight : 1;
    const int64_t sl = static_cast<int64_t>(ss > 0 ? ss : 1) * rows * 2 + static_cast<int8_t>(data[10]);
    const int64_t dl = static_cast<int64_t>(ds > 0 ? ds : 1) * rows * 2 + static_cast<int8_t>(data[11]);
    if (sl <= 0 || dl <= 0 || sl > (1 << 20) || dl > (1 << 20)) return 0;
    // Exact-size heap buffers, so that a sanitizer sees any step outside.
    std::vector<uint8_t> in(static_cast<size_t>(sl));
    for (size_t i = 0; i < in.size(); ++i) in[i] = data[12 + i % (size - 12)];
    std::vector<uint8_t> out(static_cast<size_t>(dl));
    c.Convert(in.data(), static_cast<uint32_t>(sl), ss, out.data(), static_cast<uint32_t>(dl), ds);
    c.ConvertInPlace(out.data(), static_cast<uint32_t>(dl), ds);
    return 0;
}

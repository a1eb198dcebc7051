// Received MPEG-4 frames: any bytes into the MPEG-4 decoder's _DllDecode,
// with Corvalen bound from the codecs folder beside this program. Input: a
// first byte choosing the output format (I420, YUY2, RGB24, RGB32) and two
// bytes choosing the size (at most 352x288, even), then frames, each a
// 16-bit little-endian length and that many bytes. Nothing may be written
// past the output buffer, whose guard bytes are checked.
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "codecs/vcodec.h"
#include "mpeg4codec.h"

namespace {

constexpr size_t kGuard = 64;

std::string ProgramFolder() {
    char buf[4096];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    if (n <= 0) return "./";
    std::string path(buf, static_cast<size_t>(n));
    return path.substr(0, path.rfind('/') + 1);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!pixpipe::BindMpeg4Library((ProgramFolder() + "codecs/").c_str())) __builtin_trap();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    struct Out {
        DWORD compression;
        int bits;
    };
    const Out outs[] = {
        {MakeFourCC('I', '4', '2', '0'), 12}, {MakeFourCC('Y', 'U', 'Y', '2'), 16}, {kBiRgb, 24}, {kBiRgb, 32}};
    const Out o = outs[data[0] % 4];
    BITMAPINFOHEADER f{};
    f.biSize = sizeof(f);
    f.biWidth = 2 + 2 * (data[1] % 176);
    f.biHeight = 2 + 2 * (data[2] % 144);
    f.biBitCount = static_cast<WORD>(o.bits);
    f.biCompression = o.compression;
    f.biSizeImage = static_cast<DWORD>(f.biWidth * f.biHeight * o.bits / 8);
    const VCodecTable& t = pixpipe::Mpeg4CodecTable();
    VCodecHandle dec = t._DllDecOpen(nullptr, &f);
    if (!dec) return 0;
    std::vector<uint8_t> out(f.biSizeImage + kGuard, 0xA5);
    size_t at = 3;
    while (at + 2 <= size) {
        const size_t len = data[at] | (data[at + 1] << 8);
        at += 2;
        const size_t n = len < size - at ? len : size - at;
        std::vector<uint8_t> frame(data + at, data + at + n);
        at += n;
        VCodecFrame fr{frame.data(), static_cast<int32_t>(frame.size()), out.data(),
                       static_cast<int32_t>(f.biSizeImage), false};
        if (t._DllDecode(dec, &fr, 0) && fr.outputLength != static_cast<int32_t>(f.biSizeImage)) __builtin_trap();
        for (size_t i = f.biSizeImage; i < out.size(); ++i)
            if (out[i] != 0xA5) __builtin_trap();
    }
    t._DllDecClose(dec);
    return 0;
}

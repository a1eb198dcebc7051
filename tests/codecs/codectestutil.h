// Pictures and measures shared by the codec tests.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "codecs/vcodec.h"

namespace codectest {

inline BITMAPINFOHEADER Format(int w, int h, DWORD compression, int bits) {
    BITMAPINFOHEADER f{};
    f.biSize = sizeof(f);
    f.biWidth = w;
    f.biHeight = h;
    f.biPlanes = 1;
    f.biBitCount = static_cast<WORD>(bits);
    f.biCompression = compression;
    // Rows of kBiRgb and kBiBitfields are padded to a multiple of four bytes: 5 pixels at 24 bits
    // are 15 bytes, and (15 + 3) & ~3 gives 16. Other formats get no padding, so biSizeImage for
    // 320x240 at 12 bits is 115200.
    const int stride = compression == kBiRgb || compression == kBiBitfields ? (w * bits / 8 + 3) & ~3 : w * bits / 8;
    f.biSizeImage = compression == kBiRgb || compression == kBiBitfields ? static_cast<DWORD>(stride * h)
                                                                         : static_cast<DWORD>(w * h * bits / 8);
    return f;
}

constexpr DWORD kI420 = MakeFourCC('I', '4', '2', '0');

// A moving picture: smooth gradients and a bright square that moves with t.
inline std::vector<uint8_t> MovingI420(int w, int h, int t) {
    std::vector<uint8_t> p(static_cast<size_t>(w) * h * 3 / 2);
    uint8_t* y = p.data();
    // The planes lie back to back, U before V. Width and height must be even, since w / 2 and h /
    // 2 round down.
    uint8_t* u = y + w * h;
    uint8_t* v = u + (w / 2) * (h / 2);
    // The modulus keeps the 32-pixel square inside the picture; the fallback of 1 avoids a modulo
    // by zero when a side is exactly 32.
    const int sx = (t * 4) % (w > 32 ? w - 32 : 1), sy = (t * 2) % (h > 32 ? h - 32 : 1);
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            const bool box = c >= sx && c < sx + 32 && r >= sy && r < sy + 32;
            // For t of zero or more the gradient stays within 40 to 199, so the square at 220
            // stands out.
            y[r * w + c] = static_cast<uint8_t>(box ? 220 : 40 + (c * 3 + r * 2 + t) % 160);
        }
    for (int r = 0; r < h / 2; ++r)
        for (int c = 0; c < w / 2; ++c) {
            u[r * (w / 2) + c] = static_cast<uint8_t>(96 + (c + t) % 64);
            v[r * (w / 2) + c] = static_cast<uint8_t>(160 - (r + t) % 64);
        }
    return p;
}

inline double Psnr(const uint8_t* a, const uint8_t* b, size_t n) {
    double sse = 0;
    for (size_t i = 0; i < n; ++i) {
        const double d = static_cast<double>(a[i]) - b[i];
        sse += d * d;
    }
    // Equal inputs would divide by zero below, so they get a fixed 99 dB; an error of one in each
    // byte gives about 48.1.
    if (sse == 0) return 99.0;
    return 10.0 * std::log10(255.0 * 255.0 * n / sse);
}

// Encoder settings as a meeting hands them to a codec; the rest stay zero.
inline VEncParams Params(int rateControl, int fps, int quality, int bitrate, int keyInterval = 0, int crisp = 0) {
    VEncParams p{};
    p.rateControl = rateControl;
    p.frameRate = fps;
    p.quality = quality;
    p.bitrate = bitrate;
    p.keyFrameInterval = keyInterval;
    p.crispness = crisp;
    return p;
}

}  // namespace codectest

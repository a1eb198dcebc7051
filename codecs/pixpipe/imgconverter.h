// The picture format converter of Kvpixpipe: set up once for a pair of
// formats (two BITMAPINFOHEADER records and a vertical-flip flag), then one
// picture per Convert. NV12 and NV21 go through libyuv (TlibyuvConverter);
// every other pair goes through the conversion engine: xvidcore's output
// routines from planar 4:2:0 to RGB and YVYU, libyuv's BT.601 input routines
// from RGB, libyuv's 4:2:0 to 4:2:2 kernel for YUY2 and UYVY, and our own
// 4:2:2 to 4:2:0 kernel.
//
// RGB pictures are bottom-up, as Windows bitmaps are stored. Conversions use
// the picture's width and height rounded down to even numbers.
//
// Threads: a converter is used from one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/wintypes.h"

namespace GRAINImageFilter {

// Engine colour-space codes (bit 31 vertical flip, bit 29 the three planes in
// one block, bit 28 the chroma planes swapped, bit 30 interlaced).
constexpr uint32_t kCspFlip = 0x80000000u;
constexpr uint32_t kCspRgb555 = 0x80010000u;
constexpr uint32_t kCspRgb565 = 0x80020000u;
constexpr uint32_t kCspRgb24 = 0x80008000u;
constexpr uint32_t kCspRgb32 = 0x80004000u;
constexpr uint32_t kCspI420 = 0x30000001u;
constexpr uint32_t kCspYV12 = 0x20000001u;
constexpr uint32_t kCspNV12 = 0x00100000u;
constexpr uint32_t kCspYUY2 = 32;
constexpr uint32_t kCspUYVY = 64;
constexpr uint32_t kCspYVYU = 128;

// The engine code of a format; false for a format the engine does not know.
bool EngineColorspace(const BITMAPINFOHEADER& format, uint32_t* code);

// The bytes of one row of format at its width: RGB rows rounded up to a
// multiple of 4, YUV rows width times bytes per pixel (planar: the luma row).
// 0 for an unknown format.
int DefaultStride(const BITMAPINFOHEADER& format);

class CImgConverterBase {
public:
    virtual ~CImgConverterBase() = default;
    // 1 when the pair can be converted, else 0. A repeat of the last setup
    // keeps everything.
    virtual int Setup(const BITMAPINFOHEADER* src, const BITMAPINFOHEADER* dst, bool flip) = 0;
    // Converts one picture. Lengths and strides are checked: a source or a
    // destination too short for the picture at its stride gives 0.
    virtual int Convert(const uint8_t* src, uint32_t srcLength, int srcStride, uint8_t* dst, uint32_t dstLength,
                        int dstStride) = 0;
    // Converts buffer into itself through a scratch copy; nothing when the
    // formats are the same and no flip is set.
    virtual int ConvertInPlace(uint8_t* buffer, uint32_t length, int stride);

protected:
    BITMAPINFOHEADER m_src{};
    BITMAPINFOHEADER m_dst{};
    bool m_flip = false;
    bool m_setupDone = false;
    std::vector<uint8_t> m_scratch;
};

class TlibyuvConverter;
struct ConvertEngine;

class CImgConverter : public CImgConverterBase {
public:
    CImgConverter();
    ~CImgConverter() override;
    int Setup(const BITMAPINFOHEADER* src, const BITMAPINFOHEADER* dst, bool flip) override;
    int Convert(const uint8_t* src, uint32_t srcLength, int srcStride, uint8_t* dst, uint32_t dstLength,
                int dstStride) override;

    // How the last setup converts (for tests): a plain copy, libyuv, or the engine.
    enum class Path { None, Copy, Libyuv, Engine };
    Path path() const;

private:
    bool m_ok = false;
    std::unique_ptr<TlibyuvConverter> m_yuv;
    std::unique_ptr<ConvertEngine> m_engine;
    uint32_t m_srcCode = 0;
    uint32_t m_dstCode = 0;
};

// The factory: a new converter (release by deleting it).
CImgConverterBase* CreateImgConverter();

// xvidcore started once per process, with the CPU features it detected (only
// logged: the copy routine is memcpy).
struct TGlobalConfig {
    TGlobalConfig();
    unsigned cpuFlags = 0;
};
const TGlobalConfig& GlobalConfig();

}  // namespace GRAINImageFilter

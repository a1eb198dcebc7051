/*
 * Converts one picture between RGB, packed 4:2:2 and 4:2:0 layouts without scaling, through
 * libyuv, xvidcore and plain copy loops. Setup has to succeed first: it classifies both headers
 * and builds either ConvertEngine, for pairs without NV12 or NV21, or TlibyuvConverter, for planar
 * 4:2:0 to or from those two. Convert checks strides and lengths against the stored headers, then
 * copies or runs that back end. ConvertEngine uses planar 4:2:0 as its hub, so packed to packed
 * takes two steps through scratch buffers kept between calls; one converter object therefore runs
 * one conversion at a time.
 */
#include "imgconverter.h"

#include <libyuv.h>
#include <xvid.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "codecs/vcodec.h"

namespace GRAINImageFilter {

namespace {

// Keeps size arithmetic in range: 16384 x 16384 at 4 bytes per pixel is 2^30 bytes, which still
// fits an int.
constexpr int kMaxSide = 16384;

enum class Kind { Unknown, Rgb555, Rgb565, Rgb24, Rgb32, I420, YV12, NV12, NV21, YUY2, UYVY, YVYU };

// Bit depth decides only for the two uncompressed codes; any other code is matched as a FourCC and
// its biBitCount is ignored. Aliases fall together here (IYUV with I420, HDYC with UYVY), yet
// path() compares the raw codes, so an alias pair is converted rather than copied.
Kind KindOf(const BITMAPINFOHEADER& f) {
    const DWORD c = f.biCompression;
    if (c == kBiRgb || c == kBiBitfields) {
        switch (f.biBitCount) {
            case 15:
                return Kind::Rgb555;
            case 16:
                return Kind::Rgb565;
            case 24:
                return Kind::Rgb24;
            case 32:
                return Kind::Rgb32;
            default:
                return Kind::Unknown;
        }
    }
    if (c == MakeFourCC('R', 'G', 'B', '5')) return Kind::Rgb555;
    if (c == MakeFourCC('R', 'G', 'B', '6')) return Kind::Rgb565;
    if (c == MakeFourCC('I', '4', '2', '0') || c == MakeFourCC('I', 'Y', 'U', 'V')) return Kind::I420;
    if (c == MakeFourCC('Y', 'V', '1', '2')) return Kind::YV12;
    if (c == MakeFourCC('N', 'V', '1', '2')) return Kind::NV12;
    if (c == MakeFourCC('N', 'V', '2', '1')) return Kind::NV21;
    if (c == MakeFourCC('V', '4', '2', '2') || c == MakeFourCC('Y', 'U', 'Y', '2') ||
        c == MakeFourCC('Y', 'U', 'Y', 'V'))
        return Kind::YUY2;
    if (c == MakeFourCC('H', 'D', 'Y', 'C') || c == MakeFourCC('U', 'Y', 'V', 'Y')) return Kind::UYVY;
    if (c == MakeFourCC('Y', 'V', 'Y', 'U')) return Kind::YVYU;
    return Kind::Unknown;
}

bool IsRgb(Kind k) { return k == Kind::Rgb555 || k == Kind::Rgb565 || k == Kind::Rgb24 || k == Kind::Rgb32; }
bool IsPlanar(Kind k) { return k == Kind::I420 || k == Kind::YV12; }
bool IsSemiPlanar(Kind k) { return k == Kind::NV12 || k == Kind::NV21; }

// For planar and semi-planar kinds the result is the 1 byte of a luma sample, so their stride
// means the luma stride. Unknown also gives 1, so callers have to rule it out themselves.
int BytesPerPixel(Kind k) {
    switch (k) {
        case Kind::Rgb555:
        case Kind::Rgb565:
        case Kind::YUY2:
        case Kind::UYVY:
        case Kind::YVYU:
            return 2;
        case Kind::Rgb24:
            return 3;
        case Kind::Rgb32:
            return 4;
        default:
            return 1;
    }
}

// Only destinations that XvidOut writes get here, which are never planar or semi-planar. The BGR
// names match the byte order of RGB bitmaps in memory, blue first.
int XvidCsp(Kind k) {
    switch (k) {
        case Kind::Rgb555:
            return XVID_CSP_RGB555;
        case Kind::Rgb565:
            return XVID_CSP_RGB565;
        case Kind::Rgb24:
            return XVID_CSP_BGR;
        case Kind::Rgb32:
            return XVID_CSP_BGRA;
        case Kind::YUY2:
            return XVID_CSP_YUY2;
        case Kind::UYVY:
            return XVID_CSP_UYVY;
        case Kind::YVYU:
            return XVID_CSP_YVYU;
        default:
            return 0;
    }
}

// Byte offsets of Y0, U, Y1, V in one 4-byte group of a packed 4:2:2 format.
struct Packed422 {
    int y0, u, y1, v;
};
Packed422 LayoutOf(Kind k) {
    if (k == Kind::UYVY) return {1, 0, 3, 2};
    // The bytes lie Y0 V Y1 U, so U is at offset 3 and V at offset 1.
    if (k == Kind::YVYU) return {0, 3, 2, 1};
    return {0, 1, 2, 3};
}

// One picture in memory: full height for the layout, even width and height
// for the rows converted.
struct Geometry {
    Kind kind = Kind::Unknown;
    // Row count the buffer is laid out with. A 641 x 481 picture converts 640 x 480 pixels, but
    // its chroma still starts after 481 luma rows.
    int fullHeight = 0;
    int width = 0;   // even
    int height = 0;  // even
};

// Bytes from the start of the buffer to the last one touched, in 64 bits so that a large stride
// cannot overflow. Chroma is counted at half the luma stride and half the full height, as PlanesOf
// places it.
int64_t RequiredLength(const Geometry& g, int stride) {
    const int64_t s = stride;
    if (IsPlanar(g.kind)) return s * g.fullHeight + 2 * (s / 2) * (g.fullHeight / 2);
    if (IsSemiPlanar(g.kind)) return s * g.fullHeight + s * (g.fullHeight / 2);
    // The last row needs only its pixels, not its padding: RGB24 at 641 x 481 with stride 1924
    // needs 1924 * 480 + 640 * 3 = 925440 bytes.
    return s * (g.fullHeight - 1) + static_cast<int64_t>(g.width) * BytesPerPixel(g.kind);
}

// The gate before any pixel access. A negative or zero stride fails the first test, so the code
// behind it can count on positive strides; bottom-up order comes from the format and the flip
// flag, not from the sign of the stride.
bool StrideFits(const Geometry& g, int stride, uint32_t length) {
    if (stride < g.width * BytesPerPixel(g.kind)) return false;
    if (IsPlanar(g.kind) && (stride / 2) < g.width / 2) return false;
    return RequiredLength(g, stride) <= static_cast<int64_t>(length);
}

// Planes of a planar 4:2:0 picture: y, u, v with their strides (u and v
// swapped for YV12 in memory).
struct Planes {
    uint8_t* y;
    uint8_t* u;
    uint8_t* v;
    int sy;
    int sc;
};
// Chroma follows the luma directly. With stride 640 and height 480 the first chroma plane is at
// 307200 and the second at 307200 + 320 * 240 = 384000. Because u and v are named correctly for
// both orders, copying plane by plane is all that I420 to YV12 takes.
Planes PlanesOf(const Geometry& g, uint8_t* p, int stride) {
    uint8_t* first = p + static_cast<int64_t>(stride) * g.fullHeight;
    uint8_t* second = first + static_cast<int64_t>(stride / 2) * (g.fullHeight / 2);
    if (g.kind == Kind::YV12) return {p, second, first, stride, stride / 2};
    return {p, first, second, stride, stride / 2};
}

// A packed picture's rows from the picture's top: bottom-up when flipped.
uint8_t* RowsFrom(uint8_t* p, const Geometry& g, int stride, bool bottomUp, int* rowStride) {
    // The caller walks down the picture by adding rowStride to the returned pointer, whichever way
    // the rows lie in memory.
    if (!bottomUp) {
        *rowStride = stride;
        return p;
    }
    *rowStride = -stride;
    // Starts at the last row of the full height. With 481 rows and 480 converted, the row left out
    // is the first in memory, the bottom of the picture.
    return p + static_cast<int64_t>(stride) * (g.fullHeight - 1);
}

void CopyPlane(const uint8_t* src, int ss, uint8_t* dst, int ds, int rowBytes, int rows) {
    for (int r = 0; r < rows; ++r)
        std::memcpy(dst + static_cast<int64_t>(r) * ds, src + static_cast<int64_t>(r) * ss, rowBytes);
}

// The 4:2:2 to 4:2:0 kernel: luma copied, chroma of two rows averaged.
void Packed422ToPlanar(Kind k, const uint8_t* src, int ss, const Planes& d, int w, int h) {
    // Expects even w and h, since each pass reads two rows and each group holds two pixels. ss may
    // be negative, as RowsFrom returns it for a flipped source; the offsets are signed 64-bit for
    // that reason.
    const Packed422 l = LayoutOf(k);
    for (int y = 0; y < h; y += 2) {
        const uint8_t* r0 = src + static_cast<int64_t>(y) * ss;
        const uint8_t* r1 = r0 + ss;
        uint8_t* y0 = d.y + static_cast<int64_t>(y) * d.sy;
        uint8_t* y1 = y0 + d.sy;
        uint8_t* u = d.u + static_cast<int64_t>(y / 2) * d.sc;
        uint8_t* v = d.v + static_cast<int64_t>(y / 2) * d.sc;
        for (int x = 0; x < w / 2; ++x) {
            const uint8_t* a = r0 + 4 * x;
            const uint8_t* b = r1 + 4 * x;
            y0[2 * x] = a[l.y0];
            y0[2 * x + 1] = a[l.y1];
            y1[2 * x] = b[l.y0];
            y1[2 * x + 1] = b[l.y1];
            // Adding 1 before the shift rounds halves up: 100 and 103 give 204 >> 1 = 102.
            u[x] = static_cast<uint8_t>((a[l.u] + b[l.u] + 1) >> 1);
            v[x] = static_cast<uint8_t>((a[l.v] + b[l.v] + 1) >> 1);
        }
    }
}

// RGB to planar 4:2:0 through libyuv's BT.601 studio-range routines.
bool RgbToPlanar(Kind k, const uint8_t* src, int ss, const Planes& d, int w, int h) {
    // libyuv names these formats by little-endian word, so its RGB24 and ARGB are stored blue
    // first, as in RGB bitmaps. A negative ss walks the rows upwards, which turns a bottom-up
    // bitmap into top-down planes.
    switch (k) {
        case Kind::Rgb24:
            return libyuv::RGB24ToI420(src, ss, d.y, d.sy, d.u, d.sc, d.v, d.sc, w, h) == 0;
        case Kind::Rgb32:
            return libyuv::ARGBToI420(src, ss, d.y, d.sy, d.u, d.sc, d.v, d.sc, w, h) == 0;
        case Kind::Rgb565:
            return libyuv::RGB565ToI420(src, ss, d.y, d.sy, d.u, d.sc, d.v, d.sc, w, h) == 0;
        case Kind::Rgb555:
            return libyuv::ARGB1555ToI420(src, ss, d.y, d.sy, d.u, d.sc, d.v, d.sc, w, h) == 0;
        default:
            return false;
    }
}

}  // namespace

// Leaves *code untouched on failure; code may be null when only the answer matters. NV21 has no
// engine code and is refused here, although Setup accepts it for the libyuv path.
bool EngineColorspace(const BITMAPINFOHEADER& format, uint32_t* code) {
    uint32_t c = 0;
    switch (KindOf(format)) {
        case Kind::Rgb555:
            c = kCspRgb555;
            break;
        case Kind::Rgb565:
            c = kCspRgb565;
            break;
        case Kind::Rgb24:
            c = kCspRgb24;
            break;
        case Kind::Rgb32:
            c = kCspRgb32;
            break;
        case Kind::I420:
            c = kCspI420;
            break;
        case Kind::YV12:
            c = kCspYV12;
            break;
        case Kind::NV12:
            c = kCspNV12;
            break;
        case Kind::YUY2:
            c = kCspYUY2;
            break;
        case Kind::UYVY:
            c = kCspUYVY;
            break;
        case Kind::YVYU:
            c = kCspYVYU;
            break;
        default:
            return false;
    }
    if (code) *code = c;
    return true;
}

int DefaultStride(const BITMAPINFOHEADER& format) {
    const Kind k = KindOf(format);
    if (k == Kind::Unknown || format.biWidth <= 0 || format.biWidth > kMaxSide) return 0;
    const int row = format.biWidth * BytesPerPixel(k);
    // RGB rows are padded to 4 bytes: 641 pixels of RGB24 take 1923 bytes and give a stride of
    // 1924. The other formats get no padding, and for 4:2:0 the result is the luma stride.
    return IsRgb(k) ? (row + 3) & ~3 : row;
}

// One length and one stride describe the buffer both before and after, so they have to satisfy the
// source and the destination format alike. When no change is needed the buffer is left as it is
// and the result is 1.
int CImgConverterBase::ConvertInPlace(uint8_t* buffer, uint32_t length, int stride) {
    if (!m_setupDone || !buffer) return 0;
    if (m_src.biCompression == m_dst.biCompression && m_src.biBitCount == m_dst.biBitCount && !m_flip) return 1;
    // The source is moved aside first because Convert writes the destination while still reading
    // the source. The scratch only grows, so repeated frames of one size do not allocate again.
    if (m_scratch.size() < length) m_scratch.resize(length);
    std::memcpy(m_scratch.data(), buffer, length);
    return Convert(m_scratch.data(), length, stride, buffer, length, stride);
}

// libyuv between planar 4:2:0 and NV12 or NV21.
class TlibyuvConverter {
public:
    TlibyuvConverter(const Geometry& src, const Geometry& dst, bool flip) : m_src(src), m_dst(dst), m_flip(flip) {}

    int Convert(const uint8_t* src, int ss, uint8_t* dst, int ds) const {
        const int w = m_src.width;
        // libyuv takes a negative height as a request to turn the picture upside down, so the flip
        // costs no extra pass.
        const int h = m_flip ? -m_src.height : m_src.height;
        // The cast is there only because PlanesOf takes a writable pointer; the source planes are
        // just read.
        auto* s = const_cast<uint8_t*>(src);
        if (IsPlanar(m_src.kind)) {
            const Planes p = PlanesOf(m_src, s, ss);
            // The interleaved chroma plane has the same stride as the luma and begins after the
            // full height, the layout RequiredLength checked.
            uint8_t* uv = dst + static_cast<int64_t>(ds) * m_dst.fullHeight;
            if (m_dst.kind == Kind::NV12)
                return libyuv::I420ToNV12(p.y, p.sy, p.u, p.sc, p.v, p.sc, dst, ds, uv, ds, w, h) == 0;
            return libyuv::I420ToNV21(p.y, p.sy, p.u, p.sc, p.v, p.sc, dst, ds, uv, ds, w, h) == 0;
        }
        const Planes d = PlanesOf(m_dst, dst, ds);
        const uint8_t* uv = src + static_cast<int64_t>(ss) * m_src.fullHeight;
        if (m_src.kind == Kind::NV12)
            return libyuv::NV12ToI420(src, ss, uv, ss, d.y, d.sy, d.u, d.sc, d.v, d.sc, w, h) == 0;
        return libyuv::NV21ToI420(src, ss, uv, ss, d.y, d.sy, d.u, d.sc, d.v, d.sc, w, h) == 0;
    }

private:
    Geometry m_src;
    Geometry m_dst;
    bool m_flip;
};

// The conversion engine for one pair of formats at one size.
struct ConvertEngine {
    Geometry src;
    Geometry dst;
    bool flip = false;
    static constexpr size_t kPadding = 256;
    std::vector<uint8_t> yv12;    // contiguous YV12 at the even size, for xvidcore
    std::vector<uint8_t> packed;  // xvidcore's output rows

    // Planar 4:2:0 planes (chroma rows of half the luma stride) to a packed
    // format, straight from the planes where they lie into the caller's
    // picture, bottom-up through xvidcore's own flip. At widths that are a
    // multiple of 16 xvidcore's vector routine covers every column and stays
    // inside the rows: valgrind-clean on buffers of exactly the picture's
    // length at any source and destination stride, both flips, and byte for
    // byte what it gives on a padded picture. At other widths it either
    // writes whole blocks past the row (wide strides) or leaves the last
    // columns to its plain routine, which rounds differently by up to 2.
    bool DirectFits() const { return src.width >= 16 && src.width % 16 == 0; }

    bool XvidDirect(const Planes& s, uint8_t* d, int ds, bool bottomUp) {
        // Only the luma stride is passed on below, so the chroma stride has to be exactly half of
        // it. A false result, here or from the library, is not final: XvidOut then takes the
        // scratch route.
        if (!DirectFits() || s.sc != s.sy / 2) return false;
        xvid_gbl_convert_t c{};
        c.version = XVID_VERSION;
        c.input.csp = XVID_CSP_INTERNAL;
        c.input.plane[0] = s.y;
        c.input.plane[1] = s.u;
        c.input.plane[2] = s.v;
        c.input.stride[0] = s.sy;
        c.output.csp = XvidCsp(dst.kind) | (bottomUp ? XVID_CSP_VFLIP : 0);
        // Bottom-up, the converted rows end at the buffer's last row (an odd
        // row left over stays at the start).
        c.output.plane[0] = bottomUp ? d + static_cast<int64_t>(ds) * (dst.fullHeight - dst.height) : d;
        c.output.stride[0] = ds;
        c.width = src.width;
        c.height = src.height;
        return xvid_global(nullptr, XVID_GBL_CONVERT, &c, nullptr) == 0;
    }

    // Planar 4:2:0 planes to a packed format. Other widths (and a library
    // without planar input) go through padded scratch pictures: xvidcore
    // converts those at the width rounded up to 16, and the rows are then
    // copied into the caller's picture, bottom-up when asked.
    bool XvidOut(const Planes& s, bool sIsScratch, uint8_t* d, int ds, bool bottomUp) {
        // The direct call is tried first since it needs neither the copy into yv12 nor the copy
        // out of packed.
        if (XvidDirect(s, d, ds, bottomUp)) return true;
        // When s already is the yv12 scratch, copying it would copy the buffer onto itself, so the
        // caller says so through sIsScratch.
        if (!sIsScratch) PlanarToScratch(s, false);
        const int rowBytes = dst.width * BytesPerPixel(dst.kind);
        const int pw = PaddedWidth();
        // Rows of the scratch output are rounded up to 64 bytes. For RGB24 at width 642 the padded
        // width is 656, a row is 1968 bytes and ps becomes 1984, of which 642 * 3 = 1926 are
        // copied out.
        const int ps = (pw * BytesPerPixel(dst.kind) + 63) & ~63;
        packed.resize(static_cast<size_t>(ps) * dst.height + kPadding);
        xvid_gbl_convert_t c{};
        c.version = XVID_VERSION;
        c.input.csp = XVID_CSP_YV12;
        // Only the start, the stride and the height are given, and xvidcore works out V and U from
        // them. That is why Yv12Planes packs the planes without gaps and uses the even height.
        c.input.plane[0] = yv12.data();
        c.input.stride[0] = pw;
        c.output.csp = XvidCsp(dst.kind);
        c.output.plane[0] = packed.data();
        c.output.stride[0] = ps;
        c.width = pw;
        c.height = src.height;
        if (xvid_global(nullptr, XVID_GBL_CONVERT, &c, nullptr) != 0) return false;
        for (int r = 0; r < dst.height; ++r) {
            // Bottom-up, with 481 rows in the buffer and 480 converted, r = 0 goes to row 480 and
            // r = 479 to row 1; row 0 is not written.
            const int64_t row = bottomUp ? dst.fullHeight - 1 - r : r;
            std::memcpy(d + row * ds, packed.data() + static_cast<int64_t>(r) * ps, rowBytes);
        }
        return true;
    }

    // xvidcore converts whole blocks of 16 pixels and reads rows at the
    // converted width: the scratch picture is that much wider.
    int PaddedWidth() const { return (src.width + 15) & ~15; }

    // Lays out yv12 for the current source size with V before U. ySize / 4 is exact, as the padded
    // width is a multiple of 16 and the height is even. The resize may move the buffer, but a
    // second call at the same size leaves earlier planes valid.
    Planes Yv12Planes() {
        const int pw = PaddedWidth();
        const size_t ySize = static_cast<size_t>(pw) * src.height;
        yv12.resize(ySize * 3 / 2 + kPadding);
        uint8_t* v = yv12.data() + ySize;
        uint8_t* u = v + ySize / 4;
        return {yv12.data(), u, v, pw, pw / 2};
    }

    // A planar source copied into the YV12 scratch, flipped when asked.
    void PlanarToScratch(const Planes& s, bool flipRows) {
        // Only src.width bytes of each row are filled. The padding columns keep whatever they
        // held, which does no harm because XvidOut copies out only the picture's own width.
        const Planes d = Yv12Planes();
        const int w = src.width, h = src.height;
        for (int r = 0; r < h; ++r) {
            const int from = flipRows ? h - 1 - r : r;
            std::memcpy(d.y + static_cast<int64_t>(r) * d.sy, s.y + static_cast<int64_t>(from) * s.sy, w);
        }
        for (int r = 0; r < h / 2; ++r) {
            const int from = flipRows ? h / 2 - 1 - r : r;
            std::memcpy(d.u + static_cast<int64_t>(r) * d.sc, s.u + static_cast<int64_t>(from) * s.sc, w / 2);
            std::memcpy(d.v + static_cast<int64_t>(r) * d.sc, s.v + static_cast<int64_t>(from) * s.sc, w / 2);
        }
    }

    // Any non-planar source to planar planes d.
    bool ToPlanar(const uint8_t* s, int ss, const Planes& d) {
        // RGB is taken as stored bottom-up and packed YUV as top-down, and a flip reverses either.
        // Flipped RGB is therefore read from its first row in memory, and flipped YUY2 from its
        // last.
        const bool bottomUp = IsRgb(src.kind) != flip;
        int rowStride = 0;
        const uint8_t* rows = RowsFrom(const_cast<uint8_t*>(s), src, ss, bottomUp, &rowStride);
        if (IsRgb(src.kind)) return RgbToPlanar(src.kind, rows, rowStride, d, src.width, src.height);
        Packed422ToPlanar(src.kind, rows, rowStride, d, src.width, src.height);
        return true;
    }

    // Picks the route by layout: planar to planar copies planes, planar to packed uses libyuv or
    // xvidcore, packed to planar is ToPlanar alone, and packed to packed goes through the scratch
    // planes. Strides and lengths have to be checked beforehand, as Convert does.
    bool Run(const uint8_t* s, int ss, uint8_t* d, int ds) {
        const int w = src.width, h = src.height;
        auto* sp = const_cast<uint8_t*>(s);
        if (IsPlanar(src.kind) && IsPlanar(dst.kind)) {
            const Planes a = PlanesOf(src, sp, ss);
            const Planes b = PlanesOf(dst, d, ds);
            for (int r = 0; r < h; ++r) {
                // Luma and chroma are mirrored separately, each within its own row count: with h =
                // 480, luma row 0 comes from row 479 and chroma row 0 from row 239.
                const int from = flip ? h - 1 - r : r;
                std::memcpy(b.y + static_cast<int64_t>(r) * b.sy, a.y + static_cast<int64_t>(from) * a.sy, w);
            }
            for (int r = 0; r < h / 2; ++r) {
                const int from = flip ? h / 2 - 1 - r : r;
                std::memcpy(b.u + static_cast<int64_t>(r) * b.sc, a.u + static_cast<int64_t>(from) * a.sc, w / 2);
                std::memcpy(b.v + static_cast<int64_t>(r) * b.sc, a.v + static_cast<int64_t>(from) * a.sc, w / 2);
            }
            return true;
        }
        if (IsPlanar(src.kind)) {
            // YVYU and the RGB formats are not handled here and go on to XvidOut.
            if (dst.kind == Kind::YUY2 || dst.kind == Kind::UYVY) {
                // The 4:2:0 to 4:2:2 kernel: libyuv's, straight into the
                // destination (a negative height flips).
                const Planes a = PlanesOf(src, sp, ss);
                const int hh = flip ? -h : h;
                if (dst.kind == Kind::YUY2)
                    return libyuv::I420ToYUY2(a.y, a.sy, a.u, a.sc, a.v, a.sc, d, ds, w, hh) == 0;
                return libyuv::I420ToUYVY(a.y, a.sy, a.u, a.sc, a.v, a.sc, d, ds, w, hh) == 0;
            }
            // A source flip is the same as a destination flip.
            return XvidOut(PlanesOf(src, sp, ss), false, d, ds, IsRgb(dst.kind) != flip);
        }
        if (IsPlanar(dst.kind)) return ToPlanar(s, ss, PlanesOf(dst, d, ds));
        // Two steps through planar 4:2:0.
        const Planes mid = Yv12Planes();
        // Packed to packed passes through 4:2:0 even when both formats are the same and only a
        // flip is asked for, so chroma is reduced to half resolution on the way.
        if (!ToPlanar(s, ss, mid)) return false;
        // ToPlanar has already applied the flip, so only the bottom-up order of RGB is left to
        // add. Passing flip again would cancel it.
        return XvidOut(mid, true, d, ds, IsRgb(dst.kind));
    }
};

// Makes sure xvidcore is initialised before any conversion can call it.
CImgConverter::CImgConverter() { GlobalConfig(); }
CImgConverter::~CImgConverter() = default;

// The order of the tests matters: a failed Setup reports None even for equal formats, and a copy
// is reported although Setup has built a back end as well.
CImgConverter::Path CImgConverter::path() const {
    if (!m_ok) return Path::None;
    if (m_src.biCompression == m_dst.biCompression && m_src.biBitCount == m_dst.biBitCount && !m_flip)
        return Path::Copy;
    return m_yuv ? Path::Libyuv : Path::Engine;
}

// Returns 1 when the pair can be converted and 0 otherwise. A refusal is remembered along with the
// headers, so Convert fails until a different, supported pair is set.
int CImgConverter::Setup(const BITMAPINFOHEADER* src, const BITMAPINFOHEADER* dst, bool flip) {
    if (!src || !dst) return 0;
    // The headers are compared byte for byte, so a change in any field, even one that does not
    // affect the conversion, rebuilds the back end. Calling this before each frame with unchanged
    // headers is cheap and keeps the scratch buffers.
    if (m_setupDone && std::memcmp(&m_src, src, sizeof(m_src)) == 0 && std::memcmp(&m_dst, dst, sizeof(m_dst)) == 0 &&
        m_flip == flip)
        return m_ok ? 1 : 0;
    m_src = *src;
    m_dst = *dst;
    m_flip = flip;
    m_setupDone = true;
    // The old back end is dropped before the checks, so an early return cannot leave one behind
    // that belongs to the previous formats.
    m_ok = false;
    m_engine.reset();
    m_yuv.reset();

    const Kind ks = KindOf(*src), kd = KindOf(*dst);
    if (ks == Kind::Unknown || kd == Kind::Unknown) return 0;
    // The converter does not scale: both sides describe the same picture.
    if (src->biWidth != dst->biWidth || src->biHeight != dst->biHeight) return 0;
    // The lower bound also refuses negative heights, which bitmap headers use for top-down rows.
    if (src->biWidth < 2 || src->biHeight < 2 || src->biWidth > kMaxSide || src->biHeight > kMaxSide) return 0;
    // Clearing the lowest bit rounds down to even, since 4:2:0 chroma covers 2 x 2 pixels: 641 x
    // 481 converts as 640 x 480, with 481 kept as the full height.
    Geometry gs{ks, src->biHeight, src->biWidth & ~1, src->biHeight & ~1};
    Geometry gd{kd, dst->biHeight, dst->biWidth & ~1, dst->biHeight & ~1};

    if (!IsSemiPlanar(ks) && !IsSemiPlanar(kd)) {
        if (!EngineColorspace(*src, &m_srcCode) || !EngineColorspace(*dst, &m_dstCode)) return 0;
        // Toggles the flip bit in the stored source code; the engine itself takes its flip from
        // the field set below.
        if (flip) m_srcCode ^= kCspFlip;
        m_engine = std::make_unique<ConvertEngine>();
        m_engine->src = gs;
        m_engine->dst = gd;
        m_engine->flip = flip;
        m_ok = true;
        return 1;
    }
    // NV12 and NV21 convert only to or from I420 and YV12. A pair such as NV12 to RGB is refused.
    const bool pair = (IsPlanar(ks) && IsSemiPlanar(kd)) || (IsSemiPlanar(ks) && IsPlanar(kd));
    if (!pair) return 0;
    m_yuv = std::make_unique<TlibyuvConverter>(gs, gd, flip);
    m_ok = true;
    return 1;
}

// Returns 1 on success and 0 on failure. Source and destination must not overlap, because rows are
// written while others are still to be read; ConvertInPlace serves the case of a single buffer.
int CImgConverter::Convert(const uint8_t* src, uint32_t srcLength, int srcStride, uint8_t* dst, uint32_t dstLength,
                           int dstStride) {
    if (!m_ok || !src || !dst) return 0;
    Geometry gs{KindOf(m_src), m_src.biHeight, m_src.biWidth & ~1, m_src.biHeight & ~1};
    Geometry gd{KindOf(m_dst), m_dst.biHeight, m_dst.biWidth & ~1, m_dst.biHeight & ~1};
    if (!StrideFits(gs, srcStride, srcLength) || !StrideFits(gd, dstStride, dstLength)) return 0;

    if (path() == Path::Copy) {
        if (srcStride == dstStride) {
            // With equal strides the layouts are identical, so one block copy also carries row
            // padding and an odd last column or row. The shorter length bounds it, and both
            // lengths have already passed StrideFits.
            std::memcpy(dst, src, std::min(srcLength, dstLength));
            return 1;
        }
        // With different strides each row is copied for the even width only, but all rows of the
        // full height are taken, so an odd last row is kept.
        const int rowBytes = gs.width * BytesPerPixel(gs.kind);
        if (IsPlanar(gs.kind)) {
            const Planes a = PlanesOf(gs, const_cast<uint8_t*>(src), srcStride);
            const Planes b = PlanesOf(gd, dst, dstStride);
            CopyPlane(a.y, a.sy, b.y, b.sy, gs.width, gs.fullHeight);
            CopyPlane(a.u, a.sc, b.u, b.sc, gs.width / 2, gs.fullHeight / 2);
            CopyPlane(a.v, a.sc, b.v, b.sc, gs.width / 2, gs.fullHeight / 2);
        } else if (IsSemiPlanar(gs.kind)) {
            CopyPlane(src, srcStride, dst, dstStride, gs.width, gs.fullHeight + gs.fullHeight / 2);
        } else {
            CopyPlane(src, srcStride, dst, dstStride, rowBytes, gs.fullHeight);
        }
        return 1;
    }
    if (m_yuv) return m_yuv->Convert(src, srcStride, dst, dstStride);
    return m_engine->Run(src, srcStride, dst, dstStride) ? 1 : 0;
}

// The object comes from new and passes to the caller, who has to delete it.
CImgConverterBase* CreateImgConverter() { return new CImgConverter(); }

const TGlobalConfig& GlobalConfig() {
    // A function-local static is built on the first call, exactly once even if several threads
    // arrive together, so xvidcore is initialised a single time per process.
    static const TGlobalConfig config;
    return config;
}

// xvidcore checks the version field of each structure it is given, so it is set before both calls.
// The CPU flags are stored only if the query succeeds.
TGlobalConfig::TGlobalConfig() {
    xvid_gbl_init_t init{};
    init.version = XVID_VERSION;
    xvid_global(nullptr, XVID_GBL_INIT, &init, nullptr);
    xvid_gbl_info_t info{};
    info.version = XVID_VERSION;
    if (xvid_global(nullptr, XVID_GBL_INFO, &info, nullptr) >= 0) cpuFlags = info.cpu_flags;
}

}  // namespace GRAINImageFilter

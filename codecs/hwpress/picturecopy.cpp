/*
 * Copies a tightly packed 4:2:0 picture into an SDK surface, row by row to honour the surface's
 * pitch and crop offset. NV12 input goes to NV12 surfaces only, while planar input is either
 * interleaved into NV12 or copied plane by plane. The surface's crop size, not the caller, decides
 * how many bytes are read.
 */
#include "picturecopy.h"

#include <libyuv.h>

namespace hwcodec {

namespace {

// Bounds the interleaving path only: a half width of 2048 allows pictures up to 4097 wide.
constexpr mfxU32 kMaxHalfWidth = 2048;

// A crop side of 0 means unset and falls back to the full surface side.
void CropSize(const mfxFrameSurface1& s, mfxU32* w, mfxU32* h) {
    *w = s.Info.CropW ? s.Info.CropW : s.Info.Width;
    *h = s.Info.CropH ? s.Info.CropH : s.Info.Height;
}

}  // namespace

size_t PictureBytes(const mfxFrameSurface1& surface) {
    mfxU32 w = 0, h = 0;
    CropSize(surface, &w, &h);
    // For 1920x1080 this is 2073600 + 2 * (960 * 540) = 3110400. Odd sides are halved downwards.
    return static_cast<size_t>(w) * h + 2 * (static_cast<size_t>(w / 2) * (h / 2));
}

mfxStatus CopyPictureToSurface(const uint8_t* picture, mfxU32 inputFormat, bool vFirst, mfxFrameSurface1* surface) {
    if (!picture || !surface) return MFX_ERR_NULL_PTR;
    mfxFrameSurface1& s = *surface;
    const mfxU32 fourcc = s.Info.FourCC;
    if (fourcc != MFX_FOURCC_NV12 && fourcc != MFX_FOURCC_YV12) return MFX_ERR_UNSUPPORTED;
    if (!s.Data.Y) return MFX_ERR_NULL_PTR;
    mfxU32 w = 0, h = 0;
    CropSize(s, &w, &h);
    // The SDK splits the pitch into two 16-bit halves; the low one alone would be wrong from 65536
    // bytes up.
    const size_t pitch = (static_cast<size_t>(s.Data.PitchHigh) << 16) | s.Data.PitchLow;
    const size_t cx = s.Info.CropX, cy = s.Info.CropY;
    const int iw = static_cast<int>(w), ih = static_cast<int>(h), ipitch = static_cast<int>(pitch);

    const uint8_t* y = picture;
    const uint8_t* chroma = picture + static_cast<size_t>(w) * h;
    libyuv::CopyPlane(y, iw, s.Data.Y + cy * pitch + cx, ipitch, iw, ih);

    if (inputFormat == MFX_FOURCC_NV12) {
        if (fourcc != MFX_FOURCC_NV12 || !s.Data.UV) return MFX_ERR_UNSUPPORTED;
        // Chroma has half the rows, but cx is not halved: each U and V pair takes two bytes and
        // covers two pixels.
        libyuv::CopyPlane(chroma, iw, s.Data.UV + (cy / 2) * pitch + cx, ipitch, iw, ih / 2);
        return MFX_ERR_NONE;
    }
    if (inputFormat != MFX_FOURCC_YV12) return MFX_ERR_UNSUPPORTED;
    const int hw = iw / 2, hh = ih / 2;
    const uint8_t* first = chroma;
    const uint8_t* second = chroma + static_cast<size_t>(hw) * hh;
    const uint8_t* u = vFirst ? second : first;
    const uint8_t* v = vFirst ? first : second;
    if (fourcc == MFX_FOURCC_NV12) {
        if (static_cast<mfxU32>(hw) > kMaxHalfWidth || !s.Data.UV) return MFX_ERR_UNSUPPORTED;
        // U at the even bytes (Cb), V at the odd ones (Cr).
        libyuv::MergeUVPlane(u, hw, v, hw, s.Data.UV + (cy / 2) * pitch + cx, ipitch, hw, hh);
        return MFX_ERR_NONE;
    }
    if (!s.Data.U || !s.Data.V) return MFX_ERR_NULL_PTR;
    // Separate chroma planes have half the luma pitch, and here the horizontal offset is halved as
    // well.
    const size_t half = pitch / 2;
    libyuv::CopyPlane(u, hw, s.Data.U + (cy / 2) * half + cx / 2, static_cast<int>(half), hw, hh);
    libyuv::CopyPlane(v, hw, s.Data.V + (cy / 2) * half + cx / 2, static_cast<int>(half), hw, hh);
    return MFX_ERR_NONE;
}

}  // namespace hwcodec

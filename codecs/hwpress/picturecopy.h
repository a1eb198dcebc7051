// The copy of the host's raw picture into an encoder surface in system
// memory. The picture is tightly packed: luma rows of the crop width, then
// the chroma planes; rows and widths come from the surface's crop size
// (its Width and Height where a crop value is 0), pitch from the surface.
#pragma once

#include <mfx/mfxstructures.h>

#include <cstddef>
#include <cstdint>

namespace hwcodec {

// The bytes a picture needs for surface's crop size.
size_t PictureBytes(const mfxFrameSurface1& surface);

// inputFormat: MFX_FOURCC_NV12 (interleaved chroma) or MFX_FOURCC_YV12
// (planar chroma: U then V, or V then U when vFirst). Surfaces: NV12, or
// YV12 for planar input. -3 for another combination or, into NV12, a half
// width above 2048.
mfxStatus CopyPictureToSurface(const uint8_t* picture, mfxU32 inputFormat, bool vFirst, mfxFrameSurface1* surface);

}  // namespace hwcodec

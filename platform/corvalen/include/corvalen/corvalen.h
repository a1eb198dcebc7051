// Corvalen: the outside MPEG-4 Visual (ISO/IEC 14496-2) codec library, here a
// stand-in over xvidcore (Simple Profile: no B-frames, no quarter-pel, no GMC). It exports
// one function, KvVCodec, that fills a table of eight entries in the slot
// order of VCodecTable slots 0 to 7, with the decoder open taking only the
// format and the decode only the handle and the frame.
//
// Native layout: 64 bytes (32-bit Windows: 32 bytes, entries at 4-byte
// steps). Threads: no locks; one handle is driven from one thread at a time.
#pragma once

#include "codecs/vcodec.h"

using PFN_CorvalenDecOpen = VCodecHandle(WINAPI*)(BITMAPINFOHEADER* format);
using PFN_CorvalenDecode = int32_t(WINAPI*)(VCodecHandle handle, VCodecFrame* frame);

struct CorvalenTable {
    PFN_DllGetInfo getInfo;
    PFN_DllEncOpen encOpen;  // params (VEncParams), format (the raw pictures, I420)
    PFN_DllEncode encode;    // handle, frame: nonzero when a frame was written
    PFN_DllEncReset encReset;
    PFN_DllEncClose encClose;
    PFN_CorvalenDecOpen decOpen;  // format (I420 pictures to deliver)
    PFN_CorvalenDecode decode;    // handle, frame: nonzero on success, sets outputLength
    PFN_DllDecClose decClose;
};
static_assert(sizeof(CorvalenTable) == 8 * sizeof(void*), "CorvalenTable is eight pointers");

using PFN_KvVCodec = int32_t(WINAPI*)(CorvalenTable* table);
constexpr const char* kCorvalenExport = "KvVCodec";

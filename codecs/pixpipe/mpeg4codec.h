// The MPEG-4 codec of Kvpixpipe (index 1): the outside MPEG-4 library
// Corvalen, bound once per process from the plug-in's own folder, wrapped
// with the quality controller for rateControl 2 and the picture converter
// for output formats other than I420.
//
// Threads: the binding is made and dropped by the library's load and unload;
// a handle is driven from one thread at a time.
#pragma once

#include "codecs/vcodec.h"
#include "corvalen/corvalen.h"

namespace pixpipe {

// The process-wide Corvalen table (zero while the library is not bound).
CorvalenTable& Mpeg4LibraryTable();
// Binds Corvalen.so from folder (ending in '/'); false when it cannot.
bool BindMpeg4Library(const char* folder);
void UnbindMpeg4Library();

// The codec table of index 1 (slot 3 is shared with the WMV9 table).
const VCodecTable& Mpeg4CodecTable();

int32_t WINAPI SoftEncReset(VCodecHandle handle, int32_t unused, VEncParams* params);

}  // namespace pixpipe

// Kvpixpipe's exports and its load and unload work: binding the MPEG-4
// library Corvalen.so from the plug-in's own folder.
#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "codecs/vcodec.h"
#include "codectrace.h"
#include "imgconverter.h"
#include "mpeg4codec.h"
#include "wmv9codec.h"

#define PIXPIPE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr int kCodecCount = 2;

// The folder of this plug-in's file, ending in '/'.
std::string OwnFolder() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&OwnFolder), &info) || !info.dli_fname) return std::string();
    std::string path = info.dli_fname;
    const size_t slash = path.rfind('/');
    // Keeps the slash so that the caller can append a name directly: /a/b/x.so gives /a/b/, and a
    // bare file name gives ./ instead.
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

// Runs when the plug-in is loaded, before its exports can be looked up. The result of the binding
// is ignored: without Corvalen the WMV9 codec stays available and MPEG-4 opens return null.
__attribute__((constructor)) void PixpipeAttach() {
    CodecTrace("Kvpixpipe cpu flags = 0x%x.\n", GRAINImageFilter::GlobalConfig().cpuFlags);
    pixpipe::BindMpeg4Library(OwnFolder().c_str());
    CodecTrace("Kvpixpipe loaded.\n");
}

__attribute__((destructor)) void PixpipeDetach() {
    pixpipe::UnbindMpeg4Library();
    CodecTrace("Kvpixpipe unloaded.\n");
}

}  // namespace

PIXPIPE_EXPORT int32_t KvVCodecGetCountEx(int32_t* count) {
    if (count) *count = kCodecCount;
    return 0;
}

// Index 0 is WMV9 and 1 is MPEG-4. The caller receives a copy of the table; a refused index leaves
// its structure untouched.
PIXPIPE_EXPORT int32_t KvVCodecGetInfoEx(uint32_t index, VCodecTable* table) {
    if (index > 1 || !table) return E_INVALIDARG;
    *table = index == 0 ? WMV9Codec::Wmv9CodecTable() : pixpipe::Mpeg4CodecTable();
    return 0;
}

// Kvhwunpack's exports: the count after the hardware probe, and the tables.
#include "codecs/vcodec.h"
#include "hwprobe.h"
#include "inteldecoder.h"

#define HWUNPACK_EXPORT extern "C" __attribute__((visibility("default")))

HWUNPACK_EXPORT int32_t KvVCodecGetCountEx(int32_t* count) {
    if (count) *count = hwcodec::ProbeHardware();
    return 0;
}

HWUNPACK_EXPORT int32_t KvVCodecGetInfoEx(uint32_t index, VCodecTable* table) {
    if (index > 1 || !table) return E_INVALIDARG;
    *table = index == 0 ? hwcodec::H264DecoderTable() : hwcodec::HevcDecoderTable();
    return 0;
}

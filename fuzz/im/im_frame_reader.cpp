// IM package reassembly and dispatch: the first byte picks the piece size
// (0: one byte), the rest is the received stream, fed through the protocol
// engine in those pieces. At most the length cap + 38 bytes may be buffered.
#include <QCoreApplication>
#include <cstdint>
#include <cstdlib>

#include "../support/quietcoreapp.h"
#include "im/immicroservice.h"

namespace {
constexpr quint32 kCap = 64 * 1024;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    QuietCoreApp("fuzz_im_frame_reader");
    ImMicroservice service(ImServiceContext{});
    service.setMaxBodyLength(kCap);
    const size_t piece = data[0] == 0 ? 1 : data[0];
    const char* stream = reinterpret_cast<const char*>(data + 1);
    const size_t length = size - 1;
    for (size_t at = 0; at < length; at += piece) {
        const size_t n = piece < length - at ? piece : length - at;
        service.receiveBytes(stream + at, static_cast<qint64>(n));
        if (service.bufferedBytes() > qint64(kCap) + 38) std::abort();
    }
    return 0;
}

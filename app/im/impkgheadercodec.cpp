/*
 * Fills a request header record and turns it into wire bytes, field by field; readHeader does the
 * reverse.
 */
#include "im/impkgheadercodec.h"

#include <type_traits>

namespace {

// Shifting sends the low byte first whatever the host's byte order, so 0x0402 becomes 02 04, and
// leaves p after the value.
template <typename T>
void putLe(char*& p, T value) {
    using U = std::make_unsigned_t<T>;
    U v = static_cast<U>(value);
    for (size_t i = 0; i < sizeof(T); ++i) {
        *p++ = static_cast<char>(v & 0xFF);
        v = static_cast<U>(v >> 8);
    }
}

}  // namespace

Im::ImPkgHeader ImPkgHeaderCodec::makeHeader(quint32 packageId, quint16 commandId, quint32 bodyLength, quint64 userId,
                                             quint64 destUserId) {
    Im::ImPkgHeader h;
    h.version = kVersion;
    h.commandId = commandId;
    h.packageId = packageId;
    h.length = bodyLength;
    h.userId = userId;
    h.destUserId = destUserId;
    return h;
}

void ImPkgHeaderCodec::writeHeader(const Im::ImPkgHeader& header, QByteArray* out) {
    char bytes[kHeaderSize];
    char* p = bytes;
    // Call order and field widths form the layout: 2+2+4+4+8+8+4+4+2 fills the 38 bytes exactly,
    // at the offsets readHeader uses.
    putLe(p, header.version);
    putLe(p, header.commandId);
    putLe(p, header.packageId);
    putLe(p, header.length);
    putLe(p, header.userId);
    putLe(p, header.destUserId);
    putLe(p, header.reserved1);
    putLe(p, header.reserved2);
    putLe(p, header.status);
    out->append(bytes, kHeaderSize);
}

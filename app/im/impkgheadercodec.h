// Encoding of the IM package header. Stateless; any thread.
#pragma once

#include <QByteArray>

#include "im/impkgheader.h"

class ImPkgHeaderCodec {
public:
    static constexpr int kHeaderSize = 38;
    static constexpr qint16 kVersion = 1;

    // A request header: version 1, both reserved words and the status 0.
    static Im::ImPkgHeader makeHeader(quint32 packageId, quint16 commandId, quint32 bodyLength, quint64 userId,
                                      quint64 destUserId);
    // Appends the 38 header bytes to `out`.
    static void writeHeader(const Im::ImPkgHeader& header, QByteArray* out);
    // Reads a header from at least kHeaderSize bytes; false when fewer are given.
    static bool readHeader(const char* data, qint64 size, Im::ImPkgHeader* header);
};

// Encoding of the IM package header. Stateless; any thread.
#pragma once

#include <QByteArray>
#include <QtEndian>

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
    // Inline: it runs for every received package.
    static bool readHeader(const char* data, qint64 size, Im::ImPkgHeader* header) {
        if (!data || size < kHeaderSize) return false;
        const auto* p = reinterpret_cast<const unsigned char*>(data);
        header->version = qFromLittleEndian<qint16>(p);
        header->commandId = qFromLittleEndian<quint16>(p + 2);
        header->packageId = qFromLittleEndian<quint32>(p + 4);
        header->length = qFromLittleEndian<quint32>(p + 8);
        header->userId = qFromLittleEndian<quint64>(p + 12);
        header->destUserId = qFromLittleEndian<quint64>(p + 20);
        header->reserved1 = qFromLittleEndian<quint32>(p + 28);
        header->reserved2 = qFromLittleEndian<quint32>(p + 32);
        header->status = qFromLittleEndian<qint16>(p + 36);
        return true;
    }
};

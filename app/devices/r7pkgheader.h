// The 30-byte packet header of the Bramble device service, its encoding, the
// reply status and the frame-reader traits. Header-only so that the local
// device server speaks the same wire. Plain records; any thread.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtEndian>
#include <QtGlobal>

#include "im/framereader.h"

namespace R7 {

// Bytes on the wire: every field little-endian, back to back, no padding.
struct R7PkgHeader {
    qint16 version = 1;
    quint16 command = 0xFFFF;
    quint32 packetid = 0;
    quint32 length = 0;  // body bytes; the header is not counted
    quint64 r7id = 0;
    quint32 sessionid = 0;
    quint32 serverid = 0;
    qint16 status = 0;
};

// Status of every reply callback: received statuses below 3 pass unchanged
// (negative ones included), 3 and more become 1; a time-out is 1.
enum R7ResponeStatus : int {
    R7_RESPONSE_SUCCESS = 0,
    R7_RESPONSE_FAILED = 1,
    R7_RESPONSE_KICKED = 2,
};

// The kind of device an audio test exercises.
enum R7MediaType : int {
    R7_MEDIA_SPEAKER = 0,
    R7_MEDIA_MICROPHONE = 2,
};

class R7PkgHeaderCodec {
public:
    static constexpr int kHeaderSize = 30;
    // The longest body the client takes: a longer announced length is a
    // broken or hostile stream.
    static constexpr quint32 kMaxBodyLength = 1024u * 1024u;

    // Appends the 30 header bytes to `out`.
    static void writeHeader(const R7PkgHeader& h, QByteArray* out) {
        uchar b[kHeaderSize];
        qToLittleEndian<qint16>(h.version, b);
        qToLittleEndian<quint16>(h.command, b + 2);
        qToLittleEndian<quint32>(h.packetid, b + 4);
        qToLittleEndian<quint32>(h.length, b + 8);
        qToLittleEndian<quint64>(h.r7id, b + 12);
        qToLittleEndian<quint32>(h.sessionid, b + 20);
        qToLittleEndian<quint32>(h.serverid, b + 24);
        qToLittleEndian<qint16>(h.status, b + 28);
        out->append(reinterpret_cast<const char*>(b), kHeaderSize);
    }
    // Header and body as one packet; the header's length is set from the body.
    static QByteArray packet(R7PkgHeader h, const QByteArray& body) {
        h.length = static_cast<quint32>(body.size());
        QByteArray out;
        out.reserve(kHeaderSize + body.size());
        writeHeader(h, &out);
        out += body;
        return out;
    }
    // Reads a header from kHeaderSize bytes.
    static void readHeader(const char* data, R7PkgHeader* h) {
        const auto* p = reinterpret_cast<const uchar*>(data);
        h->version = qFromLittleEndian<qint16>(p);
        h->command = qFromLittleEndian<quint16>(p + 2);
        h->packetid = qFromLittleEndian<quint32>(p + 4);
        h->length = qFromLittleEndian<quint32>(p + 8);
        h->r7id = qFromLittleEndian<quint64>(p + 12);
        h->sessionid = qFromLittleEndian<quint32>(p + 20);
        h->serverid = qFromLittleEndian<quint32>(p + 24);
        h->status = qFromLittleEndian<qint16>(p + 28);
    }
    // The debug dump of a header, written when a packet is dropped.
    static QString dump(const R7PkgHeader& h) {
        return QStringLiteral(
                   "--------------\npkg header:\nversion:%1,\ncommand:%2,\npacketid:%3,\nlength:%4,\nr7id:%5,"
                   "\nsessionid:%6,\nserverid:%7,\nstatus:%8--------------")
            .arg(h.version)
            .arg(h.command)
            .arg(h.packetid)
            .arg(h.length)
            .arg(h.r7id)
            .arg(h.sessionid)
            .arg(h.serverid)
            .arg(h.status);
    }
};

struct R7FrameTraits {
    using Header = R7PkgHeader;
    static constexpr int kHeaderSize = R7PkgHeaderCodec::kHeaderSize;
    static void read(const char* data, Header* header) { R7PkgHeaderCodec::readHeader(data, header); }
    static quint32 length(const Header& header) { return header.length; }
};

using R7FrameReader = FrameReader<R7FrameTraits>;

}  // namespace R7

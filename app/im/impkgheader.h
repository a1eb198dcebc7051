// The 38-byte package header of the IM service and the reply view that reply
// callbacks receive. Plain records, usable from any thread.
#pragma once

#include <QMetaType>
#include <QtGlobal>

namespace Im {

// Bytes on the wire: every field little-endian, no padding.
struct ImPkgHeader {
    qint16 version = 0;
    quint16 commandId = 0;
    quint32 packageId = 0;
    quint32 length = 0;  // body bytes; the header is not counted
    quint64 userId = 0;
    quint64 destUserId = 0;
    quint32 reserved1 = 0;
    quint32 reserved2 = 0;
    qint16 status = 0;
};

// What a status callback sees of a reply header; zero for a time-out.
struct ImResponsePkgHeader {
    quint64 userId = 0;
    quint64 destUserId = 0;
    qint16 status = 0;  // the header's status word as received
};

// Status of every reply callback. Statuses below 4 that the server sends are
// passed on as they are (negative ones included); only 0 counts as success.
enum ImResponseStatus : int {
    ImResponseSuccess = 0,
    ImResponseFailed = 1,
    ImResponseOther = 2,
    ImResponseTimeout = 3,
};

}  // namespace Im

Q_DECLARE_METATYPE(Im::ImResponsePkgHeader)

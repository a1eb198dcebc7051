// The rules the installer download applies to what the update server and
// the version record hand it: the address, the file name, and each answer's
// status and Content-Range. Pure functions, any thread.
#pragma once

#include <QByteArray>
#include <QString>

namespace downloadrules {

// The host of an address: the text after "://" up to the next "/", cut at
// its first ":"; without "://" the whole address.
QString hostFromUrl(const QString& address);

// An address whose scheme is "http" in any case gets "https" in its place;
// nothing else of it changes. Other addresses are returned as they are.
QString secureAddress(const QString& address);

// Whether the download may fetch from the address: https, with a host.
bool isDownloadable(const QString& address);

// Whether the address as published named plain http (any case).
bool isPlainHttp(const QString& address);

// A version that may name the installer file: digits in dot-separated
// groups, at most 32 characters.
bool isValidVersionNum(const QString& versionNum);

// "Velmora_<versionNum>.run"; empty for a version that may not name a file.
QString installerFileName(const QString& versionNum);

struct ContentRange {
    qint64 first = -1;
    qint64 last = -1;
    qint64 total = -1;
};

// "bytes first-last/total" with decimal numbers, first <= last < total;
// false for anything else (also an unknown "*" total).
bool parseContentRange(const QByteArray& value, ContentRange* out);

enum class BodyAction {
    Append,   // the body continues the file at its present length
    Restart,  // the body is the whole file: the file is emptied first
    Reject,   // nothing of the body is written
};

// What to do with an answer to a request for the bytes from `offset` on.
// `contentLength` is -1 when the answer gave none. On Append and Restart
// `total` receives the file's announced full size.
BodyAction decideBody(int status, qint64 offset, const QByteArray& contentRange, qint64 contentLength, qint64* total);

}  // namespace downloadrules

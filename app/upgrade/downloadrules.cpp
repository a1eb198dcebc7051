/*
 * Decides which addresses, version numbers and server answers the installer download accepts. The
 * address functions turn http into https and then check the result, and the version check guards
 * the file name built from it. decideBody weighs an answer's status, length and Content-Range
 * against the bytes already on disk, using parseContentRange for partial answers. Nothing here
 * keeps state, and input that does not fit yields false, an empty string or Reject.
 */
#include "upgrade/downloadrules.h"

#include <QRegularExpression>
#include <QUrl>

namespace downloadrules {

namespace {

// With the fixed parts of the name this bounds an installer file name at 8 + 32 + 4 = 44
// characters.
constexpr int kMaxVersionChars = 32;

// A decimal number of at most 18 digits (no overflow of qint64).
bool parseCount(const QByteArray& text, qint64* out) {
    // Eighteen nines still fit a qint64, so the loop below needs no overflow check. Signs and
    // spaces fail its digit test, and out is written only on success.
    if (text.isEmpty() || text.size() > 18) return false;
    qint64 value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    *out = value;
    return true;
}

}  // namespace

QString hostFromUrl(const QString& address) {
    const int scheme = address.indexOf(QStringLiteral("://"));
    if (scheme < 0) return address;
    QString host = address.mid(scheme + 3);
    const int slash = host.indexOf(QLatin1Char('/'));
    if (slash >= 0) host.truncate(slash);
    const int colon = host.indexOf(QLatin1Char(':'));
    if (colon >= 0) host.truncate(colon);
    return host;
}

bool isPlainHttp(const QString& address) { return address.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive); }

QString secureAddress(const QString& address) {
    if (!isPlainHttp(address)) return address;
    return QStringLiteral("https://") + address.mid(7);
}

bool isDownloadable(const QString& address) {
    // Strict mode makes a malformed address invalid instead of repairing it.
    const QUrl url(address, QUrl::StrictMode);
    return url.isValid() && url.scheme().compare(QStringLiteral("https"), Qt::CaseInsensitive) == 0 &&
           !url.host().isEmpty();
}

bool isValidVersionNum(const QString& versionNum) {
    // The anchors bind the whole text, a trailing newline included. "1.2.3" passes while "",
    // "1..2" and ".1" fail, and as no slash can pass, the version cannot lead the file into
    // another folder.
    static const QRegularExpression pattern(QStringLiteral("\\A[0-9]+(\\.[0-9]+)*\\z"));
    return versionNum.size() <= kMaxVersionChars && pattern.match(versionNum).hasMatch();
}

QString installerFileName(const QString& versionNum) {
    if (!isValidVersionNum(versionNum)) return QString();
    return QStringLiteral("Velmora_%1.run").arg(versionNum);
}

bool parseContentRange(const QByteArray& value, ContentRange* out) {
    const QByteArray text = value.trimmed();
    if (!text.startsWith("bytes ")) return false;
    const QByteArray spec = text.mid(6).trimmed();
    const int dash = spec.indexOf('-');
    const int slash = spec.indexOf('/');
    // Refuses a missing first number, last number or slash. In "500-999/1000" the dash is at 3 and
    // the slash at 7, giving 500, 999 and 1000.
    if (dash <= 0 || slash <= dash + 1) return false;
    ContentRange range;
    if (!parseCount(spec.left(dash), &range.first) || !parseCount(spec.mid(dash + 1, slash - dash - 1), &range.last) ||
        !parseCount(spec.mid(slash + 1), &range.total)) {
        return false;
    }
    // The last position is inclusive, so a range reaching the end of 1000 bytes has last = 999.
    if (range.first > range.last || range.last >= range.total) return false;
    *out = range;
    return true;
}

BodyAction decideBody(int status, qint64 offset, const QByteArray& contentRange, qint64 contentLength, qint64* total) {
    if (offset < 0) return BodyAction::Reject;
    if (status == 200) {
        // The whole file: without a length its end cannot be known.
        if (contentLength <= 0) return BodyAction::Reject;
        *total = contentLength;
        // A 200 carries the file from its first byte; appended to a partial file it would repeat
        // the beginning.
        return offset == 0 ? BodyAction::Append : BodyAction::Restart;
    }
    if (status == 206) {
        ContentRange range;
        if (!parseContentRange(contentRange, &range) || range.first != offset) return BodyAction::Reject;
        // Both ends count: 500-999 is 999 - 500 + 1 = 500 bytes. An answer without a length skips
        // this check.
        if (contentLength >= 0 && contentLength != range.last - range.first + 1) return BodyAction::Reject;
        *total = range.total;
        return BodyAction::Append;
    }
    // Redirects and errors end here, as does the 416 a server may send when the file already has
    // all its bytes.
    return BodyAction::Reject;
}

}  // namespace downloadrules

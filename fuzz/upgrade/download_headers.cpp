// The download's reading of an answer and an offered address on arbitrary
// input: first line a status and an offset, second a Content-Range value,
// third a Content-Length (or "-"), fourth an address, fifth a version.
// Whatever is accepted stays within the file it continues, an address is
// only fetched over https, and a version names a plain file or nothing.
#include <QByteArray>
#include <QList>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "upgrade/downloadrules.h"

using namespace downloadrules;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
    QList<QByteArray> lines = bytes.split('\n');
    while (lines.size() < 5) lines.append(QByteArray());
    const QList<QByteArray> first = lines[0].split(' ');
    const int status = first.value(0).toInt();
    const qint64 offset = first.value(1).toLongLong();
    const QByteArray contentRange = lines[1];
    bool lengthOk = false;
    const qint64 length = lines[2].toLongLong(&lengthOk);

    ContentRange range;
    if (parseContentRange(contentRange, &range)) {
        if (range.first < 0 || range.first > range.last || range.last >= range.total) std::abort();
    }
    qint64 total = -1;
    const BodyAction action = decideBody(status, offset, contentRange, lengthOk ? length : -1, &total);
    switch (action) {
        case BodyAction::Append:
            if (total <= 0 || (status != 200 && status != 206)) std::abort();
            if (status == 206 && (!parseContentRange(contentRange, &range) || range.first != offset)) std::abort();
            if (status == 200 && offset != 0) std::abort();
            break;
        case BodyAction::Restart:
            if (status != 200 || offset <= 0 || total <= 0) std::abort();
            break;
        case BodyAction::Reject:
            if (total != -1) std::abort();
            break;
    }

    const QString address = QString::fromUtf8(lines[3]);
    const QString secure = secureAddress(address);
    // Only the scheme of a plain-http address changes.
    if (isPlainHttp(address) && (!secure.startsWith(QStringLiteral("https://")) || secure.mid(8) != address.mid(7)))
        std::abort();
    if (!isPlainHttp(address) && secure != address) std::abort();
    if (isDownloadable(secure) && !secure.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive)) std::abort();
    const QString host = hostFromUrl(secure);
    if (secure.contains(QStringLiteral("://")) && (host.contains(QLatin1Char('/')) || host.contains(QLatin1Char(':'))))
        std::abort();

    const QString name = installerFileName(QString::fromUtf8(lines[4]));
    if (!name.isEmpty()) {
        if (name.contains(QLatin1Char('/')) || name.contains(QStringLiteral("..")) || name.size() > 8 + 32 + 4)
            std::abort();
    }
    return 0;
}

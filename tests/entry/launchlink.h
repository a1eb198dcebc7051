// Launch links as the web page writes them.
#pragma once

#include <QString>
#include <QUrl>

// A link carrying `decoded` as its payload, percent-encoded and in Base64.
inline QString linkOf(const QString& decoded) {
    return QStringLiteral("velmora://") + QString::fromLatin1(QUrl::toPercentEncoding(decoded, "=;,\"@").toBase64());
}

// A file's bytes, or none when it cannot be opened.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

inline QByteArray Read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

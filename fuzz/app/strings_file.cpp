// The translation-file parser on arbitrary bytes: whole files and single
// lines. A parsed key is never empty and never holds "=".
#include <QByteArray>
#include <QHash>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "shell/cvllanguage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
    QHash<QString, QString> table;
    CVLLanguage::parse(bytes, &table);
    for (auto it = table.constBegin(); it != table.constEnd(); ++it) {
        if (it.key().isEmpty() || it.key().contains(QLatin1Char('='))) std::abort();
    }
    QString key;
    QString text;
    if (CVLLanguage::parseLine(bytes, &key, &text) && key.isEmpty()) std::abort();
    return 0;
}

#include "shell/cvllanguage.h"

#include <QDebug>
#include <QFile>

#include "shell/logcategories.h"

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Blanks, tabs and carriage returns only, as the file format has it.
QByteArray trimmed(const QByteArray& bytes) {
    int begin = 0;
    int end = bytes.size();
    while (begin < end && isBlank(bytes[begin])) ++begin;
    while (end > begin && isBlank(bytes[end - 1])) --end;
    return bytes.mid(begin, end - begin);
}

}  // namespace

CVLLanguage::CVLLanguage(const QByteArray& filePath) : m_filePath(filePath) {
    qCDebug(lcShell).noquote() << "language file" << QString::fromUtf8(filePath);
}

bool CVLLanguage::parseLine(const QByteArray& rawLine, QString* key, QString* text) {
    const QByteArray line = trimmed(rawLine);
    if (line.isEmpty() || line[0] == '/' || line[0] == '#') return false;
    const int eq = line.indexOf('=');
    if (eq < 0) return false;
    const QByteArray keyPart = trimmed(line.left(eq));
    const QByteArray textPart = trimmed(line.mid(eq + 1));
    // The key needs its two quotes and at least one character: the empty key
    // stands for "never translated".
    if (keyPart.size() < 3 || !keyPart.startsWith('"') || !keyPart.endsWith('"')) return false;
    if (textPart.size() < 3 || !textPart.startsWith('"') || !textPart.endsWith("\";")) return false;
    // The sized forms read every byte: the QByteArray form stops at a NUL,
    // which could turn a key into the empty one.
    const QString parsedKey = QString::fromUtf8(keyPart.constData() + 1, keyPart.size() - 2);
    if (parsedKey.isEmpty()) return false;
    *key = parsedKey;
    *text = QString::fromUtf8(textPart.constData() + 1, textPart.size() - 3);
    return true;
}

void CVLLanguage::parse(const QByteArray& content, QHash<QString, QString>* table) {
    int start = 0;
    while (start < content.size()) {
        int end = content.indexOf('\n', start);
        if (end < 0) end = content.size();
        QString key;
        QString text;
        // A line of any length is read whole.
        if (parseLine(content.mid(start, end - start), &key, &text)) table->insert(key, text);
        start = end + 1;
    }
}

void CVLLanguage::load() {
    QFile file(QString::fromUtf8(m_filePath));
    if (!file.open(QIODevice::ReadOnly)) return;
    parse(file.readAll(), &m_table);
}

void CVLLanguage::reload() {
    m_table.clear();
    load();
}

QString CVLLanguage::text(const QString& key, const QString& defaultText) const {
    const auto it = m_table.constFind(key);
    if (it == m_table.constEnd()) return defaultText;
    if (!it->isEmpty() || defaultText.isEmpty()) return *it;
    return defaultText;
}

// One translation table read from a ".strings" file: lines of a quoted key,
// "=", and a quoted text followed directly by ";". Loaded once; lookups on a
// loaded table need no lock.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

class CVLLanguage {
public:
    explicit CVLLanguage(const QByteArray& filePath);

    // Reads the file into the table; a missing file leaves it empty.
    void load();
    // Empties the table and reads the file again. Not safe while other
    // threads look texts up.
    void reload();
    // The stored text, or defaultText when the key is missing or its text is
    // empty.
    QString text(const QString& key, const QString& defaultText) const;

    const QByteArray& filePath() const { return m_filePath; }
    int size() const { return m_table.size(); }

    // Parses one line (without its line feed); false when the line is empty,
    // a comment or malformed.
    static bool parseLine(const QByteArray& line, QString* key, QString* text);
    // Parses the content of a whole file into `table`; later keys replace
    // earlier ones.
    static void parse(const QByteArray& content, QHash<QString, QString>* table);

private:
    QByteArray m_filePath;
    QHash<QString, QString> m_table;
};

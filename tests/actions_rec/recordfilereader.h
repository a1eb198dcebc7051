// Reads back the record file that the stand-in record-file writer makes: the
// magic "VLRF", version 1, then records of a type byte, a 32-bit length and
// the payload (all little-endian).
#pragma once

#include <QByteArray>
#include <QFile>
#include <cstdint>
#include <string>
#include <vector>

#include "medley/recorderinterfaces.h"

struct FileRecord {
    uint8_t type = 0;
    std::string payload;
    uint64_t time = 0;  // for the timed records
    std::string body;   // the payload after the stream time
};

inline uint64_t LittleEndian(const std::string& s, size_t offset, int bytes) {
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(static_cast<uint8_t>(s[offset + i])) << (8 * i);
    return v;
}

// False when the file is missing, has another head or ends inside a record.
inline bool ReadRecordFile(const QString& path, std::vector<FileRecord>& out) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = file.readAll();
    const std::string data(bytes.constData(), static_cast<size_t>(bytes.size()));
    if (data.size() < 8 || data.compare(0, 4, RECORD_FILE_MAGIC, 4) != 0 || LittleEndian(data, 4, 4) != 1) return false;
    out.clear();
    size_t pos = 8;
    while (pos < data.size()) {
        if (data.size() - pos < 5) return false;
        FileRecord r;
        r.type = static_cast<uint8_t>(data[pos]);
        const uint64_t length = LittleEndian(data, pos + 1, 4);
        pos += 5;
        if (data.size() - pos < length) return false;
        r.payload = data.substr(pos, length);
        pos += length;
        if (r.type >= RECORD_FILE_AUDIO && r.payload.size() >= 8) {
            r.time = LittleEndian(r.payload, 0, 8);
            r.body = r.payload.substr(8);
        }
        out.push_back(std::move(r));
    }
    return true;
}

inline std::u16string WideText(const std::string& bytes, size_t offset) {
    std::u16string text;
    for (size_t i = offset; i + 1 < bytes.size(); i += 2) text += static_cast<char16_t>(LittleEndian(bytes, i, 2));
    return text;
}

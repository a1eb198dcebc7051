/*
 * Writes a recording as a flat file: the four bytes of RECORD_FILE_MAGIC, a four-byte 1, then
 * records of type, length and payload. The Set and Write methods build a payload and pass it to
 * Record, which keeps it in m_header or writes it to m_file, depending on whether the file is
 * open. The path must be set before BeginWriting, and media, chat and state records are accepted
 * only between BeginWriting and EndWriting. m_lock covers the path, the waiting records and the
 * file.
 */
#include "recordfilewriter.h"

namespace medley {

namespace {
// Lowest byte first, whatever the host's byte order: 0x0102 in 4 bytes becomes 02 01 00 00.
void Append(std::string& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Writes no terminator, as the record's length ends the text; null adds nothing.
void AppendWide(std::string& out, const char16_t* text) {
    for (const char16_t* p = text; p && *p; ++p) Append(out, *p, 2);
}

// A 13-byte prefix, then the data: 100 bytes of sound make a payload of 113 and a record of 118.
std::string Media(uint64_t time, DWORD user, BYTE channel, const BYTE* data, DWORD length) {
    std::string payload;
    Append(payload, time, 8);
    Append(payload, user, 4);
    Append(payload, channel, 1);
    payload.append(reinterpret_cast<const char*>(data), length);
    return payload;
}
}  // namespace

CRecordFileWriter::~CRecordFileWriter() { EndWriting(); }

HRESULT CRecordFileWriter::NonDelegatingQueryInterface(REFIID iid, void** out) {
    if (out && iid == IID_IRecordFileWriter) return GetInterface(static_cast<IRecordFileWriter*>(this), out);
    return QueryCommon(iid, out);
}

HRESULT CRecordFileWriter::SetOutputFileName(const char16_t* path) {
    if (!path || !*path) return E_INVALIDARG;
    std::lock_guard<std::mutex> lock(m_lock);
    // The path cannot change while a file is open.
    if (m_file) return E_UNEXPECTED;
    m_path = Narrow(path);
    return LogOk("SetOutputFileName(%s)", m_path.c_str());
}

HRESULT CRecordFileWriter::Record(BYTE type, const std::string& payload) {
    std::string record;
    Append(record, type, 1);
    Append(record, payload.size(), 4);
    record += payload;
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_file) {
        // Without a file only properties and attributes wait for BeginWriting; the other types are
        // refused, not queued.
        if (type != RECORD_FILE_PROPERTY && type != RECORD_FILE_ATTRIBUTE) return E_UNEXPECTED;
        m_header += record;
        return S_OK;
    }
    // One write under the lock keeps records from different threads whole and apart.
    if (std::fwrite(record.data(), 1, record.size(), m_file) != record.size()) return E_FAIL;
    std::fflush(m_file);
    return S_OK;
}

HRESULT CRecordFileWriter::SetFileProperty(const BYTE* block, DWORD length) {
    if (!block || length == 0) return E_INVALIDARG;
    return Record(RECORD_FILE_PROPERTY, std::string(reinterpret_cast<const char*>(block), length));
}

HRESULT CRecordFileWriter::SetAttribute(DWORD id, const char16_t* text) {
    std::string payload;
    Append(payload, id, 4);
    AppendWide(payload, text);
    return Record(RECORD_FILE_ATTRIBUTE, payload);
}

HRESULT CRecordFileWriter::BeginWriting() {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_file || m_path.empty()) return E_UNEXPECTED;
    // An existing file of that name is emptied.
    std::FILE* file = std::fopen(m_path.c_str(), "wb");
    if (!file) return E_FAIL;
    std::string head(RECORD_FILE_MAGIC, 4);
    Append(head, 1, 4);
    head += m_header;
    // m_file is set only once the head is written, so a failure here leaves the path and m_header
    // ready for another BeginWriting.
    if (std::fwrite(head.data(), 1, head.size(), file) != head.size()) {
        std::fclose(file);
        return E_FAIL;
    }
    std::fflush(file);
    m_file = file;
    return LogOk("BeginWriting()");
}

HRESULT CRecordFileWriter::EndWriting() {
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_file) return S_FALSE;
    std::fclose(m_file);
    m_file = nullptr;
    // Cleared so that the next recording does not repeat this one's properties; the path stays
    // set.
    m_header.clear();
    return LogOk("EndWriting()");
}

HRESULT CRecordFileWriter::WriteAudio(uint64_t time, DWORD user, BYTE channel, const BYTE* data, DWORD length) {
    if (!data) return E_POINTER;
    return Record(RECORD_FILE_AUDIO, Media(time, user, channel, data, length));
}

HRESULT CRecordFileWriter::WriteVideo(uint64_t time, DWORD user, BYTE channel, const BYTE* data, DWORD length) {
    if (!data) return E_POINTER;
    return Record(RECORD_FILE_VIDEO, Media(time, user, channel, data, length));
}

HRESULT CRecordFileWriter::WriteImage(uint64_t time, const BYTE* data, DWORD length) {
    if (!data) return E_POINTER;
    std::string payload;
    Append(payload, time, 8);
    payload.append(reinterpret_cast<const char*>(data), length);
    return Record(RECORD_FILE_IMAGE, payload);
}

HRESULT CRecordFileWriter::WriteChat(uint64_t time, DWORD src, DWORD dst, DWORD color, const char16_t* text) {
    std::string payload;
    Append(payload, time, 8);
    Append(payload, src, 4);
    Append(payload, dst, 4);
    Append(payload, color, 4);
    AppendWide(payload, text);
    return Record(RECORD_FILE_CHAT, payload);
}

HRESULT CRecordFileWriter::WriteState(uint64_t time, const BYTE* data, DWORD length) {
    if (!data) return E_POINTER;
    std::string payload;
    Append(payload, time, 8);
    payload.append(reinterpret_cast<const char*>(data), length);
    return Record(RECORD_FILE_STATE, payload);
}

}  // namespace medley

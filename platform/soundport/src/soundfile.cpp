/*
 * Turns a WAVE file, or a copy of one in memory, into a stream of PCM bytes. Both ways of opening
 * start with Close, record the source size and let ParseHeader find the format and the data chunk;
 * Read then hands out that chunk in order. ReadAt hides which source is in use and checks every
 * range against the recorded size, so the size must be set before the header is parsed.
 */
#include "soundport/soundfile.h"

#include <algorithm>
#include <cstring>

namespace {

uint32_t le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

}  // namespace

CSoundFile::CSoundFile() = default;

CSoundFile::~CSoundFile() { Close(); }

void CSoundFile::setFileName(const std::string& path) { m_path = path; }

bool CSoundFile::Open(const WAVEFORMATEX* format) {
    // Runs before the arguments are checked, so even a refused call drops the file that was open.
    Close();
    if (format != nullptr || m_path.empty()) return false;
    m_file = std::fopen(m_path.c_str(), "rb");
    if (!m_file) return false;
    if (std::fseek(m_file, 0, SEEK_END) != 0) {
        Close();
        return false;
    }
    const long size = std::ftell(m_file);
    if (size < 0) {
        Close();
        return false;
    }
    m_fileSize = static_cast<uint64_t>(size);
    m_ok = ParseHeader();
    return m_ok;
}

bool CSoundFile::OpenMemory(const uint8_t* data, size_t size) {
    Close();
    m_fromMemory = true;
    if (size) m_memory.assign(data, data + size);
    m_fileSize = size;
    m_ok = ParseHeader();
    return m_ok;
}

uint64_t CSoundFile::SourceSize() const { return m_fileSize; }

bool CSoundFile::ReadAt(uint64_t offset, void* out, size_t size) {
    // Compared by subtraction, since offset + size could wrap around.
    if (offset > m_fileSize || size > m_fileSize - offset) return false;
    if (m_fromMemory) {
        if (size) std::memcpy(out, m_memory.data() + offset, size);
        return true;
    }
    if (!m_file || std::fseek(m_file, static_cast<long>(offset), SEEK_SET) != 0) return false;
    return std::fread(out, 1, size, m_file) == size;
}

bool CSoundFile::ParseHeader() {
    uint8_t riff[12];
    if (!ReadAt(0, riff, sizeof riff)) return false;
    if (std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0) return false;
    // The RIFF size is often wrong (0 or too small from writers that stream);
    // the file's own size bounds every chunk.
    const uint64_t end = SourceSize();
    uint64_t pos = 12;
    bool haveFormat = false;
    bool haveData = false;
    while (pos + 8 <= end && !(haveFormat && haveData)) {
        uint8_t head[8];
        if (!ReadAt(pos, head, sizeof head)) return false;
        const uint64_t size = le32(head + 4);
        const uint64_t body = pos + 8;
        if (std::memcmp(head, "fmt ", 4) == 0 && !haveFormat) {
            // Only the first 16 bytes are used; a longer chunk is accepted and its extra bytes are
            // passed over by the step at the loop's end.
            if (size < 16 || body + 16 > end) return false;
            uint8_t f[16];
            if (!ReadAt(body, f, sizeof f)) return false;
            m_format.wFormatTag = le16(f);
            m_format.nChannels = le16(f + 2);
            m_format.nSamplesPerSec = le32(f + 4);
            m_format.nAvgBytesPerSec = le32(f + 8);
            m_format.nBlockAlign = le16(f + 12);
            m_format.wBitsPerSample = le16(f + 14);
            m_format.cbSize = 0;
            haveFormat = true;
        } else if (std::memcmp(head, "data", 4) == 0 && !haveData) {
            m_dataOffset = body;
            // A data chunk that claims more than the file holds is cut to it.
            m_dataLength = body <= end ? std::min<uint64_t>(size, end - body) : 0;
            haveData = true;
        }
        // An odd body is followed by one pad byte: a 5-byte chunk at 12 has its body at 20 and the
        // next chunk at 26.
        pos = body + size + (size & 1);
    }
    if (!haveFormat || !haveData || !soundport::IsPlayableFormat(m_format)) return false;
    // Whole sample frames only.
    m_dataLength -= m_dataLength % m_format.nBlockAlign;
    m_dataRead = 0;
    return true;
}

bool CSoundFile::Read(uint8_t* buffer, uint32_t length) {
    if (!m_ok || !buffer || Remaining() == 0) return false;
    const uint64_t n = std::min<uint64_t>(length, Remaining());
    if (!ReadAt(m_dataOffset + m_dataRead, buffer, static_cast<size_t>(n))) {
        // A source that fails once stays not OK until it is opened again.
        m_ok = false;
        return false;
    }
    m_dataRead += n;
    // 8-bit samples are unsigned, so their silence is 0x80, not 0. If 3200 bytes are asked for and
    // 1200 are left, the last 2000 are filled.
    if (n < length) std::memset(buffer + n, m_format.wBitsPerSample == 8 ? 0x80 : 0, length - n);
    return true;
}

void CSoundFile::Close() {
    if (m_file) std::fclose(m_file);
    m_file = nullptr;
    m_memory.clear();
    m_fromMemory = false;
    m_fileSize = 0;
    m_ok = false;
    m_dataOffset = m_dataLength = m_dataRead = 0;
    m_format = WAVEFORMATEX();
}

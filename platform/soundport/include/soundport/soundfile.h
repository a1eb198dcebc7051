// CSoundFile: reads the PCM samples of a RIFF/WAVE file. The header is
// walked chunk by chunk ("fmt " and "data" in any order, other chunks
// skipped, odd chunk sizes padded, the RIFF size not trusted); Read returns
// only bytes of the data chunk, cut to what the file really holds. A format other than plain PCM,
// or a header that does not add up, leaves the file not OK.
//
// Thread: the thread that uses it (one at a time).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "soundport/soundbase.h"

class CSoundFile : public CSoundBase {
public:
    CSoundFile();
    ~CSoundFile() override;

    // UTF-8 path of the file Open reads.
    void setFileName(const std::string& path);
    const std::string& fileName() const { return m_path; }

    // Opens the named file for reading; `format` must be null (reading takes
    // the file's own format). True when the file is OK.
    bool Open(const WAVEFORMATEX* format = nullptr);
    // The same over bytes in memory (copied).
    bool OpenMemory(const uint8_t* data, size_t size);
    bool IsOK() const { return m_ok; }
    // Fills `length` bytes with the next samples. A last partial block is
    // padded with silence; false once the data chunk is used up, or when
    // the file is not OK.
    bool Read(uint8_t* buffer, uint32_t length);
    void Close();

    // Where the data chunk begins, how many of its bytes are read, and how
    // many are left.
    uint64_t DataOffset() const { return m_dataOffset; }
    uint64_t DataLength() const { return m_dataLength; }
    uint64_t Remaining() const { return m_dataLength - m_dataRead; }

private:
    // Reads `size` bytes at `offset` of the source; false when short.
    bool ReadAt(uint64_t offset, void* out, size_t size);
    uint64_t SourceSize() const;
    bool ParseHeader();

    std::string m_path;
    std::FILE* m_file = nullptr;
    std::vector<uint8_t> m_memory;
    bool m_fromMemory = false;
    uint64_t m_fileSize = 0;
    bool m_ok = false;
    uint64_t m_dataOffset = 0;
    uint64_t m_dataLength = 0;
    uint64_t m_dataRead = 0;
};

// The host's side of a codec plug-in: loads the plug-in by absolute path,
// resolves its two exports and follows the calling order of the codec
// interface: count, then for each index its table and slot 0.
//
// Threads: one module is used from one thread at a time.
#pragma once

#include <string>
#include <vector>

#include "codecs/vcodec.h"

namespace medley {

class CodecModule {
public:
    CodecModule() = default;
    ~CodecModule();
    CodecModule(const CodecModule&) = delete;
    CodecModule& operator=(const CodecModule&) = delete;

    // Loads path (absolute) and learns its codecs; false with error() set
    // when the library or an export is missing or the count fails.
    bool Load(const std::string& path);
    void Unload();

    bool loaded() const { return m_library != nullptr; }
    const std::string& error() const { return m_error; }
    int count() const { return static_cast<int>(m_tables.size()); }
    const VCodecTable& table(int index) const { return m_tables.at(index); }
    const VCodecInfo& info(int index) const { return m_infos.at(index); }
    // The first codec with this id, or -1.
    int Find(int32_t codecId) const;

    PFN_KvVCodecGetCountEx getCount() const { return m_getCount; }
    PFN_KvVCodecGetInfoEx getInfo() const { return m_getInfo; }

private:
    void* m_library = nullptr;
    PFN_KvVCodecGetCountEx m_getCount = nullptr;
    PFN_KvVCodecGetInfoEx m_getInfo = nullptr;
    std::vector<VCodecTable> m_tables;
    std::vector<VCodecInfo> m_infos;
    std::string m_error;
};

}  // namespace medley

// Stand-in record-file writer: instead of an ".asf" container it writes the
// records it is handed, unchanged, into the small layout described with
// RECORD_FILE_MAGIC. Called under the recorder's lock from several threads;
// it takes its own lock as well.
#pragma once

#include <cstdio>
#include <string>

#include "medley/recorderinterfaces.h"
#include "medleycomponent.h"

namespace medley {

class CRecordFileWriter : public IRecordFileWriter, public CMedleyComponent {
public:
    CRecordFileWriter(IUnknown* outer, IUnknown* host) : CMedleyComponent(u"RecordFileWriter", outer, host) {}
    ~CRecordFileWriter() override;
    MEDLEY_DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** out) override;

    HRESULT SetOutputFileName(const char16_t* path) override;
    HRESULT SetFileProperty(const BYTE* block, DWORD length) override;
    HRESULT SetAttribute(DWORD id, const char16_t* text) override;
    HRESULT BeginWriting() override;
    HRESULT EndWriting() override;
    HRESULT WriteAudio(uint64_t streamTime, DWORD userId, BYTE channel, const BYTE* data, DWORD length) override;
    HRESULT WriteVideo(uint64_t streamTime, DWORD userId, BYTE channel, const BYTE* data, DWORD length) override;
    HRESULT WriteImage(uint64_t streamTime, const BYTE* data, DWORD length) override;
    HRESULT WriteChat(uint64_t streamTime, DWORD srcUserId, DWORD dstUserId, DWORD color,
                      const char16_t* text) override;
    HRESULT WriteState(uint64_t streamTime, const BYTE* data, DWORD length) override;

private:
    // Records set before BeginWriting wait in m_header.
    HRESULT Record(BYTE type, const std::string& payload);

    std::mutex m_lock;
    std::string m_path;
    std::string m_header;
    std::FILE* m_file = nullptr;
};

}  // namespace medley

// The receiving transfer: joins a file set on the server, asks for its files
// one at a time in the order the owner's focus steers, receives each through
// a receiving channel into the destination folder (compressed files into a
// private temporary folder, then decompressed into place) and can complete
// files already partly on disk. Every name the server gives is checked: it
// stays inside the destination folder or the transfer fails (status 4).
//
// Threads: as CFileTransfer.
#pragma once

#include <string>
#include <vector>

#include "filetransfer.h"

namespace kvreelplay {

// How long the server's "not ready yet" answer waits before asking again.
constexpr int64_t kNotReadyRetryMs = 4000;

class CFileReceiver : public CFileTransfer {
public:
    CFileReceiver() = default;
    ~CFileReceiver() override;

    // E_POINTER without a destination folder (local, UTF-8).
    HRESULT StartReceive(const GUID& fileGuid, uint32_t transferId, uint32_t userId, uint32_t checkCode, uint16_t appId,
                         const char* serverAddress, const std::string& folder, const std::u16string& saveAs,
                         uint32_t resume, const GRAIN_NOTIFY& owner);
    void Stop() override;
    void SetTempDirPath(const std::u16string& path) { m_tempDirPath = path; }
    std::string TempFolder() const { return m_strTempFilePath; }

    int OnServerStop(uint32_t value1, uint32_t value2, uint16_t session) override;
    int OnRecvStartReply(uint32_t value1, uint32_t value2, uint32_t totalSize, uint16_t result, uint16_t count,
                         const char16_t* name, uint16_t session) override;
    int OnItemRequestReply(uint32_t value1, uint32_t value2, uint32_t fileId, uint32_t token, const FileItem& item,
                           uint16_t result, uint16_t session) override;

protected:
    void OnMainConnected(uint16_t session) override;
    void OnMainClosed(uint16_t session) override;
    void OnMainCreateFailed(uint16_t session) override;
    void OnChannelDone(uint32_t fileId) override;
    void OnChannelFailed(uint32_t fileId) override;
    void OnJobDone(uint32_t index) override;
    void OnJobFailed(uint32_t index) override;
    void OnFocus(uint32_t index) override;
    void OnRetry(uint32_t index) override;
    // Where the file lands (its save-as name for a set of one file).
    std::u16string ItemPath(size_t index) const override;

private:
    void RequestNextFile();
    // The pending file is described: resume, or open its channel.
    void BeginFile(uint32_t index);
    // The checked local relative path of a file ("" when refused).
    bool LocalName(const FileItem& item, std::string* relative) const;
    bool Destination(const FileItem& item, std::string* path) const;
    bool Complete(const FileItem& item) const { return item.size != 0 && item.done == item.size; }
    FileItem* ItemOfFileId(uint32_t fileId);

    uint32_t m_finished = 0;
    uint32_t m_resume = 0;
    std::u16string m_saveAs;
    std::string m_strTempFilePath;
    std::u16string m_tempDirPath;
    CFileDecryptThread m_jobs;
    bool m_jobsStarted = false;
    int32_t m_pendingRequest = -1;
};

}  // namespace kvreelplay

// The sending transfer: lists one file or a folder's files, optionally
// compresses each into a private temporary folder first, announces the set,
// offers the files one at a time in the order the owner's focus steers and
// sends each accepted file on a sending channel.
//
// Threads: as CFileTransfer; the list is built on the transfer thread before
// the first message is handled.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "filetransfer.h"

namespace kvreelplay {

// A file the same file-open failure keeps this many times fails the transfer.
constexpr uint32_t kMaxOpenFailures = 3;

// The sending order of names in one folder: the shorter first, names of equal
// length by character order.
bool fileNameLess(const std::u16string& a, const std::u16string& b);

class CFileSender : public CFileTransfer {
public:
    CFileSender() = default;
    ~CFileSender() override;

    // sourcePath: a local file or folder (UTF-8, "/"). E_INVALIDARG when it
    // cannot be read or a file path has no folder part.
    HRESULT StartSend(const GUID& fileGuid, uint32_t transferId, uint32_t userId, uint32_t checkCode, uint16_t appId,
                      const char* serverAddress, uint8_t compress, const std::string& sourcePath,
                      const std::u16string& mainName, const GRAIN_NOTIFY& owner);
    void Stop() override;
    void SetTempDirPath(const std::u16string& path) { m_tempDirPath = path; }
    // The private folder of the compressed copies; empty until made.
    std::string TempFolder() const { return m_tempFolder; }

    int OnServerStop(uint32_t value1, uint32_t value2, uint16_t session) override;
    int OnSendStartReply(uint32_t value1, uint32_t value2, uint16_t result, const char16_t* name,
                         uint16_t session) override;
    int OnItemOfferReply(uint32_t value1, uint32_t value2, uint32_t fileId, uint32_t token, uint16_t index,
                         uint16_t result, uint16_t session) override;

protected:
    bool OpenMainSession() override;
    void OnMainConnected(uint16_t session) override;
    void OnMainClosed(uint16_t session) override;
    void OnMainCreateFailed(uint16_t session) override;
    void OnChannelDone(uint32_t fileId) override;
    void OnChannelFailed(uint32_t fileId) override;
    void OnJobDone(uint32_t index) override;
    void OnJobFailed(uint32_t index) override;
    void OnFocus(uint32_t index) override;
    // The file as it lies on this computer (its own case and folders).
    std::u16string ItemPath(size_t index) const override;

private:
    struct Listed {
        FileItem item;
        std::string local;  // relative local path ("/")
    };
    bool BuildFileList();
    void ScanFolder(const std::string& relLocal, const std::u16string& relWire, std::vector<Listed>* out);
    void PrioritizeJobs();
    void OfferNextFile();
    bool Complete(const FileItem& item) const { return item.size != 0 && item.done == item.size; }
    FileItem* ItemOfFileId(uint32_t fileId);

    uint32_t m_finished = 0;
    uint8_t m_compress = 0;
    std::string m_singleName;
    std::u16string m_mainName;
    int32_t m_pendingOffer = -1;
    std::string m_tempFolder;
    std::u16string m_tempDirPath;
    CFileEncryptThread m_jobs;
    std::vector<std::string> m_local;           // local relative path of each file
    std::map<uint32_t, uint32_t> m_openFailed;  // index -> channels that could not open the file
};

}  // namespace kvreelplay

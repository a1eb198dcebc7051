/*
 * Downloads a set of files into one folder, choosing one file at a time. The main session's
 * connection asks for the list, the reply creates the slots, and RequestNextFile then picks an
 * incomplete file. OnItemRequestReply fills that slot, BeginFile opens its data channel, and the
 * channel, job and focus callbacks lead back to RequestNextFile. m_pendingRequest is the gate
 * between these steps: -1 means no file is being asked for, and another value blocks further
 * choices. Compressed files pass through a temporary folder and a decompression job before they
 * count as reported.
 */
#include "filereceiver.h"

#include <filesystem>

#include "kvlink/isessionmanager.h"
#include "peername.h"
#include "transferstatus.h"
#include "transfertemp.h"

namespace kvreelplay {

// Stop has to be called at this level: once this destructor has ended, a call from the base class
// could no longer reach this class's version and its temporary folder.
CFileReceiver::~CFileReceiver() {
    Retire();
    Stop();
}

// The name and resume flag are stored before Start, because the steps that follow it read them. An
// empty folder is refused before anything is changed.
HRESULT CFileReceiver::StartReceive(const GUID& fileGuid, uint32_t transferId, uint32_t userId, uint32_t checkCode,
                                    uint16_t appId, const char* serverAddress, const std::string& folder,
                                    const std::u16string& saveAs, uint32_t resume, const GRAIN_NOTIFY& owner) {
    if (folder.empty()) return E_POINTER;
    m_saveAs = saveAs;
    m_resume = resume;
    return Start(fileGuid, transferId, userId, checkCode, appId, serverAddress, folder, owner);
}

// The order matters: the transfer stops first, then the jobs, and the temporary folder they read
// from goes last. Clearing the path makes BeginFile create a new folder when one is next needed.
void CFileReceiver::Stop() {
    if (!IsRunning()) return;
    CFileTransfer::Stop();
    m_jobs.StopTasks();
    RemoveFolderTree(m_strTempFilePath);
    m_strTempFilePath.clear();
}

void CFileReceiver::OnMainConnected(uint16_t session) {
    m_processor.WriteFileRecvStart(session, m_userId, m_checkCode, m_fileGuid);
}

void CFileReceiver::OnMainClosed(uint16_t) {
    // A close after completion is normal and must not turn a finished transfer into a failed one.
    if (!m_finished) Fail(STATUS_STOPPED);
}

void CFileReceiver::OnMainCreateFailed(uint16_t) { Fail(STATUS_NO_MAIN_SESSION); }

int CFileReceiver::OnServerStop(uint32_t, uint32_t, uint16_t) {
    if (!m_finished) Fail(STATUS_STOPPED);
    return 1;
}

int CFileReceiver::OnRecvStartReply(uint32_t, uint32_t, uint32_t totalSize, uint16_t result, uint16_t count,
                                    const char16_t* name, uint16_t session) {
    // A second list reply is ignored, as it would append the slots again; so is one from another
    // session or after a failure.
    if (session != m_mainSession || m_listKnown || m_status.load() != 0) return 0;
    if (result != 0) {
        Fail(StatusOfServerResult(result));
        return 1;
    }
    if (name && name[0]) {
        m_name = name;
        Notify(TRANSFER_NAME_KNOWN, 0);
    }
    m_totalSize = totalSize;
    // The slots hold just their index for now; names, sizes and ids come with each item's own
    // reply. A count of 3 gives indexes 0, 1 and 2.
    for (uint16_t i = 0; i < count; ++i) {
        FileItem item;
        item.index = i;
        m_files.push_back(item);
    }
    m_fileCount = count;
    std::error_code ec;
    std::filesystem::create_directories(m_folder, ec);
    // Must be set before the call below, which returns at once while the list is unknown. An empty
    // list then goes straight to the completion test.
    m_listKnown = 1;
    RequestNextFile();
    return 1;
}

// Can be called after any event: it does nothing while a request is pending, a channel exists, or
// the transfer has finished or failed.
void CFileReceiver::RequestNextFile() {
    if (m_pendingRequest != -1 || m_finished || !m_channels.empty() || !m_listKnown || m_status.load() != 0) return;
    const size_t n = m_files.size();
    if (m_focus >= 0 && static_cast<size_t>(m_focus) < n) {
        const size_t focus = static_cast<size_t>(m_focus);
        if (!Complete(m_files[focus])) {
            m_pendingRequest = m_focus;
        } else {
            // Neighbours are tried outwards, the following file before the preceding one: focus 5
            // with window 2 tries 6, 4, 7, 3. The test i <= focus keeps the unsigned subtraction
            // from wrapping below index 0.
            const uint32_t window = m_window.load();
            for (uint32_t i = 1; i <= window && m_pendingRequest == -1; ++i) {
                if (focus + i < n && !Complete(m_files[focus + i]))
                    m_pendingRequest = static_cast<int32_t>(focus + i);
                else if (i <= focus && !Complete(m_files[focus - i]))
                    m_pendingRequest = static_cast<int32_t>(focus - i);
            }
        }
    }
    // With nothing left to fetch around the focus, the focus is dropped and the first incomplete
    // file of the set is taken.
    if (m_pendingRequest == -1) {
        m_focus = -1;
        for (size_t i = 0; i < n; ++i) {
            if (!Complete(m_files[i])) {
                m_pendingRequest = static_cast<int32_t>(i);
                break;
            }
        }
    }
    if (m_pendingRequest == -1) {
        // Files still being decompressed hold completion back; OnJobDone comes here again for
        // them.
        if (m_channels.empty() && m_jobs.TaskCount() == 0) {
            m_finished = 1;
            Notify(TRANSFER_COMPLETE, 0);
        }
        return;
    }
    // In this mode files away from the focus are not fetched, so the choice is undone and the gate
    // left open for the next OnFocus. Standing after the completion test, it still lets a full set
    // finish.
    if (m_focus == -1 && m_focusOnly.load()) {
        m_pendingRequest = -1;
        return;
    }
    const uint32_t index = static_cast<uint32_t>(m_pendingRequest);
    // An id is already present when a reply arrived for a file that was no longer the pending one;
    // that file begins without asking again.
    if (m_files[index].fileId == 0)
        m_processor.WriteItemRequest(m_mainSession, static_cast<uint16_t>(index));
    else
        BeginFile(index);
}

// The save-as name applies only to a set of exactly one file, since several files would otherwise
// share one path. Temporary path and destination both use this result, so they stay in step.
bool CFileReceiver::LocalName(const FileItem& item, std::string* relative) const {
    const bool saveAs = !m_saveAs.empty() && m_files.size() == 1;
    return PeerNameToRelative(saveAs ? m_saveAs.c_str() : item.wszFileName, relative);
}

bool CFileReceiver::Destination(const FileItem& item, std::string* path) const {
    std::string relative;
    return LocalName(item, &relative) && ConfineToFolder(m_folder, relative, path);
}

int CFileReceiver::OnItemRequestReply(uint32_t, uint32_t, uint32_t fileId, uint32_t token, const FileItem& item,
                                      uint16_t result, uint16_t session) {
    if (session != m_mainSession || !m_listKnown || m_status.load() != 0) return 0;
    if (result != 0 && result != FILE_RESULT_NOT_READY) {
        Fail(StatusOfServerResult(result));
        return 1;
    }
    // The index comes from the message and selects a slot below, so it is bounded first.
    if (item.index >= m_files.size()) {
        Fail(STATUS_INTERNAL);
        return 1;
    }
    if (result == 0) {
        // A name that could leave the folder fails the transfer before
        // anything is written.
        std::string path;
        if (!Destination(item, &path)) {
            Fail(STATUS_FILE_OPEN);
            return 1;
        }
        // A file of no bytes could never count as complete.
        if (item.size == 0 || fileId == 0) {
            Fail(STATUS_SERVER_OTHER);
            return 1;
        }
        FileItem& mine = m_files[item.index];
        // A slot whose channel is running keeps its id, because ItemOfFileId needs it to match
        // that channel's report.
        if (!ChannelOf(mine.fileId)) {
            const uint32_t done = mine.done;
            mine = item;
            mine.fileId = fileId;
            mine.fileToken = token;
            // Progress from an earlier channel survives the overwrite while it is below the new
            // size: 3000 stays 3000 for a size of 10000, but becomes 0 for 2000.
            mine.done = done < item.size ? done : 0;
            mine.prepared = 0;
        }
    }
    // OnFocus may have given this request up meanwhile. The slot keeps what a successful reply
    // brought, and the next choice is made afresh.
    if (static_cast<int32_t>(item.index) != m_pendingRequest) {
        RequestNextFile();
        return 1;
    }
    if (result == FILE_RESULT_NOT_READY) {
        // The pending index stays set during the wait, so no other file is chosen until the retry
        // or a change of focus.
        ScheduleRetry(item.index, kNotReadyRetryMs);
        return 1;
    }
    BeginFile(item.index);
    return 1;
}

void CFileReceiver::OnRetry(uint32_t index) {
    // A focus change may have replaced the request while the timer ran; just the index still
    // pending is asked for again.
    if (m_finished || static_cast<int32_t>(index) != m_pendingRequest) return;
    m_processor.WriteItemRequest(m_mainSession, static_cast<uint16_t>(index));
}

void CFileReceiver::BeginFile(uint32_t index) {
    // The gate is opened first, otherwise the calls to RequestNextFile below would return without
    // choosing anything.
    m_pendingRequest = -1;
    FileItem& item = m_files[index];
    std::string destination, relative;
    if (!LocalName(item, &relative) || !Destination(item, &destination)) {
        Fail(STATUS_FILE_OPEN);
        return;
    }
    // When resuming, a local file of exactly the item's size is taken as received; the size is the
    // only test. Its bytes are counted and no channel is opened.
    if (m_resume && PlainFileSize(destination) == static_cast<int64_t>(item.size)) {
        item.done = item.size;
        item.fileId = 0;
        item.fileToken = 0;
        m_completedBytes += item.size;
        Notify(TRANSFER_FILE_DONE, static_cast<uint16_t>(index));
        RequestNextFile();
        return;
    }
    std::string path = destination;
    if (item.compressed) {
        // The folder is made at the first compressed file and reused for later ones.
        if (m_strTempFilePath.empty()) m_strTempFilePath = MakePrivateTempFolder("kvf-recv-");
        if (m_strTempFilePath.empty()) {
            Fail(STATUS_INTERNAL);
            return;
        }
        if (!m_jobsStarted) {
            m_jobs.SetMessageQueue(&TransferNodePool(), &m_queue);
            m_jobs.StartTasks();
            m_jobsStarted = true;
        }
        // The parts are joined without a separator, so the folder string has to end with one.
        path = m_strTempFilePath + relative;
    }
    auto* channel = new CFileRecvChannel;
    // Appending is chosen for a resumed transfer and also for a file that an earlier channel left
    // partly done.
    const uint32_t append = (m_resume || item.done > 0) ? 1 : 0;
    // If opening fails the channel still belongs to this method and is deleted here; after success
    // it must not be.
    if (!OpenChannel(channel, item.fileId, item.fileToken, item.size, path, 0, append)) {
        delete channel;
        Fail(STATUS_INTERNAL);
        return;
    }
    RequestNextFile();
}

std::u16string CFileReceiver::ItemPath(size_t index) const {
    std::string relative;
    // A slot whose reply has not come yet has no name, so the base class supplies the path.
    if (m_files[index].wszFileName[0] == 0 || !LocalName(m_files[index], &relative))
        return CFileTransfer::ItemPath(index);
    return U16FromUtf8(m_folder + relative);
}

// Slots not yet requested or already finished share the id 0, so 0 must never match.
FileItem* CFileReceiver::ItemOfFileId(uint32_t fileId) {
    for (FileItem& f : m_files)
        if (f.fileId == fileId && fileId != 0) return &f;
    return nullptr;
}

// The channel is removed first because RequestNextFile refuses to choose while one exists. A plain
// file is reported at once, a compressed one only when its job ends.
void CFileReceiver::OnChannelDone(uint32_t fileId) {
    RemoveChannel(fileId);
    FileItem* item = ItemOfFileId(fileId);
    if (!item) return;
    item->fileId = 0;
    item->fileToken = 0;
    item->done = item->size;
    m_completedBytes += item->size;
    if (item->compressed) {
        std::string destination, relative;
        if (!LocalName(*item, &relative) || !Destination(*item, &destination)) {
            Fail(STATUS_FILE_OPEN);
            return;
        }
        // Parents from the checked name: subfolders of a set decompress too.
        if (!CreateParentFolders(destination)) {
            Fail(STATUS_JOB_FAILED);
            return;
        }
        // The slot's index serves as the task's number, and OnJobDone reports the file by such an
        // index.
        m_jobs.AddTask(static_cast<int32_t>(item->index), m_strTempFilePath + relative, destination, -1);
    } else {
        Notify(TRANSFER_FILE_DONE, static_cast<uint16_t>(item->index));
    }
    RequestNextFile();
}

void CFileReceiver::OnChannelFailed(uint32_t fileId) {
    CFileChannel* channel = ChannelOf(fileId);
    if (!channel) return;
    FileItem* item = ItemOfFileId(fileId);
    // A failure report for a channel that had already reached its end with every byte counts as
    // success.
    if (item && channel->BytesDone() == item->size && channel->State() == CHANNEL_DONE) {
        OnChannelDone(fileId);
        return;
    }
    // Both values are read before RemoveChannel, after which the pointer is no longer used.
    const uint32_t error = channel->ErrorCode();
    const uint32_t done = channel->BytesDone();
    RemoveChannel(fileId);
    if (item) {
        // Clearing the id forces a new request, while the kept byte count makes the next channel
        // append.
        item->fileId = 0;
        item->fileToken = 0;
        item->done = done;
    }
    // Failures to open or write the local file end the transfer, with the channel's code passed on
    // as the status. Other causes lead to another request.
    if (error == CHANNEL_ERR_OPEN || error == CHANNEL_ERR_WRITE) {
        Fail(error);
        return;
    }
    RequestNextFile();
}

void CFileReceiver::OnJobDone(uint32_t index) {
    if (index >= m_files.size()) return;
    Notify(TRANSFER_FILE_DONE, static_cast<uint16_t>(index));
    RequestNextFile();
}

void CFileReceiver::OnJobFailed(uint32_t) { Fail(STATUS_JOB_FAILED); }

void CFileReceiver::OnFocus(uint32_t index) {
    if (static_cast<int32_t>(index) == m_focus) return;
    // Stored even before the list is known, so the first choice after the list arrives already
    // honours it.
    m_focus = static_cast<int32_t>(index);
    if (index >= m_files.size() || !m_listKnown) return;
    if (!Complete(m_files[index])) {
        // The request for another file is abandoned; its late reply is handled in
        // OnItemRequestReply.
        if (m_pendingRequest != -1 && m_pendingRequest != m_focus) m_pendingRequest = -1;
        // The ids are collected first because RemoveChannel changes the container being walked. A
        // channel already fetching the focused file is kept.
        std::vector<uint32_t> ids;
        for (auto& entry : m_channels)
            if (m_files[index].fileId != entry.first) ids.push_back(entry.first);
        for (uint32_t id : ids) {
            CFileChannel* c = ChannelOf(id);
            FileItem* item = ItemOfFileId(id);
            const uint32_t done = c ? c->BytesDone() : 0;
            RemoveChannel(id);
            if (item) {
                item->fileId = 0;
                item->fileToken = 0;
                // Saving the progress lets the interrupted file continue from there when its turn
                // comes again.
                item->done = done;
            }
        }
    }
    RequestNextFile();
}

}  // namespace kvreelplay

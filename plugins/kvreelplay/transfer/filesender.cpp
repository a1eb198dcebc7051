/*
 * Turns a local file or folder into an ordered list, then offers its files to the server one at a
 * time and sends each accepted file on a channel. m_files and m_local share one index, which jobs,
 * offers and replies also use. The list is built before the start message goes out, and offers
 * wait until the server accepts that message. From then on channel ends, finished compression jobs
 * and focus changes lead back to OfferNextFile, which picks the next file or reports completion.
 */
#include "filesender.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include "kvlink/isessionmanager.h"
#include "sdk/tracelog.h"
#include "transferstatus.h"
#include "transfertemp.h"

namespace kvreelplay {

namespace {
// Sizes are kept in 32 bits: 4294967295 bytes still fits, while a file of exactly this size would
// be cast to 0.
constexpr uint64_t kFourGiB = 0x100000000ull;
}

// Length decides before any character does, so "file9" sorts ahead of "file10", where plain
// character order would put "file10" first.
bool fileNameLess(const std::u16string& a, const std::u16string& b) {
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
}

CFileSender::~CFileSender() {
    Retire();
    Stop();
}

// Only splits the path and stores the options. An empty m_singleName is what later makes
// BuildFileList scan a folder, so these members must be set before Start.
HRESULT CFileSender::StartSend(const GUID& fileGuid, uint32_t transferId, uint32_t userId, uint32_t checkCode,
                               uint16_t appId, const char* serverAddress, uint8_t compress,
                               const std::string& sourcePath, const std::u16string& mainName,
                               const GRAIN_NOTIFY& owner) {
    struct stat st;
    if (sourcePath.empty() || ::stat(sourcePath.c_str(), &st) != 0) return E_INVALIDARG;
    std::string folder = sourcePath;
    if (!S_ISDIR(st.st_mode)) {
        // The slash stays with the folder: "/a/b.mp4" gives the folder "/a/" and the name "b.mp4".
        // A path ending in a slash has no name left and is refused.
        const size_t slash = sourcePath.rfind('/');
        if (slash == std::string::npos) return E_INVALIDARG;
        m_singleName = sourcePath.substr(slash + 1);
        folder = sourcePath.substr(0, slash + 1);
        if (m_singleName.empty()) return E_INVALIDARG;
    }
    m_mainName = mainName;
    m_compress = compress;
    KV_TRACE(2, "kvreelplay/filesender", "Start Send File,FileID = %d,UserID = %d.\n", static_cast<int>(transferId),
             static_cast<int>(userId));
    return Start(fileGuid, transferId, userId, checkCode, appId, serverAddress, folder, owner);
}

// The order matters: StopTasks waits for the job thread, so no job can still be writing into the
// temporary folder when it is removed.
void CFileSender::Stop() {
    m_finished = 0;
    CFileTransfer::Stop();
    m_jobs.StopTasks();
    RemoveFolderTree(m_tempFolder);
    m_tempFolder.clear();
}

bool CFileSender::OpenMainSession() {
    if (!CFileTransfer::OpenMainSession()) return false;
    return BuildFileList();
}

// Appends this folder's files first, then descends into its subfolders, so the list is depth
// first. The local path keeps its case and uses "/", while the wire name is lowered and uses "\":
// "Sub/A.txt" is listed as "sub\a.txt". A folder that cannot be opened adds nothing.
void CFileSender::ScanFolder(const std::string& relLocal, const std::u16string& relWire, std::vector<Listed>* out) {
    const std::string dir = relLocal.empty() ? m_folder : m_folder + relLocal;
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    std::vector<Listed> files;
    std::vector<std::string> folders;
    while (dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        struct stat st;
        const std::string full = dir + (dir.back() == '/' ? "" : "/") + name;
        // Links are not followed: only what lies in the folder is sent.
        if (::lstat(full.c_str(), &st) != 0) continue;
        if (S_ISREG(st.st_mode)) {
            const uint64_t size = static_cast<uint64_t>(st.st_size);
            // An empty file must stay out: Complete is false for size 0, so the set could never
            // finish.
            if (size == 0 || size >= kFourGiB) continue;
            const std::u16string wire = (relWire.empty() ? u"" : relWire + u"\\") + U16FromUtf8(name);
            // Keeps the copy into the fixed wszFileName array below within its limit.
            if (wire.size() > kMaxNameChars) continue;
            Listed l;
            l.item.size = static_cast<uint32_t>(size);
            l.item.compressed = m_compress;
            l.item.mainFile = EqualIgnoringCase(wire, m_mainName) ? 1 : 0;
            const std::u16string lower = LowerU16(wire);
            std::copy(lower.begin(), lower.end(), l.item.wszFileName);
            l.local = relLocal.empty() ? name : relLocal + "/" + name;
            files.push_back(std::move(l));
        } else if (S_ISDIR(st.st_mode) && name[0] != '.') {
            folders.push_back(name);
        }
    }
    ::closedir(d);
    // The directory is closed before the recursion, so only one is open at a time however deep the
    // tree is. Names compared here share the same folder prefix, which therefore does not affect
    // their order.
    std::sort(files.begin(), files.end(),
              [](const Listed& a, const Listed& b) { return fileNameLess(a.item.wszFileName, b.item.wszFileName); });
    // Folder names use plain byte order, unlike files: "part10" comes before "part9".
    std::sort(folders.begin(), folders.end());
    for (auto& f : files) out->push_back(std::move(f));
    for (const std::string& f : folders)
        ScanFolder(relLocal.empty() ? f : relLocal + "/" + f,
                   (relWire.empty() ? u"" : relWire + u"\\") + U16FromUtf8(f), out);
}

// Runs once per transfer, under the handler lock. A false return leaves the reason in m_status,
// except after a stop request.
bool CFileSender::BuildFileList() {
    std::lock_guard<std::recursive_mutex> lk(m_handlerMu);
    if (!m_files.empty()) {
        m_status = STATUS_INTERNAL;
        return false;
    }
    m_totalSize = 0;
    std::vector<Listed> listed;
    if (!m_singleName.empty()) {
        const int64_t size = PlainFileSize(m_folder + m_singleName);
        // A single file keeps the case of its name on the wire, unlike names from a folder scan.
        const std::u16string wire = U16FromUtf8(m_singleName);
        if (size > 0 && static_cast<uint64_t>(size) < kFourGiB && wire.size() <= kMaxNameChars) {
            Listed l;
            l.item.size = static_cast<uint32_t>(size);
            l.item.compressed = m_compress;
            l.item.mainFile = EqualIgnoringCase(wire, m_mainName) ? 1 : 0;
            std::copy(wire.begin(), wire.end(), l.item.wszFileName);
            l.local = m_singleName;
            listed.push_back(std::move(l));
        }
    } else {
        ScanFolder(std::string(), std::u16string(), &listed);
    }
    if (listed.empty()) {
        m_status = STATUS_FILE_OPEN;
        return false;
    }
    uint64_t total = 0;
    for (size_t i = 0; i < listed.size(); ++i) {
        // The index must equal the position in both m_files and m_local, because replies and job
        // results carry only this number.
        listed[i].item.index = static_cast<uint32_t>(i);
        total += listed[i].item.size;
        m_files.push_back(listed[i].item);
        m_local.push_back(listed[i].local);
    }
    m_totalSize = static_cast<uint32_t>(total);
    m_fileCount = static_cast<uint32_t>(m_files.size());
    // The first file stands in as the main file when none matched the requested name.
    // OnMainConnected sends the result.
    m_mainName = m_files[0].wszFileName;
    for (const FileItem& f : m_files)
        if (f.mainFile) m_mainName = f.wszFileName;
    if (m_compress) {
        m_tempFolder = MakePrivateTempFolder("kvf-send-");
        if (m_tempFolder.empty()) {
            m_status = STATUS_JOB_FAILED;
            return false;
        }
        // The queue must be set before the thread starts, since PostJobResult drops results
        // without one. Tasks are added while the thread already runs.
        m_jobs.SetMessageQueue(&TransferNodePool(), &m_queue);
        m_jobs.StartTasks();
        for (size_t i = 0; i < m_files.size(); ++i) {
            if (StopRequested()) return false;
            const std::string destination = m_tempFolder + m_local[i];
            if (m_local[i].find('/') != std::string::npos) CreateParentFolders(destination);
            m_jobs.AddTask(static_cast<int32_t>(i), m_folder + m_local[i], destination, -1);
        }
        // A focus set before the tasks existed had nothing to reorder, so it is applied now.
        if (m_focus != -1) PrioritizeJobs();
    }
    return true;
}

// Ranks the unprepared files by distance from the focus. With focus 5 and window 2, file 5 gets
// 100, files 6 and 4 get 99, files 7 and 3 get 98, ahead of the bulk jobs at -1.
void CFileSender::PrioritizeJobs() {
    if (m_jobs.TaskCount() == 0 || m_focus < 0 || static_cast<size_t>(m_focus) >= m_files.size()) return;
    const uint32_t focus = static_cast<uint32_t>(m_focus);
    if (!m_files[focus].prepared) m_jobs.SetTaskPriority(static_cast<int32_t>(focus), 100);
    const uint32_t window = m_window.load();
    for (uint32_t i = 1; i <= window; ++i) {
        if (focus + i < m_files.size() && !m_files[focus + i].prepared)
            m_jobs.SetTaskPriority(static_cast<int32_t>(focus + i), 100 - static_cast<int32_t>(i));
        // The check i <= focus keeps the unsigned subtraction from wrapping near the start of the
        // list.
        if (i <= focus && !m_files[focus - i].prepared)
            m_jobs.SetTaskPriority(static_cast<int32_t>(focus - i), 100 - static_cast<int32_t>(i));
    }
}

// Picks a file in two passes, around the focus and then from the start of the list. At most one
// offer is outstanding and none is made while two channels exist. m_pendingOffer stays set after
// the offer is written, until OnItemOfferReply clears it.
void CFileSender::OfferNextFile() {
    if (m_pendingOffer != -1 || m_finished || m_channels.size() >= 2 || !m_listKnown || m_status.load() != 0) return;
    // A file is free when no channel carries it and it has not been sent in full.
    auto free = [&](size_t i) { return m_files[i].fileId == 0 && !Complete(m_files[i]); };
    const size_t n = m_files.size();
    if (m_focus >= 0 && static_cast<size_t>(m_focus) < n) {
        const size_t focus = static_cast<size_t>(m_focus);
        if (free(focus)) {
            m_pendingOffer = m_focus;
        } else {
            const uint32_t window = m_window.load();
            // The nearest file wins, the following one before the preceding one: with focus 5 and
            // window 2 the order is 6, 4, 7, 3.
            for (uint32_t i = 1; i <= window && m_pendingOffer == -1; ++i) {
                if (focus + i < n && free(focus + i))
                    m_pendingOffer = static_cast<int32_t>(focus + i);
                else if (i <= focus && free(focus - i))
                    m_pendingOffer = static_cast<int32_t>(focus - i);
            }
        }
    }
    // Nothing is left around the focus, so it is given up and the first free file is taken. With
    // compression, only files whose copy is ready count here.
    if (m_pendingOffer == -1) {
        m_focus = -1;
        for (size_t i = 0; i < n; ++i) {
            if (free(i) && (!m_compress || m_files[i].prepared)) {
                m_pendingOffer = static_cast<int32_t>(i);
                break;
            }
        }
    }
    // TaskCount includes the running job, so completion is not reported while a copy is being
    // made. m_finished then blocks a second report.
    if (m_pendingOffer == -1 && m_channels.empty() && m_jobs.TaskCount() == 0) {
        bool all = true;
        for (const FileItem& f : m_files) all = all && Complete(f);
        if (all) {
            m_finished = 1;
            Notify(TRANSFER_COMPLETE, 0);
        }
        return;
    }
    // Without a focus, m_focusOnly holds offers back. A pick near the focus whose copy is not
    // ready is not sent either. Both cases drop the pick below, and OnJobDone tries again.
    if (m_focus != -1 || !m_focusOnly.load()) {
        if (m_pendingOffer == -1) return;
        const FileItem& item = m_files[static_cast<size_t>(m_pendingOffer)];
        if (!m_compress || item.prepared) {
            m_processor.WriteItemOffer(m_mainSession, item, item.wszFileName);
            return;
        }
    }
    m_pendingOffer = -1;
}

int CFileSender::OnServerStop(uint32_t, uint32_t, uint16_t) {
    // Once the set is complete, a stop from the server is no failure.
    if (!m_finished) Fail(STATUS_STOPPED);
    return 1;
}

int CFileSender::OnSendStartReply(uint32_t, uint32_t, uint16_t result, const char16_t* name, uint16_t session) {
    if (session != m_mainSession || m_listKnown) return 0;
    if (result != 0) {
        Fail(StatusOfServerResult(result));
        return 1;
    }
    if (name && name[0]) {
        m_name = name;
        Notify(TRANSFER_NAME_KNOWN, 0);
    }
    // Must be set before the call, as OfferNextFile returns at once without it.
    m_listKnown = 1;
    OfferNextFile();
    return 1;
}

int CFileSender::OnItemOfferReply(uint32_t, uint32_t, uint32_t fileId, uint32_t token, uint16_t index, uint16_t result,
                                  uint16_t session) {
    // The index is 16 bits wide and can never equal -1, so a reply with no offer outstanding is
    // ignored.
    if (session != m_mainSession || static_cast<int32_t>(index) != m_pendingOffer) return 0;
    if (result != 0) {
        Fail(StatusOfServerResult(result));
        return 1;
    }
    // File id 0 means "no channel" in the list, so accepting it would make the file look free
    // again.
    if (index >= m_files.size() || fileId == 0 || ChannelOf(fileId)) {
        Fail(STATUS_INTERNAL);
        return 1;
    }
    FileItem& item = m_files[index];
    const std::string path = (m_compress ? m_tempFolder : m_folder) + m_local[index];
    auto* channel = new CFileSendChannel;
    if (!OpenChannel(channel, fileId, token, item.size, path, 1, 0)) {
        // When OpenChannel fails the channel still belongs to this method.
        delete channel;
        Fail(STATUS_INTERNAL);
        return 1;
    }
    item.fileId = fileId;
    item.fileToken = token;
    // Clearing the offer lets a second file be offered while this one is being sent.
    m_pendingOffer = -1;
    OfferNextFile();
    return 1;
}

void CFileSender::OnMainConnected(uint16_t session) {
    m_processor.WriteFileSendStart(session, m_userId, m_checkCode, m_fileGuid, m_totalSize.load(),
                                   static_cast<uint16_t>(m_files.size()), m_mainName.c_str());
}

void CFileSender::OnMainClosed(uint16_t) {
    if (!m_finished) Fail(STATUS_STOPPED);
}

void CFileSender::OnMainCreateFailed(uint16_t) { Fail(STATUS_NO_MAIN_SESSION); }

std::u16string CFileSender::ItemPath(size_t index) const {
    return index < m_local.size() ? U16FromUtf8(m_folder + m_local[index]) : CFileTransfer::ItemPath(index);
}

FileItem* CFileSender::ItemOfFileId(uint32_t fileId) {
    for (FileItem& f : m_files)
        if (f.fileId == fileId) return &f;
    return nullptr;
}

// The channel goes first so that its place counts as free when OfferNextFile runs. Setting done to
// size is what makes Complete true.
void CFileSender::OnChannelDone(uint32_t fileId) {
    RemoveChannel(fileId);
    FileItem* item = ItemOfFileId(fileId);
    if (!item) return;
    item->fileId = 0;
    item->done = item->size;
    m_completedBytes += item->size;
    m_openFailed.erase(item->index);
    Notify(TRANSFER_FILE_DONE, static_cast<uint16_t>(item->index));
    OfferNextFile();
}

void CFileSender::OnChannelFailed(uint32_t fileId) {
    CFileChannel* channel = ChannelOf(fileId);
    if (!channel) return;
    FileItem* item = ItemOfFileId(fileId);
    // A channel that ends with an error after sending its last byte still counts as done.
    if (item && channel->BytesDone() == item->size && channel->State() == CHANNEL_DONE) {
        OnChannelDone(fileId);
        return;
    }
    // Read before RemoveChannel, after which the channel must not be used.
    const uint32_t error = channel->ErrorCode();
    RemoveChannel(fileId);
    if (!item) return;
    item->fileId = 0;
    // Only failures to open the file are counted, and the third for one file ends the transfer.
    // After other errors the file is simply free to be offered again.
    if (error == CHANNEL_ERR_OPEN && ++m_openFailed[item->index] >= kMaxOpenFailures) {
        Fail(STATUS_FILE_OPEN);
        return;
    }
    OfferNextFile();
}

void CFileSender::OnJobDone(uint32_t index) {
    if (index >= m_files.size()) return;
    const int64_t size = PlainFileSize(m_tempFolder + m_local[index]);
    if (size <= 0 || static_cast<uint64_t>(size) >= kFourGiB) {
        OnJobFailed(index);
        return;
    }
    FileItem& item = m_files[index];
    // Swaps the old size for the compressed one: with a total of 1000, a file of 400 that shrinks
    // to 150 leaves 750.
    m_totalSize = m_totalSize.load() + static_cast<uint32_t>(size) - item.size;
    item.size = static_cast<uint32_t>(size);
    item.prepared = 1;
    OfferNextFile();
}

void CFileSender::OnJobFailed(uint32_t) { Fail(STATUS_JOB_FAILED); }

void CFileSender::OnFocus(uint32_t index) {
    if (index >= m_files.size() || static_cast<int32_t>(index) == m_focus) return;
    m_focus = static_cast<int32_t>(index);
    const FileItem& f = m_files[index];
    // Running channels are given up only if the focus file still needs one. If it is already being
    // sent or complete, they carry on.
    if (m_listKnown && f.fileId == 0 && !Complete(f)) {
        std::vector<uint32_t> ids;
        // The ids are copied first because RemoveChannel changes the map being walked.
        for (auto& entry : m_channels) ids.push_back(entry.first);
        for (uint32_t id : ids) {
            CFileChannel* c = ChannelOf(id);
            if (!c) continue;
            // Dropped for the focus file: the channel ends without a failure.
            FileItem* item = ItemOfFileId(id);
            RemoveChannel(id);
            if (item) item->fileId = 0;
        }
    }
    PrioritizeJobs();
    // If an offer is still outstanding this does nothing, and the new focus takes effect after the
    // reply.
    OfferNextFile();
}

}  // namespace kvreelplay

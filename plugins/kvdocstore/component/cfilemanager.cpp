/*
 * Keeps one login session with a file server and a list of upload and download tasks, worked by a
 * single component thread. Public calls send requests through m_processor; a task also gets a
 * deadline for the answer. The thread wakes for session messages, transfer messages or the nearest
 * deadline, and the server's answers end in the On... methods. An accepted task gets a transfer in
 * m_transfer, whose events return as thread messages and go on to the task's owner. m_taskLock
 * guards the task list, and Login needs the session manager that Init stores.
 */
#include "cfilemanager.h"

#include <dirent.h>
#include <sys/stat.h>

#include <QString>
#include <algorithm>
#include <cstring>
#include <vector>

#include "base/guidtext.h"
#include "kvlink/isessionmanager.h"
#include "nexel32/icomponentfactory.h"
#include "platform/registry.h"
#include "platform/utf16.h"
#include "sdk/tracelog.h"

namespace {

constexpr const char* kSrc = "filemanager/filemanager";
// Files above this size are not opened for their picture size; width and height then stay as the
// record had them.
constexpr DWORD kMaxMeasuredBytes = 10000000;

#define FMTRACE(...) KV_TRACE(2, kSrc, __VA_ARGS__)

// Extensions whose uploads go out with the compress flag set. They are upper case because
// FillFromFile upper-cases the extension and the comparison is exact: report.docx gives DOCX and
// flag 1, photo.jpg gives JPG and flag 0.
const char16_t* const kCompressedTypes[] = {u"EMF", u"BMP", u"WMF", u"MHT",  u"HTM",  u"TXT", u"PDF",
                                            u"DOC", u"PPT", u"XLS", u"DOCX", u"PPTX", u"XLSX"};

std::string GuidText(const GUID& id) {
    char text[64] = {};
    GuidToString(&id, text, static_cast<int>(sizeof(text)));
    return text;
}

// A null path becomes an empty string.
std::string LocalPath(const char16_t* path) { return path ? platform::Utf16ToUtf8Lossy(path) : std::string(); }

// Looks at the first unit only, which is enough for records that start out zeroed.
template <size_t N>
bool FieldEmpty(const char16_t (&field)[N]) {
    return field[0] == 0;
}

// Cuts text that is too long and terminates the field in every case: with N = 4, "abcdef" is
// stored as "abc".
template <size_t N>
void SetField(char16_t (&field)[N], const std::u16string& text) {
    const size_t n = std::min(text.size(), N - 1);
    std::copy(text.begin(), text.begin() + n, field);
    field[n] = 0;
}

// lstat reports a symbolic link as itself, so links are refused along with folders. On success the
// caller can read the size from st.
bool RegularFile(const std::string& path, struct stat* st) {
    return ::lstat(path.c_str(), st) == 0 && S_ISREG(st->st_mode);
}

}  // namespace

const char16_t kFileServerTimeoutKeyPath[] = u"SOFTWARE\\Velmora\\VelmoraDesktop\\Network";

// A value that is missing, of the wrong type or size, or out of range is replaced by the default;
// it is not clamped to the nearest limit.
DWORD ReadFileServerTimeoutMs() {
    platform::HKEY key = nullptr;
    if (platform::RegOpenKeyExW(platform::HKEY_CURRENT_USER, kFileServerTimeoutKeyPath, platform::KEY_READ, &key) !=
        platform::ERROR_SUCCESS)
        return kDefaultFileServerTimeoutMs;
    DWORD type = 0;
    DWORD value = 0;
    // Goes in as the room in value and comes back as the bytes stored, so the check below also
    // catches a value of another length.
    DWORD size = sizeof(value);
    const LONG rc =
        platform::RegQueryValueExW(key, u"FileServerTimeout", &type, reinterpret_cast<BYTE*>(&value), &size);
    // Closed before the checks, so both returns below leave no open key.
    platform::RegCloseKey(key);
    if (rc != platform::ERROR_SUCCESS || type != platform::REG_DWORD || size != sizeof(value) ||
        value < kMinFileServerTimeoutMs || value > kMaxFileServerTimeoutMs)
        return kDefaultFileServerTimeoutMs;
    return value;
}

// One upload or download from its request to its closing. It stays in m_tasks after it completes
// or fails, so the owner can still query it, until it is closed, its file is deleted or Logout
// drops it.
struct CFileManager::FILETASKITEM {
    DWORD id = 0;
    // Zero until m_transfer has made a sender or receiver for the task; the methods below use zero
    // as the test for "no transfer yet".
    DWORD transferId = 0;
    // 1 for an upload, 0 for a download; server answers look at it so that a send answer cannot be
    // taken by a download of the same GUID.
    int upload = 0;
    // Code of the last failure seen by this class. GetStatus returns it when the transfer itself
    // has nothing to report.
    DWORD error = 0;
    // 1 for SaveFile: once the bytes are sent, the record must still be added on the server before
    // the task is complete. 0 for SendFile, which ends with the transfer.
    DWORD saveInServer = 0;
    // Upper case without the dot, compared with kCompressedTypes.
    std::u16string extension;
    // Its Guid is the key by which server answers find the task; CheckCode, ServerAppID and
    // ServerAddrLink are filled from the answer.
    WFILELISTITEM record{};
    GRAIN_NOTIFY owner{};
    // The file or folder to send for an upload, the target folder for a download.
    std::u16string localPath;
    std::u16string mainFileName;
    // When not zero, it takes the place of the count that the transfer reports.
    WORD subFileCount = 0;
    DWORD resume = 0;
    std::u16string saveAsName;
    // A focus asked for before the transfer exists is kept in these three fields; -1 means none is
    // kept.
    int focusIndex = -1;
    DWORD focusWindow = 0;
    DWORD focusOnly = 0;
    // Waiting for the server's answer until the deadline.
    bool waiting = false;
    // A tick value from Now(), meaningful only while waiting is set. It may wrap past zero, so it
    // is compared by signed difference.
    DWORD deadline = 0;
};

// The registry is read at construction; Login and AwaitAnswer add the resulting time to Now() to
// get their deadlines.
CFileManager::CFileManager(IUnknown* outer, IUnknown* host) : CFrameUnknown(u"FileManager", outer, host) {
    m_timeoutMs = ReadFileServerTimeoutMs();
}

CFileManager::~CFileManager() {
    // Logout comes first because it still needs both interfaces: it destroys transfers through
    // m_transfer and closes the session through m_sessions.
    Logout();
    if (m_transfer) m_transfer->Release();
    m_transfer = nullptr;
    if (m_sessions) m_sessions->Release();
    m_sessions = nullptr;
}

// A host is required because Init gets the component factory from it. Without one the result is
// null and E_FAIL; hr itself may be null.
FRAMEWORKSDK::INonDelegatingUnknown* CFileManager::Create(IUnknown* outer, IUnknown* host, HRESULT* hr) {
    if (!host) {
        if (hr) *hr = E_FAIL;
        return nullptr;
    }
    if (hr) *hr = S_OK;
    return new CFileManager(outer, host);
}

HRESULT CFileManager::NonDelegatingQueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    if (iid == IID_IFileManager) return GetInterface(static_cast<IFileManager*>(this), out);
    return CFrameUnknown::NonDelegatingQueryInterface(iid, out);
}

// ---- set-up ----

HRESULT CFileManager::Init(IUnknown* sessions, ReelplayMarshal marshal, DWORD, DWORD) {
    if (!sessions) return E_POINTER;
    void* p = nullptr;
    HRESULT hr = sessions->QueryInterface(IID_ISessionManager2, &p);
    if (FAILED(hr) || !p) {
        FMTRACE("File manager initialize failed,query session manager interface failed,hr = %d.\n",
                static_cast<int>(hr));
        return FAILED(hr) ? hr : E_FAIL;
    }
    // The earlier session manager is let go only once the new one is in hand, so a failed query
    // above leaves the old one in place.
    if (m_sessions) m_sessions->Release();
    m_sessions = static_cast<ISessionManager2*>(p);

    IComponentFactory* factory = nullptr;
    IUnknown* host = GetHost();
    hr = host ? host->QueryInterface(IID_IComponentFactory, reinterpret_cast<void**>(&factory)) : E_FAIL;
    if (SUCCEEDED(hr) && factory) {
        // The old transfer component goes before the new one is made; if that fails, m_transfer
        // stays null and the other methods treat it as absent.
        if (m_transfer) m_transfer->Release();
        m_transfer = nullptr;
        hr = factory->CreateComponent(CLSID_Kvreelplay, IID_IKvreelplay2, nullptr,
                                      reinterpret_cast<void**>(&m_transfer));
        factory->Release();
        // Success without an object counts as failure, so m_transfer can be used without a check
        // at the end.
        if (SUCCEEDED(hr) && !m_transfer) hr = E_FAIL;
    } else if (SUCCEEDED(hr)) {
        hr = E_FAIL;
    }
    if (FAILED(hr)) {
        m_transfer = nullptr;
        FMTRACE("File manager initialize failed,create kvreelplay2 component failed,hr = %d.\n", static_cast<int>(hr));
        return hr;
    }
    m_transfer->Init(sessions, marshal);
    return hr;
}

void CFileManager::ClearPasswords() {
    // Overwritten before they are dropped, so no copy stays in freed memory.
    std::fill(m_userPassword.begin(), m_userPassword.end(), '\0');
    std::fill(m_roomPassword.begin(), m_roomPassword.end(), '\0');
    m_userPassword.clear();
    m_roomPassword.clear();
}

// Stores the login data, starts the thread and begins making a session. The login request itself
// goes out later, when the session reports SESSION_EVENT_CREATED, and the outcome reaches the sink
// through OnLoginResult. A return of 0 therefore means only that the attempt is under way.
HRESULT CFileManager::Login(WORD appId, const char* serverAddr, const char* roomNodeId, DWORD roomId,
                            DWORD loginNameType, const char* userNodeId, const char16_t* userName,
                            const char* userPassword, const char* roomPassword, IFileListNotify* sink) {
    if (!m_sessions) return E_UNEXPECTED;
    if (!serverAddr || !roomNodeId || !userNodeId || !userName) return E_POINTER;
    // Logout leaves this at 1, and the thread would leave its loop at once if it were still set.
    m_stopFlag = 0;
    // The thread must exist before the session does, since its id goes into the session's notify
    // below.
    if (!StartThread(true)) return E_FAIL;
    m_appId = appId;
    m_serverAddr = serverAddr;
    m_roomNodeId = roomNodeId;
    m_roomId = roomId;
    m_loginNameType = loginNameType;
    m_userNodeId = userNodeId;
    m_userName = userName;
    // Passwords of an earlier login never go to this server.
    ClearPasswords();
    if (userPassword) m_userPassword = userPassword;
    if (roomPassword) m_roomPassword = roomPassword;
    // No reference is taken here, so the sink has to stay alive until Logout clears the pointer.
    m_sink = sink;
    m_processor.Init(m_sessions, this);
    GRAIN_NOTIFY notify = MakeThreadNotify(GetThreadID(), FILEMGR_MSG_SESSION);
    // The deadline is set before the flag because the thread reads the flag first, and both before
    // the session is made, so that its earliest events already find a login under way.
    m_loginDeadline = Now() + m_timeoutMs.load();
    m_loginWaiting = true;
    WORD session = 0;
    {
        // Held until the id is stored. HandleSessionEvents passes through the same lock, so an
        // event that arrives during CreateSession is not compared with an old m_sessionId.
        std::lock_guard<std::mutex> hold(m_sessionMu);
        session = m_sessions->CreateSession(m_serverAddr.c_str(), 0, appId, &notify);
        m_sessionId = session;
    }
    // Zero means no session was made; the flag is dropped so that the timeout check does not go on
    // waiting for this login.
    if (session == 0) {
        m_loginWaiting = false;
        return E_FAIL;
    }
    // The thread may be in a wait worked out before this login; the message makes it count the new
    // deadline.
    WakeThread();
    return 0;
}

// Stops the thread before it touches tasks and session, so the clean-up does not run beside a
// handler. With no session left, the logout and close steps are skipped.
HRESULT CFileManager::Logout() {
    if (GetThreadID() != 0 && GetThreadID() == platform::CurrentThreadId()) {
        // It would wait for its own thread: refused.
        FMTRACE("FileManager::Logout refused on the component thread.\n");
        return E_UNEXPECTED;
    }
    // Set before StopThread so that the loops in ThreadProcEx and HandleSessionEvents end; with
    // the sink cleared, a handler that loads it from now on makes no call.
    m_stopFlag = 1;
    m_sink = nullptr;
    // The thread leaves its loop at its next look (WM_QUIT and the stop
    // event); a handler under way ends first.
    StopThread();
    // Owners get no notice for tasks dropped here; their transfers are destroyed.
    DropAllTasks();
    m_loginWaiting = false;
    // Takes the id and leaves zero in one step, so two paths cannot both close the same session,
    // and later requests find none.
    const WORD session = m_sessionId.exchange(0);
    if (session != 0 && m_sessions) {
        // The logout has to be sent while the session is still open; what is left unsent is
        // discarded after the close.
        m_processor.SendLogout(session);
        m_sessions->CloseSession(session);
        m_processor.DiscardPending(session);
    }
    m_processor.FreeBuffers();
    ClearPasswords();
    return 0;
}

// ---- component thread ----

void CFileManager::SetClock(std::function<DWORD()> clock) { m_clock = std::move(clock); }

// A 32-bit count of milliseconds, which for the system clock wraps after about 49.7 days; hence
// the signed differences wherever deadlines are tested.
DWORD CFileManager::Now() const { return m_clock ? m_clock() : platform::GetTickCount(); }

// ThreadProcEx has no branch for this message. Its arrival alone ends the wait, after which the
// loop checks the timeouts and works out a new wait. Without a running thread nothing is posted.
void CFileManager::WakeThread() {
    if (DWORD id = GetThreadID()) platform::PostThreadMessage(id, FILEMGR_MSG_CHECK_TIME, 0, 0);
}

// With a clock from SetClock the thread waits without limit, so this is how a moved clock gets
// noticed.
void CFileManager::CheckTimeNow() { WakeThread(); }

// Gives the time to the nearest deadline, or INFINITE when nothing is waiting. With now at 1000,
// the login due at 6000 and a task due at 4000, the result is 3000.
DWORD CFileManager::NextWaitMs() {
    // A test clock moves only when told: the thread then waits for a message.
    if (m_clock) return INFINITE;
    const DWORD now = Now();
    DWORD wait = INFINITE;
    auto consider = [&](DWORD deadline) {
        // The subtraction holds across the wrap: now 0xFFFFFFF0 and deadline 0x10 give 0x20, or 32
        // ms. A negative result is a deadline already passed and makes the wait 0.
        const int32_t left = static_cast<int32_t>(deadline - now);
        wait = std::min<DWORD>(wait, left <= 0 ? 0 : static_cast<DWORD>(left));
    };
    if (m_loginWaiting) consider(m_loginDeadline);
    // Other threads add and remove tasks while this one walks the list.
    GRAINLIB::WAutoLock hold(&m_taskLock);
    for (const auto& t : m_tasks)
        if (t->waiting) consider(t->deadline);
    return wait;
}

// Each round waits, handles at most one message and then checks the deadlines. Session and
// transfer handlers run here one after another, never side by side.
unsigned CFileManager::ThreadProcEx() {
    MSG msg{};
    while (!m_stopFlag) {
        const int r = WaitForStopOrMessage(NextWaitMs(), &msg);
        if (r == kStopped || m_stopFlag) break;
        if (r == kMessage) {
            if (msg.message == WM_QUIT) break;
            if (msg.message == FILEMGR_MSG_SESSION) {
                HandleSessionEvents(static_cast<WORD>(msg.lParam));
            } else if (msg.message == FILEMGR_MSG_TRANSFER) {
                // The low word is the transfer id and the high word the parameter: 0x00030007
                // means transfer 7 with parameter 3.
                const DWORD l = static_cast<DWORD>(msg.lParam);
                HandleTransferEvent(static_cast<DWORD>(msg.wParam), static_cast<WORD>(l & 0xFFFFu),
                                    static_cast<WORD>(l >> 16));
            }
        }
        // Runs after each kind of wake-up, so a steady flow of messages cannot hold back an
        // expired deadline.
        if (!m_stopFlag) CheckTimeouts();
    }
    return 0;
}

// Takes events until none is left, so several queued ones are dealt with on a single message.
// Events of a session that is no longer the current one are still released but not acted on.
void CFileManager::HandleSessionEvents(WORD sessionId) {
    if (!m_sessions || sessionId == 0) return;
    // A session still being made: its id is stored first.
    { std::lock_guard<std::mutex> hold(m_sessionMu); }
    while (!m_stopFlag) {
        SESSION_EVENT* e = m_sessions->GetSessionEvent(sessionId);
        if (!e) break;
        // Copied now because the event must not be read once it has been released.
        const DWORD kind = e->kind;
        const WORD id = e->sessionId;
        if (kind == SESSION_EVENT_DATA) {
            // The data belongs to the event, so it is processed before the release below.
            if (id == m_sessionId.load()) m_processor.ProcessMsg(e->data, e->length);
            m_sessions->ReleaseSessionEvent(sessionId, e);
            continue;
        }
        m_sessions->ReleaseSessionEvent(sessionId, e);
        if (id != m_sessionId.load()) continue;  // a session given up already
        switch (kind) {
            case SESSION_EVENT_CREATED:
                FMTRACE("Session Created,SessionID = %d.\n", static_cast<int>(id));
                if (FAILED(m_processor.SendLogin(m_roomNodeId.c_str(), m_roomId, m_loginNameType, m_userNodeId.c_str(),
                                                 m_userName.c_str(), m_userPassword.c_str(), m_roomPassword.c_str(),
                                                 id)))
                    m_loginDeadline = Now();  // it did not go out: fails at the look below
                break;
            case SESSION_EVENT_CREATE_FAILED:
                FMTRACE("Session Create Failed,SessionID = %d.\n", static_cast<int>(id));
                // SessionLost closes the session, so the loop ends here and asks it for no more
                // events.
                SessionLost(id, FILEMGR_LOGIN_SESSION_FAILED);
                return;
            case SESSION_EVENT_CLOSED:
                FMTRACE("Session Closed,SessionID = %d.\n", static_cast<int>(id));
                SessionLost(id, FILEMGR_LOGIN_SESSION_CLOSED);
                return;
            case SESSION_EVENT_WRITABLE:
                m_processor.FlushPending(id);
                break;
            default:
                break;
        }
    }
}

// Common end for a session that could not be made, was closed, or got no login answer in time. The
// sink hears of it through OnLoginResult even after an earlier successful login, with the user id
// and rights last stored.
void CFileManager::SessionLost(WORD sessionId, DWORD result) {
    m_loginWaiting = false;
    // The session is gone before the sink hears it: requests it makes fail.
    m_processor.DiscardPending(sessionId);
    if (m_sessions) m_sessions->CloseSession(sessionId);
    m_sessionId = 0;
    if (IFileListNotify* sink = m_sink.load())
        sink->OnLoginResult(m_userId.load(), m_right.load(), m_enableSaveFile.load(), result);
    // Answers on this session will not come: its waiting tasks fail now.
    GRAINLIB::WAutoLock hold(&m_taskLock);
    // The owners are not told here. Pulling the deadline to the present leaves that to
    // CheckTimeouts; tasks that are not waiting are left alone.
    const DWORD now = Now();
    for (auto& t : m_tasks)
        if (t->waiting) t->deadline = now;
}

// Ends a login whose answer is overdue, then fails each overdue task with FILEMGR_ERR_GENERAL. A
// deadline equal to now counts as passed.
void CFileManager::CheckTimeouts() {
    const DWORD now = Now();
    if (m_loginWaiting && static_cast<int32_t>(now - m_loginDeadline.load()) >= 0) {
        const WORD session = m_sessionId.load();
        FMTRACE("FileManager::Login got no answer in time,SessionID = %d.\n", static_cast<int>(session));
        if (session != 0) {
            SessionLost(session, FILEMGR_LOGIN_SESSION_FAILED);
        } else {
            m_loginWaiting = false;
        }
    }
    // Taken after SessionLost, so the sink called there does not run under a lock held by this
    // method.
    GRAINLIB::WAutoLock hold(&m_taskLock);
    std::vector<DWORD> expired;
    for (const auto& t : m_tasks)
        if (t->waiting && static_cast<int32_t>(now - t->deadline) >= 0) expired.push_back(t->id);
    // An owner may close tasks from its callback: each is looked up anew.
    for (DWORD id : expired) {
        FILETASKITEM* t = FindTask(id);
        // The task may have been closed by the callback of one before it, or may no longer be
        // waiting.
        if (!t || !t->waiting) continue;
        FMTRACE("FileManager::Task %u got no answer in time.\n", static_cast<unsigned>(id));
        t->waiting = false;
        FailTask(*t, FILEMGR_ERR_GENERAL);
    }
}

// ---- list operations ----

HRESULT CFileManager::AddDir(const GUID* folder, const GUID* parent, const char16_t* name) {
    // Read once, so the check and the request below use the same session even if it is lost in
    // between.
    const WORD session = m_sessionId.load();
    if (session == 0) return E_FAIL;
    // Missing arguments are ignored and reported as 0; only a missing session gives E_FAIL.
    if (!folder || !name || !parent) return 0;
    WFILELISTITEM item{};
    item.Guid = *folder;
    item.GuidParent = *parent;
    // A name longer than the field is cut to fit.
    SetField(item.FileDisplayName, std::u16string(name));
    item.CreatorID = m_userId.load();
    item.FileType = 0;
    item.ServerAppID = m_appId;
    m_processor.SendAddDir(item, session);
    return 0;
}

HRESULT CFileManager::DelDir(const GUID* folder) {
    const WORD session = m_sessionId.load();
    if (session == 0) return E_FAIL;
    // A null folder sends nothing and still returns 0, unlike DelFile, which answers E_POINTER.
    if (folder) m_processor.SendDelDir(*folder, session);
    return 0;
}

HRESULT CFileManager::DelFile(const GUID* file) {
    if (!file) return E_POINTER;
    const WORD session = m_sessionId.load();
    if (session == 0) return E_FAIL;
    {
        GRAINLIB::WAutoLock hold(&m_taskLock);
        // The first task for this file is closed along with its transfer before the server is
        // asked to delete it; its owner gets no notice.
        if (FILETASKITEM* t = FindTaskByGuid(*file)) RemoveTask(t);
    }
    m_processor.SendDelFile(*file, session);
    return 0;
}

HRESULT CFileManager::RenameFile(const GUID* entry, const char16_t* newName) {
    if (!entry) return E_POINTER;
    const WORD session = m_sessionId.load();
    if (session == 0) return E_FAIL;
    m_processor.SendRename(*entry, newName, session);
    return 0;
}

HRESULT CFileManager::MoveFile(const GUID* entry, const GUID* newParent) {
    if (!entry || !newParent) return E_POINTER;
    const WORD session = m_sessionId.load();
    if (session == 0) return E_FAIL;
    m_processor.SendMoveFile(*entry, *newParent, session);
    return 0;
}

HRESULT CFileManager::GetFileList() {
    const WORD session = m_sessionId.load();
    if (session == 0) return E_FAIL;
    m_processor.SendGetFileList(session);
    return 0;
}

// ---- server messages ----

DWORD CFileManager::OnLoginRep(DWORD userId, DWORD result, DWORD right, DWORD enableSaveFile) {
    FMTRACE("FileManager::Login Response,UserID = %d,Result = %d,EnableFiles = %d.\n", static_cast<int>(userId),
            static_cast<int>(result & 0xFFFFu), static_cast<int>(enableSaveFile));
    // Any answer ends the login deadline, whether the login was accepted or refused.
    m_loginWaiting = false;
    IFileListNotify* sink = m_sink.load();
    // Only the low 16 bits hold the result code, here and in the other answers.
    if ((result & 0xFFFFu) != 0) {
        // The refused session is given up before the sink is told, so a request made from that
        // callback finds no session and fails.
        const WORD session = m_sessionId.exchange(0);
        if (session != 0 && m_sessions) {
            m_processor.DiscardPending(session);
            m_sessions->CloseSession(session);
        }
        if (sink)
            sink->OnLoginResult(userId, static_cast<BYTE>(right), static_cast<int>(enableSaveFile),
                                MapFileServerResult(result));
        return 0;
    }
    if (sink) sink->OnLoginResult(userId, static_cast<BYTE>(right), static_cast<int>(enableSaveFile), 0);
    // Kept for later calls: SaveFile is refused while m_enableSaveFile is 0, and m_userId goes
    // into new folder and upload records and into the transfers.
    m_enableSaveFile = static_cast<int>(enableSaveFile);
    m_userId = userId;
    m_right = static_cast<BYTE>(right);
    return 1;
}

// This method and the next three hand the server's news straight to the sink, if there is one.
// They touch no task and return 1 either way.
DWORD CFileManager::OnAddFile(const WFILELISTITEM* item) {
    if (IFileListNotify* sink = m_sink.load()) sink->OnAddFile(item);
    return 1;
}

DWORD CFileManager::OnDelFile(const GUID* id) {
    if (IFileListNotify* sink = m_sink.load()) sink->OnDelFile(id);
    return 1;
}

DWORD CFileManager::OnAddDir(const WFILELISTITEM* item) {
    if (IFileListNotify* sink = m_sink.load()) sink->OnAddDir(item);
    return 1;
}

DWORD CFileManager::OnDelDir(const GUID* id) {
    if (IFileListNotify* sink = m_sink.load()) sink->OnDelDir(id);
    return 1;
}

DWORD CFileManager::OnRenameRep(const GUID* id, const char16_t* newName, DWORD result) {
    if (IFileListNotify* sink = m_sink.load()) sink->OnRenameRep(*id, newName, static_cast<WORD>(result & 0xFFFFu));
    return 1;
}

DWORD CFileManager::OnMoveFileRep(const GUID* id, const GUID* newParent, DWORD result) {
    if (IFileListNotify* sink = m_sink.load())
        sink->OnMoveFileRep(*id, *newParent, static_cast<WORD>(result & 0xFFFFu));
    return 1;
}

// ---- tasks ----

CFileManager::FILETASKITEM* CFileManager::FindTask(DWORD taskId) {
    // The caller holds m_taskLock. The pointer stays good while other tasks come and go, but not
    // after this task is removed.
    for (auto& t : m_tasks)
        if (t->id == taskId) return t.get();
    return nullptr;
}

// Nothing stops two tasks from having the same GUID; the first in the list is returned.
CFileManager::FILETASKITEM* CFileManager::FindTaskByGuid(const GUID& id) {
    for (auto& t : m_tasks)
        if (t->record.Guid == id) return t.get();
    return nullptr;
}

// Events carry 16 bits of the id, so only those are compared: transfer 0x10005 is found by 5. Zero
// is refused because it would match a task that has no transfer yet.
CFileManager::FILETASKITEM* CFileManager::FindTaskByTransfer(DWORD transferId) {
    if (transferId == 0) return nullptr;
    for (auto& t : m_tasks)
        if ((t->transferId & 0xFFFFu) == transferId) return t.get();
    return nullptr;
}

// Needs m_taskLock held. The transfer is destroyed first, while its id is still known; afterwards
// the task pointer is dangling.
void CFileManager::RemoveTask(FILETASKITEM* task) {
    if (task->transferId != 0 && m_transfer) m_transfer->Destroy(static_cast<int>(task->transferId));
    m_tasks.remove_if([task](const std::unique_ptr<FILETASKITEM>& t) { return t.get() == task; });
}

void CFileManager::DropAllTasks() {
    GRAINLIB::WAutoLock hold(&m_taskLock);
    for (auto& t : m_tasks)
        if (t->transferId != 0 && m_transfer) m_transfer->Destroy(static_cast<int>(t->transferId));
    m_tasks.clear();
}

size_t CFileManager::TaskCount() {
    GRAINLIB::WAutoLock hold(&m_taskLock);
    return m_tasks.size();
}

void CFileManager::NotifyTaskOwner(const FILETASKITEM& task, DWORD event, DWORD param) {
    // Owner and id are copied because a callback may close the task, after which the reference
    // must not be used.
    const GRAIN_NOTIFY owner = task.owner;
    const DWORD id = task.id;
    switch (owner.kind) {
        // An event object can only be signalled, so its owner learns neither the task nor what
        // happened and has to ask with GetStatus.
        case GRAIN_NOTIFY_EVENT:
            GrainNotify(owner, 0, 0);
            break;
        case GRAIN_NOTIFY_THREAD:
        case GRAIN_NOTIFY_WINDOW:
            // Both values share one parameter, 16 bits each: parameter 3 for task 7 becomes
            // 0x00030007. A callback owner below gets the two separately.
            GrainNotify(owner, event, static_cast<LPARAM>(((param & 0xFFFFu) << 16) | (id & 0xFFFFu)));
            break;
        case GRAIN_NOTIFY_CALLBACK:
            // (message, event, task id, param, extra value)
            GrainNotify(owner, event, static_cast<LPARAM>(id), nullptr, param);
            break;
        default:
            break;
    }
}

// The code is stored before the owner is told, so GetStatus can give it from inside the callback.
// The task stays listed, but the owner may close it there, so callers do not touch it afterwards.
void CFileManager::FailTask(FILETASKITEM& task, DWORD error) {
    task.error = error;
    task.waiting = false;
    NotifyTaskOwner(task, TRANSFER_FAILED, 0);
}

// Arms the deadline for one server answer: at 5000 with a time limit of 10000 it falls at 15000.
// It serves the first request of a task and again the add-file request after a SaveFile upload.
void CFileManager::AwaitAnswer(FILETASKITEM& task, HRESULT sent) {
    task.waiting = true;
    task.deadline = Now() + m_timeoutMs.load();
    // E_PENDING counts as on its way. Any other failure makes the deadline fall due now, so the
    // component thread reports it rather than this call, whose caller may not have the task id
    // yet.
    if (FAILED(sent) && sent != E_PENDING) task.deadline = Now();
    // The thread looks at its deadlines again.
    WakeThread();
}

// Called right after transferId is set, to hand over a focus that SetFocus could only keep until
// then.
void CFileManager::ApplyKeptFocus(FILETASKITEM& task) {
    if (task.focusIndex != -1 && m_transfer)
        m_transfer->SetFocus(static_cast<int>(task.transferId), task.focusIndex, task.focusWindow, task.focusOnly);
}

// Uploads under a GUID alone; the end of the transfer is the end of the task. Returns the task id,
// or 0 when the upload is refused.
DWORD CFileManager::SendFile(const GUID* file, const char16_t* localPath, const char16_t* mainFileName,
                             const GRAIN_NOTIFY* owner) {
    if (!file || m_sessionId.load() == 0) return 0;
    auto task = std::make_unique<FILETASKITEM>();
    task->record.Guid = *file;
    task->saveInServer = 0;
    return PrepareUpload(std::move(task), localPath, mainFileName, owner);
}

// Uploads and then has the whole record added on the server. This needs a login that allowed
// saving, otherwise the result is 0.
DWORD CFileManager::SaveFile(const WFILELISTITEM* record, const char16_t* localPath, const char16_t* mainFileName,
                             const GRAIN_NOTIFY* owner) {
    if (!record || m_sessionId.load() == 0 || m_enableSaveFile.load() == 0) return 0;
    auto task = std::make_unique<FILETASKITEM>();
    task->record = *record;
    task->saveInServer = 1;
    task->subFileCount = record->SubFileCount;
    return PrepareUpload(std::move(task), localPath, mainFileName, owner);
}

// Fills the record from the disk, queues the task and asks the server for permission; the sender
// is made only when OnSendFileRep gets the answer. The disk work is done before the lock is taken,
// so it does not hold up the component thread.
DWORD CFileManager::PrepareUpload(std::unique_ptr<FILETASKITEM> task, const char16_t* path,
                                  const char16_t* mainFileName, const GRAIN_NOTIFY* owner) {
    if (!path || !owner || path[0] == 0) return 0;
    const std::string local = LocalPath(path);
    struct stat st {};
    // lstat does not follow links, so a path that is itself a link is neither folder nor regular
    // file below and is refused.
    if (::lstat(local.c_str(), &st) != 0) return 0;
    task->record.CreatorID = m_userId.load();
    task->upload = 1;
    task->localPath = path;
    if (mainFileName) task->mainFileName = mainFileName;
    task->owner = *owner;
    bool filled = false;
    if (S_ISDIR(st.st_mode)) {
        // The first usable file in the folder supplies the details; a main file, when named, then
        // fills only the record fields still empty, and the upload is refused if it is not a
        // regular file.
        filled = FillFromFolder(*task, local);
        if (filled && mainFileName && mainFileName[0]) {
            std::string folder = local;
            if (folder.back() != '/') folder += '/';
            filled = FillFromFile(*task, folder + LocalPath(mainFileName), true);
        }
    } else if (S_ISREG(st.st_mode)) {
        if (static_cast<DWORD>(st.st_size) == 0) return 0;
        filled = FillFromFile(*task, local, false);
    }
    if (!filled) return 0;
    // The display name falls back to the file name. The copy takes the size of the display field,
    // so FileName must be at least that large.
    if (FieldEmpty(task->record.FileDisplayName))
        std::memcpy(task->record.FileDisplayName, task->record.FileName, sizeof(task->record.FileDisplayName));
    task->focusIndex = -1;
    task->focusWindow = 0;
    task->focusOnly = 0;
    // Held until the task is queued and armed: the answer is handled under the same lock, so it
    // cannot meet a half-prepared task.
    GRAINLIB::WAutoLock hold(&m_taskLock);
    // The reference stays valid after the move, because only the owning pointer changes hands, not
    // the object.
    FILETASKITEM& t = *task;
    t.id = m_nextTaskId++;
    m_tasks.push_back(std::move(task));
    AwaitAnswer(t, m_processor.SendFileReq(t.record.Guid, t.saveInServer, m_sessionId.load()));
    return t.id;
}

// Uses the first file in sorted order that can serve, and fails when there is none. The order is
// by bytes, so B.png comes before a.png.
bool CFileManager::FillFromFolder(FILETASKITEM& task, const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return false;
    std::vector<std::string> names;
    while (dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    // The listing's order is the file system's: take the names in order.
    std::sort(names.begin(), names.end());
    std::string base = folder;
    if (base.back() != '/') base += '/';
    for (const std::string& name : names) {
        struct stat st {};
        const std::string path = base + name;
        // Subfolders and links are passed over, and so are empty files and those whose size does
        // not fit in 32 bits.
        if (!RegularFile(path, &st)) continue;
        if (st.st_size == 0 || static_cast<uint64_t>(st.st_size) >= (1ull << 32)) continue;
        if (FillFromFile(task, path, false)) return true;
    }
    return false;
}

// Record fields that already hold something are kept, so the order of calls decides which file
// wins. /data/Plan.v2.docx gives the name Plan.v2 and the extension DOCX.
bool CFileManager::FillFromFile(FILETASKITEM& task, const std::string& path, bool onlyEmpty) {
    struct stat st {};
    if (!RegularFile(path, &st)) return false;
    WFILELISTITEM& r = task.record;
    // Measured only while the record has neither width nor height, so sizes given by the caller
    // stand.
    if (static_cast<DWORD>(st.st_size) <= kMaxMeasuredBytes && r.FileWidth == 0 && r.FileHeight == 0) {
        int w = 0;
        int h = 0;
        if (MeasureImageFile(path, &w, &h)) {
            r.FileWidth = static_cast<WORD>(w & 0xFFFF);
            r.FileHeight = static_cast<WORD>(h & 0xFFFF);
        }
    }
    const size_t slash = path.rfind('/');
    // The path must contain a folder part; a bare a.txt is refused.
    if (slash == std::string::npos) return false;
    std::u16string name = QString::fromStdString(path.substr(slash + 1)).toStdU16String();
    const size_t dot = name.rfind(u'.');
    if (dot != std::u16string::npos) {
        const std::u16string ext = QString::fromStdU16String(name.substr(dot + 1)).toUpper().toStdU16String();
        if (FieldEmpty(r.FileExName)) SetField(r.FileExName, ext);
        // Set on each call, unlike the record fields, so it follows the file read last: with a
        // main file, that one decides about compression.
        task.extension = ext;
        name.resize(dot);
    }
    if (FieldEmpty(r.FileName)) SetField(r.FileName, name);
    (void)onlyEmpty;  // every field above is only set while empty
    return true;
}

// Queues a download and asks the server for it. Null arguments or a missing transfer component
// come back as an error code in the DWORD, a missing session as 0, so a caller has to tell both
// from a task id.
DWORD CFileManager::RecvFile(const GUID* file, DWORD checkCode, DWORD serverAppId, const char* serverAddrLink,
                             const char16_t* localFolder, const char16_t* saveAsName, DWORD resume,
                             const GRAIN_NOTIFY* owner) {
    if (!file || !serverAddrLink || !localFolder || !owner) return static_cast<DWORD>(E_POINTER);
    if (!m_transfer) return static_cast<DWORD>(E_UNEXPECTED);
    const WORD session = m_sessionId.load();
    if (session == 0) return 0;
    auto task = std::make_unique<FILETASKITEM>();
    task->record.Guid = *file;
    task->upload = 0;
    task->owner = *owner;
    task->localPath = localFolder;
    if (saveAsName) task->saveAsName = saveAsName;
    task->resume = resume;
    // Held across queueing and sending, as in PrepareUpload, so the answer finds a finished task.
    GRAINLIB::WAutoLock hold(&m_taskLock);
    FILETASKITEM& t = *task;
    t.id = m_nextTaskId++;
    m_tasks.push_back(std::move(task));
    AwaitAnswer(t,
                m_processor.SendRecvFileReq(t.record.Guid, checkCode, serverAppId & 0xFFFFu, serverAddrLink, session));
    return t.id;
}

DWORD CFileManager::OnSendFileRep(const GUID* id, DWORD result, DWORD checkCode, DWORD srvAppId,
                                  const char* srvAddrLink) {
    FMTRACE("FileManager::Send File Reponse,File GUID = %s,Result = %d.\n", GuidText(*id).c_str(),
            static_cast<int>(result & 0xFFFFu));
    GRAINLIB::WAutoLock hold(&m_taskLock);
    FILETASKITEM* t = nullptr;
    // The test for no transfer keeps this answer away from a SaveFile task of the same GUID that
    // has sent its bytes and now waits for the add-file answer.
    for (auto& task : m_tasks)
        if (task->upload && task->waiting && task->transferId == 0 && task->record.Guid == *id) {
            t = task.get();
            break;
        }
    // An answer that comes after the timeout, or after the task was closed, finds nothing and is
    // dropped.
    if (!t) return 1;
    t->waiting = false;
    const DWORD r = result & 0xFFFFu;
    // FILESRV_RESULT_EXISTS is not a failure: the owner hears that the upload was accepted and
    // then that it is complete, with no transfer made.
    if (r != 0 && r != FILESRV_RESULT_EXISTS) {
        FailTask(*t, MapFileServerResult(result));
        return 1;
    }
    t->record.CheckCode = checkCode;
    t->record.ServerAppID = static_cast<WORD>(srvAppId & 0xFFFFu);
    if (srvAddrLink) {
        // Zeroed first and filled to one less than its size, so the address is terminated even
        // when it had to be cut.
        std::memset(t->record.ServerAddrLink, 0, sizeof(t->record.ServerAddrLink));
        std::strncpy(t->record.ServerAddrLink, srvAddrLink, sizeof(t->record.ServerAddrLink) - 1);
    }
    const DWORD taskId = t->id;
    NotifyTaskOwner(*t, FILETASK_UPLOAD_ACCEPTED, 0);
    // The owner should not close the task here; should it, nothing more is done.
    t = FindTask(taskId);
    if (!t) return 1;
    if (r == FILESRV_RESULT_EXISTS) {
        NotifyTaskOwner(*t, TRANSFER_COMPLETE, 0);
        return 1;
    }
    const uint8_t compress = std::any_of(std::begin(kCompressedTypes), std::end(kCompressedTypes),
                                         [&](const char16_t* type) { return t->extension == type; })
                                 ? 1
                                 : 0;
    // Transfer events are posted to the component thread, where HandleTransferEvent passes them to
    // the owner.
    const GRAIN_NOTIFY notify = MakeThreadNotify(GetThreadID(), FILEMGR_MSG_TRANSFER);
    const int transfer = m_transfer ? m_transfer->CreateSender(
                                          &t->record.Guid, m_userId.load(), t->record.CheckCode, t->record.ServerAppID,
                                          t->record.ServerAddrLink, compress, t->localPath.c_str(),
                                          t->mainFileName.empty() ? nullptr : t->mainFileName.c_str(), &notify, nullptr)
                                    : 0;
    // Valid transfer ids are above zero; a missing transfer component ends here as well.
    if (transfer <= 0) {
        FailTask(*t, FILEMGR_ERR_TRANSFER_START);
        return 1;
    }
    // An event posted by the new transfer before this line is not lost: it waits in this thread's
    // queue until the handler returns.
    t->transferId = static_cast<DWORD>(transfer);
    ApplyKeptFocus(*t);
    return 1;
}

// Starts the receiver once the server agrees. Unlike an upload, a download has no notice of
// acceptance; the owner next hears from the transfer or of a failure.
DWORD CFileManager::OnRecvFileRep(const GUID* id, DWORD result, DWORD checkCode, DWORD srvAppId,
                                  const char* srvAddrLink) {
    FMTRACE("FileManager::Recv File Reponse,File GUID = %s,Result = %d.\n", GuidText(*id).c_str(),
            static_cast<int>(result & 0xFFFFu));
    GRAINLIB::WAutoLock hold(&m_taskLock);
    FILETASKITEM* t = nullptr;
    // A download waits for one answer only, so no test of the transfer id is needed. Of two
    // downloads waiting for the same GUID, the one queued first takes the answer.
    for (auto& task : m_tasks)
        if (!task->upload && task->waiting && task->record.Guid == *id) {
            t = task.get();
            break;
        }
    if (!t) return 1;
    t->waiting = false;
    if ((result & 0xFFFFu) != 0) {
        FailTask(*t, MapFileServerResult(result));
        return 1;
    }
    t->record.CheckCode = checkCode;
    t->record.ServerAppID = static_cast<WORD>(srvAppId & 0xFFFFu);
    if (srvAddrLink) {
        std::memset(t->record.ServerAddrLink, 0, sizeof(t->record.ServerAddrLink));
        std::strncpy(t->record.ServerAddrLink, srvAddrLink, sizeof(t->record.ServerAddrLink) - 1);
    }
    // The receiver reports to the component thread in the same way as a sender.
    const GRAIN_NOTIFY notify = MakeThreadNotify(GetThreadID(), FILEMGR_MSG_TRANSFER);
    const int transfer =
        m_transfer ? m_transfer->CreateReceiver(&t->record.Guid, m_userId.load(), t->record.CheckCode,
                                                t->record.ServerAppID, t->record.ServerAddrLink, t->localPath.c_str(),
                                                t->saveAsName.empty() ? nullptr : t->saveAsName.c_str(), t->resume,
                                                &notify, nullptr)
                   : 0;
    if (transfer <= 0) {
        FailTask(*t, FILEMGR_ERR_TRANSFER_START);
        return 1;
    }
    t->transferId = static_cast<DWORD>(transfer);
    ApplyKeptFocus(*t);
    return 1;
}

// Last step of SaveFile: the completion held back in HandleTransferEvent reaches the owner only
// now that the server has accepted the record.
DWORD CFileManager::OnAddFileRep(const GUID* id, DWORD result) {
    FMTRACE("FileManager::Add File Reponse,File GUID = %s,Result = %d.\n", GuidText(*id).c_str(),
            static_cast<int>(result & 0xFFFFu));
    GRAINLIB::WAutoLock hold(&m_taskLock);
    FILETASKITEM* t = nullptr;
    for (auto& task : m_tasks)
        if (task->upload && task->saveInServer && task->waiting && task->record.Guid == *id) {
            t = task.get();
            break;
        }
    if (!t) return 1;
    t->waiting = false;
    if ((result & 0xFFFFu) != 0) {
        FailTask(*t, MapFileServerResult(result));
    } else {
        NotifyTaskOwner(*t, TRANSFER_COMPLETE, 0);
    }
    return 1;
}

void CFileManager::HandleTransferEvent(DWORD event, WORD transferId, WORD param) {
    GRAINLIB::WAutoLock hold(&m_taskLock);
    FILETASKITEM* t = FindTaskByTransfer(transferId);
    // Events of a task closed in the meantime are dropped.
    if (!t) return;
    // For SaveFile the sent bytes are not the end. The record is completed from the transfer and
    // sent to the server, and the owner is told by OnAddFileRep or by the timeout.
    if (event == TRANSFER_COMPLETE && t->upload && t->saveInServer == 1) {
        char16_t name[256] = {};
        // The name given by the transfer becomes the record's FileUrl. The copy takes the size of
        // that field, so it must not be larger than the 256-unit buffer.
        if (m_transfer && SUCCEEDED(m_transfer->GetName(static_cast<int>(t->transferId), name, 256))) {
            name[255] = 0;
            std::memcpy(t->record.FileUrl, name, sizeof(t->record.FileUrl));
        }
        // A count supplied by the caller of SaveFile wins over the number of files the transfer
        // reports.
        t->record.SubFileCount =
            t->subFileCount != 0
                ? t->subFileCount
                : static_cast<WORD>(m_transfer ? m_transfer->GetFileCount(static_cast<int>(t->transferId)) : 0);
        DWORD total = 0;
        DWORD done = 0;
        if (m_transfer) m_transfer->GetProgress(static_cast<int>(t->transferId), &total, &done);
        t->record.FileSize = total;
        // Puts the task back into waiting with a fresh deadline, this time for the add-file
        // answer.
        AwaitAnswer(*t, m_processor.SendAddFile(t->record, m_sessionId.load()));
        return;
    }
    // All other events, failures included, go to the owner as they came.
    NotifyTaskOwner(*t, event, param);
}

// Each output may be null. The values are those of the server's answer, so before it they are
// still what the task started with.
HRESULT CFileManager::GetFileServerInfo(DWORD taskId, DWORD* checkCode, WORD* serverAppId, char* serverAddrLink,
                                        DWORD capacity) {
    GRAINLIB::WAutoLock hold(&m_taskLock);
    FILETASKITEM* t = FindTask(taskId);
    if (!t) return E_FAIL;
    if (checkCode) *checkCode = t->record.CheckCode;
    if (serverAppId) *serverAppId = t->record.ServerAppID;
    const size_t len = strnlen(t->record.ServerAddrLink, sizeof(t->record.ServerAddrLink));
    // Copied only if the terminator fits too: an address of 20 characters needs a capacity of 21.
    // Otherwise the buffer is left untouched and the result is still 0.
    if (serverAddrLink && len < capacity) {
        std::memcpy(serverAddrLink, t->record.ServerAddrLink, len);
        serverAddrLink[len] = 0;
    }
    return 0;
}

int CFileManager::GetFileCount(DWORD taskId) {
    GRAINLIB::WAutoLock hold(&m_taskLock);
    FILETASKITEM* t = FindTask(taskId);
    // An unknown task and one still without a transfer both count as 0 files.
    if (!t || !m_transfer || t->transferId == 0) return 0;
    return m_transfer->GetFileCount(static_cast<int>(t->transferId));
}

HRESULT CFileManager::GetFileInfo(DWORD taskId, DWORD index, TransferFileInfo* info) {
    GRAINLIB::WAutoLock hold(&m_taskLock);
    FILETASKITEM* t = FindTask(taskId);
    if (!t || !m_transfer) return E_FAIL;
    return m_transfer->GetFileInfo(static_cast<int>(t->transferId), static_cast<int>(index), info);
}

// Goes straight to a running transfer. Before there is one, the request is kept for ApplyKeptFocus
// and E_FAIL says that it has not taken effect yet; a later call replaces the kept one.
HRESULT CFileManager::SetFocus(DWORD taskId, int index, DWORD window, DWORD focusOnly) {
    GRAINLIB::WAutoLock hold(&m_taskLock);
    FILETASKITEM* t = FindTask(taskId);
    if (!t) return E_FAIL;
    if (m_transfer && t->transferId != 0)
        return m_transfer->SetFocus(static_cast<int>(t->transferId), index, window, focusOnly);
    t->focusIndex = index;
    t->focusWindow = window;
    t->focusOnly = focusOnly;
    return E_FAIL;
}

// Works at any stage and destroys a running transfer. Answers or events that come later find no
// task and are ignored; the owner is not notified.
HRESULT CFileManager::CloseTask(DWORD taskId) {
    GRAINLIB::WAutoLock hold(&m_taskLock);
    FILETASKITEM* t = FindTask(taskId);
    if (!t) return E_FAIL;
    RemoveTask(t);
    return 0;
}

HRESULT CFileManager::GetProgress(DWORD taskId, DWORD* total, DWORD* done) {
    GRAINLIB::WAutoLock hold(&m_taskLock);
    FILETASKITEM* t = FindTask(taskId);
    // There is no progress to report until the server has agreed and a transfer exists.
    if (!t || !m_transfer || t->transferId == 0) return E_FAIL;
    return m_transfer->GetProgress(static_cast<int>(t->transferId), total, done);
}

HRESULT CFileManager::GetTransferName(DWORD taskId, char16_t* buffer, DWORD capacity) {
    GRAINLIB::WAutoLock hold(&m_taskLock);
    FILETASKITEM* t = FindTask(taskId);
    if (!t || !m_transfer || t->transferId == 0) return E_FAIL;
    return m_transfer->GetName(static_cast<int>(t->transferId), buffer, static_cast<int>(capacity));
}

// The transfer's own status comes first. When that is 0, or there is no transfer, the stored error
// shows failures from outside it, such as a refusal or a timeout. An unknown task gives E_FAIL as
// a DWORD.
DWORD CFileManager::GetStatus(DWORD taskId) {
    GRAINLIB::WAutoLock hold(&m_taskLock);
    FILETASKITEM* t = FindTask(taskId);
    if (!t) return static_cast<DWORD>(E_FAIL);
    if (m_transfer && t->transferId != 0) {
        const DWORD s = m_transfer->GetStatus(static_cast<int>(t->transferId));
        if (s != 0) return s;
    }
    return t->error;
}

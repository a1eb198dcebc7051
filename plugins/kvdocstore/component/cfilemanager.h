// CFileManager ("FileManager2"): keeps one session to the room's file server,
// reads its list messages on a thread of its own and reports them to the
// core's IFileListNotify; runs uploads and downloads as tasks whose bytes the
// transfer component Kvreelplay moves, telling each task's owner by its
// GRAIN_NOTIFY record.
//
// Threads: IFileManager is called on any thread. The component thread takes
// the session's events (thread message 1124), the transfer's events (1125)
// and time-out checks (1126); every sink call and every owner notification
// runs there. The task lock guards the task list and is always taken before
// the message framer's lock. A login or request the server leaves
// unanswered for the time-out (setting "FileServerTimeout", milliseconds,
// beside the session plug-in's settings; 15 s) fails.
#pragma once

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>

#include "base/wlock.h"
#include "base/wthread.h"
#include "filemgrmsgprocessor.h"
#include "kvdocstore/ifilemanager.h"
#include "sdk/frameunknown.h"

struct ISessionManager2;
struct SESSION_EVENT;

// Thread messages of the component thread.
constexpr UINT FILEMGR_MSG_SESSION = 1124;
constexpr UINT FILEMGR_MSG_TRANSFER = 1125;
constexpr UINT FILEMGR_MSG_CHECK_TIME = 1126;

// Where the time-out setting lives below HKEY_CURRENT_USER, and its bounds.
extern const char16_t kFileServerTimeoutKeyPath[];
constexpr DWORD kDefaultFileServerTimeoutMs = 15000;
constexpr DWORD kMinFileServerTimeoutMs = 1000;
constexpr DWORD kMaxFileServerTimeoutMs = 600000;
// The stored setting, or the default when it is missing, of another type or
// out of bounds.
DWORD ReadFileServerTimeoutMs();

// Picture size as an upload enters it: the header's size, scaled to the
// screen when the picture's resolution is above 1.25 times the screen's.
// False when the file is not a readable picture.
bool MeasureImageFile(const std::string& path, int* width, int* height);
// Size in pixels and resolution in dots per inch (96 when the file keeps
// none) of a picture file; false when it is not a readable picture.
bool ReadImageHeader(const std::string& path, int* width, int* height, double* resolutionX, double* resolutionY);
// The screen's logical dots per inch (96 without a Qt GUI application).
void ScreenDpi(double* x, double* y);
// The size rule on its own: pixels at a picture's resolution shown on a
// screen of the given resolution.
void ScaleToScreen(int* width, int* height, double imageDpiX, double imageDpiY, double screenDpiX, double screenDpiY);

class CFileManager : public IFileManager,
                     public IFileMgrMsgReader,
                     public FRAMEWORKSDK::CFrameUnknown,
                     public GRAINLIB::WThread {
public:
    CFileManager(IUnknown* outer, IUnknown* host);
    ~CFileManager() override;

    // Class-table create function: E_FAIL and no object without a host.
    static FRAMEWORKSDK::INonDelegatingUnknown* Create(IUnknown* outer, IUnknown* host, HRESULT* hr);

    FRAME_DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** out) override;

    // IFileManager.
    HRESULT Init(IUnknown* sessions, ReelplayMarshal marshal, DWORD reserved1, DWORD reserved2) override;
    HRESULT Login(WORD appId, const char* serverAddr, const char* roomNodeId, DWORD roomId, DWORD loginNameType,
                  const char* userNodeId, const char16_t* userName, const char* userPassword, const char* roomPassword,
                  IFileListNotify* sink) override;
    HRESULT Logout() override;
    HRESULT AddDir(const GUID* folder, const GUID* parent, const char16_t* name) override;
    HRESULT DelDir(const GUID* folder) override;
    HRESULT DelFile(const GUID* file) override;
    HRESULT RenameFile(const GUID* entry, const char16_t* newName) override;
    HRESULT MoveFile(const GUID* entry, const GUID* newParent) override;
    DWORD SendFile(const GUID* file, const char16_t* localPath, const char16_t* mainFileName,
                   const GRAIN_NOTIFY* owner) override;
    DWORD SaveFile(const WFILELISTITEM* record, const char16_t* localPath, const char16_t* mainFileName,
                   const GRAIN_NOTIFY* owner) override;
    HRESULT GetFileServerInfo(DWORD taskId, DWORD* checkCode, WORD* serverAppId, char* serverAddrLink,
                              DWORD capacity) override;
    DWORD RecvFile(const GUID* file, DWORD checkCode, DWORD serverAppId, const char* serverAddrLink,
                   const char16_t* localFolder, const char16_t* saveAsName, DWORD resume,
                   const GRAIN_NOTIFY* owner) override;
    int GetFileCount(DWORD taskId) override;
    HRESULT GetFileInfo(DWORD taskId, DWORD index, TransferFileInfo* info) override;
    HRESULT SetFocus(DWORD taskId, int index, DWORD window, DWORD focusOnly) override;
    HRESULT CloseTask(DWORD taskId) override;
    HRESULT GetProgress(DWORD taskId, DWORD* total, DWORD* done) override;
    HRESULT GetTransferName(DWORD taskId, char16_t* buffer, DWORD capacity) override;
    DWORD GetStatus(DWORD taskId) override;
    int IsSaveFileEnabled() override { return m_enableSaveFile.load(); }
    HRESULT GetFileList() override;

    // IFileMgrMsgReader (component thread).
    DWORD OnLoginRep(DWORD userId, DWORD result, DWORD right, DWORD enableSaveFile) override;
    DWORD OnSendFileRep(const GUID* id, DWORD result, DWORD checkCode, DWORD srvAppId,
                        const char* srvAddrLink) override;
    DWORD OnAddFileRep(const GUID* id, DWORD result) override;
    DWORD OnAddFile(const WFILELISTITEM* item) override;
    DWORD OnDelFileRep(const GUID*, DWORD) override { return 1; }
    DWORD OnDelFile(const GUID* id) override;
    DWORD OnAddDir(const WFILELISTITEM* item) override;
    DWORD OnDelDir(const GUID* id) override;
    DWORD OnAddDirRep(const GUID*, DWORD) override { return 1; }
    DWORD OnDelDirRep(const GUID*, DWORD) override { return 1; }
    DWORD OnRenameRep(const GUID* id, const char16_t* newName, DWORD result) override;
    DWORD OnMoveFileRep(const GUID* id, const GUID* newParent, DWORD result) override;
    DWORD OnRecvFileRep(const GUID* id, DWORD result, DWORD checkCode, DWORD srvAppId,
                        const char* srvAddrLink) override;

    // For tests: the clock (milliseconds) the time-outs are measured on, set
    // before Login; with it the thread looks at the time only when
    // CheckTimeNow is called. And the time-out itself.
    void SetClock(std::function<DWORD()> clock);
    void SetTimeoutMs(DWORD ms) { m_timeoutMs = ms; }
    void CheckTimeNow();
    // For tests: the current session (0 = none) and the task count.
    WORD SessionId() const { return m_sessionId.load(); }
    size_t TaskCount();

protected:
    unsigned ThreadProcEx() override;

private:
    struct FILETASKITEM;

    void HandleSessionEvents(WORD sessionId);
    void HandleTransferEvent(DWORD event, WORD transferId, WORD param);
    void SessionLost(WORD sessionId, DWORD result);
    void CheckTimeouts();
    DWORD Now() const;
    DWORD NextWaitMs();
    void WakeThread();

    FILETASKITEM* FindTask(DWORD taskId);
    FILETASKITEM* FindTaskByGuid(const GUID& id);
    FILETASKITEM* FindTaskByTransfer(DWORD transferId);
    void RemoveTask(FILETASKITEM* task);
    void DropAllTasks();
    void NotifyTaskOwner(const FILETASKITEM& task, DWORD event, DWORD param);
    // Task now waits for a server answer; a request that did not go out
    // fails at the next look.
    void AwaitAnswer(FILETASKITEM& task, HRESULT sent);
    void FailTask(FILETASKITEM& task, DWORD error);
    DWORD PrepareUpload(std::unique_ptr<FILETASKITEM> task, const char16_t* path, const char16_t* mainFileName,
                        const GRAIN_NOTIFY* owner);
    bool FillFromFile(FILETASKITEM& task, const std::string& path, bool onlyEmpty);
    bool FillFromFolder(FILETASKITEM& task, const std::string& folder);
    void ApplyKeptFocus(FILETASKITEM& task);
    void ClearPasswords();

    ISessionManager2* m_sessions = nullptr;
    IKvreelplay2* m_transfer = nullptr;
    std::atomic<IFileListNotify*> m_sink{nullptr};
    CFileMgrMsgProcessor m_processor;
    DWORD m_nextTaskId = 1;
    std::atomic<WORD> m_sessionId{0};
    // Held while a session is made and its id stored, so that its first
    // event is never taken for another session's.
    std::mutex m_sessionMu;
    std::atomic<int> m_enableSaveFile{0};
    std::string m_roomNodeId;
    DWORD m_roomId = 0;
    std::atomic<DWORD> m_userId{0};
    std::atomic<BYTE> m_right{0};
    DWORD m_loginNameType = 0;
    WORD m_appId = 0;
    std::string m_serverAddr;
    std::string m_userNodeId;
    std::u16string m_userName;
    std::string m_userPassword;
    std::string m_roomPassword;
    GRAINLIB::WLock m_taskLock;
    std::list<std::unique_ptr<FILETASKITEM>> m_tasks;
    std::atomic<DWORD> m_stopFlag{0};

    // Time-outs (component thread, except where noted).
    std::function<DWORD()> m_clock;  // null: the system's tick count
    std::atomic<DWORD> m_timeoutMs{kDefaultFileServerTimeoutMs};
    std::atomic<bool> m_loginWaiting{false};
    std::atomic<DWORD> m_loginDeadline{0};
};

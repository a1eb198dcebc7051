/*
 * Turns window messages and file-server callbacks into calls on conference callbacks. Event
 * sources are given the notify window and a message number, and OnMessage dispatches whatever
 * arrives there. A session message is just a wake-up: the events themselves are pulled from the
 * session manager's queue. File-list changes may arrive on another thread, so they are copied and
 * posted to the window's thread, where the container is updated before the callback is told.
 */
#include "conference/confeventsink.h"

#include <QThread>
#include <string>
#include <vector>

#include "conference/confmsgwriter.h"
#include "conference/iconfdatacontainer.h"
#include "sdk/tracelog.h"

CConfEventSink::CConfEventSink() = default;

CConfEventSink::~CConfEventSink() {
    // The window goes first so that nothing queued for it reaches a half
    // destroyed sink.
    DestroyNotifyWnd();
    // The table holds plain pointers, so clearing it destroys no receiver.
    m_registrations.clear();
}

// The caller keeps ownership and must unregister before destroying the callback, as the pointer
// stays in the table until then. A null callback is accepted and skipped later in CallRegistered.
void CConfEventSink::RegEventCallback(UINT eventId, IConfEventCallback* callback) {
    m_registrations.emplace(eventId, callback);
}

// Removes at most one entry that matches both ID and pointer, and leaves the table alone when
// there is none. It returns right after the erase because the iterator is invalid from then on.
void CConfEventSink::UnRegEventCallback(UINT eventId, IConfEventCallback* callback) {
    auto range = m_registrations.equal_range(eventId);
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second == callback) {
            m_registrations.erase(it);
            return;
        }
    }
}

// The window is read at the moment of the call, so the notify window has to exist before a source
// asks for its GRAIN_NOTIFY.
void CConfEventSink::FillNotify(GRAIN_NOTIFY& notify, UINT message) {
    notify.kind = GRAIN_NOTIFY_WINDOW;
    notify.window = GetNotifyWnd();
    notify.message = message;
}

// The sources share one window and are told apart by message number alone, so a number changed
// here must also change in the OnMessage case that handles it.
void CConfEventSink::GetSessionNotify(GRAIN_NOTIFY& n) { FillNotify(n, WM_CONF_SESSION); }
void CConfEventSink::GetAVMPNotify(GRAIN_NOTIFY& n) { FillNotify(n, WM_CONF_AVMP); }
void CConfEventSink::GetWBNotify(GRAIN_NOTIFY& n) { FillNotify(n, WM_CONF_WB); }
void CConfEventSink::GetWebNotify(GRAIN_NOTIFY& n) { FillNotify(n, WM_CONF_WEB); }
void CConfEventSink::GetVNCHostNotify(GRAIN_NOTIFY& n) { FillNotify(n, WM_CONF_VNCHOST); }
void CConfEventSink::GetVNCViewNotify(GRAIN_NOTIFY& n) { FillNotify(n, WM_CONF_VNCVIEW); }
void CConfEventSink::GetUpdateNotify(GRAIN_NOTIFY& n) { FillNotify(n, WM_CONF_UPDATE); }
void CConfEventSink::GetCMNotify(GRAIN_NOTIFY& n) { FillNotify(n, WM_CONF_CM); }
void CConfEventSink::GetRegNotify(GRAIN_NOTIFY& n) { FillNotify(n, WM_CONF_REG); }
void CConfEventSink::GetLoginNotify(GRAIN_NOTIFY& n) { FillNotify(n, WM_CONF_LOGIN); }
void CConfEventSink::GetAddMeetingNotify(GRAIN_NOTIFY& n) { FillNotify(n, WM_CONF_ADDMEETING); }
void CConfEventSink::GetMeetingLstNotify(GRAIN_NOTIFY& n) { FillNotify(n, WM_CONF_MEETINGLST); }
void CConfEventSink::GetDelMeetingNotify(GRAIN_NOTIFY& n) { FillNotify(n, WM_CONF_DELMEETING); }

// Returns 1 for a message this class takes, even when no callback is set, and 0 for one it does
// not know. It must run on the window's thread, which the assertion checks once there is a window.
int CConfEventSink::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    Q_ASSERT(!GetNotifyWnd() || IsWindowThread());
    IConfEventCallback* cb = m_pEventCallback;
    const int w = static_cast<int>(wParam);
    switch (message) {
        case WM_TIMER:
            if (cb) cb->OnTimer(static_cast<unsigned int>(wParam));
            return 1;
        case WM_DEVICECHANGE:
            if (m_pContainer)
                m_pContainer->OnDeviceChange(static_cast<unsigned int>(wParam), static_cast<long>(lParam));
            return 1;
        case WM_CONF_SESSION:
            // The low 16 bits of lParam are the session ID: 0x00020005 drains session 5.
            DrainSessionEvents(static_cast<WORD>(lParam & 0xFFFF));
            return 1;
        case WM_CONF_AVMP:
            // Here wParam is a success flag and not a result code: any non-zero value is reported
            // as 0, and zero as 4097.
            if (cb) cb->OnAVMPLoginResult(wParam != 0 ? 0 : 4097);
            return 1;
        case WM_CONF_WB:
        case WM_CONF_WEB:
            return 1;
        case WM_CONF_FILESVR_LOGIN:
            // OnLoginResult posted this value as a DWORD; narrowed to int, 0xFFFFFFFF reaches the
            // callback as -1.
            if (cb) cb->OnFileServerLoginResult(w);
            return 1;
        case WM_CONF_UPDATE:
            // This result goes to the receivers registered for the message, not to the main
            // callback.
            CallRegistered(message, wParam);
            return 1;
        case WM_CONF_CM:
            if (cb) cb->OnCMNotify(static_cast<unsigned int>(wParam), static_cast<long>(lParam));
            return 1;
        case WM_CONF_REG:
            if (cb) cb->OnRegResult(w);
            return 1;
        case WM_CONF_LOGIN:
            if (cb) cb->OnLoginResult(w);
            return 1;
        case WM_CONF_ADDMEETING:
            if (cb) cb->OnAddMeetingResult(w);
            return 1;
        case WM_CONF_MEETINGLST:
            if (cb) cb->OnMeetingLstResult(w);
            return 1;
        case WM_CONF_DELMEETING:
            if (cb) cb->OnDelMeestingResult(w);
            return 1;
        default:
            return 0;
    }
}

// Empties the whole queue, so one message can deliver several events and a later one may find
// nothing left. With no container, main callback or session manager, the events stay queued,
// including data meant for the main room callback.
void CConfEventSink::DrainSessionEvents(WORD sessionId) {
    if (!m_pContainer || !m_pEventCallback) return;
    ISessionManager2* sessions = m_pContainer->GetSessionManager();
    if (!sessions) return;
    while (SESSION_EVENT* event = sessions->GetSessionEvent(sessionId)) {
        ProcessSessionEvent(*event);
        // Released after processing because ProcessSessionEvent reads event.data. A receiver must
        // therefore copy whatever it wants to keep.
        sessions->ReleaseSessionEvent(sessionId, event);
    }
}

void CConfEventSink::ProcessSessionEvent(const SESSION_EVENT& event) {
    // A callback may clear or replace the callback; read it per event.
    IConfEventCallback* cb = m_pEventCallback;
    IConfMsgWriter* writer = m_pContainer ? m_pContainer->GetMsgWriter() : nullptr;
    const WORD id = event.sessionId;
    switch (event.kind) {
        case SESSION_EVENT_CREATED:
            FRAMEWORKSDK::TraceLog("Session Created,SessionID = %d.\n", id);
            if (cb) cb->OnSessionCreated(id);
            break;
        case SESSION_EVENT_CREATE_FAILED:
            FRAMEWORKSDK::TraceLog("Session Create Failed,SessionID = %d.\n", id);
            if (cb) cb->OnSessionCreateFailed(id);
            break;
        case SESSION_EVENT_CLOSED:
            FRAMEWORKSDK::TraceLog("Session Closed,SessionID = %d.\n", id);
            // What was queued for the session can no longer go out.
            if (writer) writer->DiscardPending(id);
            if (cb) cb->OnSessionClosed(id);
            break;
        case SESSION_EVENT_DATA: {
            IConfEventCallback* receiver = cb;
            // Session ID 0 never counts as the main room, even if the container returns 0. A match
            // replaces the receiver outright: without a main room callback the data is dropped,
            // not handed to cb.
            if (m_pContainer && id != 0 && id == m_pContainer->GetMainRoomSessionID()) receiver = m_pMainRoomCallback;
            if (receiver && writer && event.data && event.length > 0)
                writer->ProcessMsg(event.data, event.length, receiver);
            break;
        }
        case SESSION_EVENT_RECONNECTING:
            FRAMEWORKSDK::TraceLog("Session Reconnecting,SessionID = %d.\n", id);
            if (cb) cb->OnSessionReconnecting(id);
            break;
        case SESSION_EVENT_RECONNECTED:
            FRAMEWORKSDK::TraceLog("Session Reconnected,SessionID = %d.\n", id);
            if (cb) cb->OnSessionReconnected(id);
            break;
        case SESSION_EVENT_WRITABLE:
            // Messages refused while the session was full go out now, in order.
            if (writer) writer->FlushPending(id);
            break;
        default:
            break;
    }
}

// Collects the receivers before calling them, so one that registers or unregisters inside
// OnUpdateResult cannot break the iteration. A receiver removed by an earlier one in the same
// round still gets its call and must still exist.
void CConfEventSink::CallRegistered(UINT message, WPARAM wParam) {
    std::vector<IConfEventCallback*> receivers;
    auto range = m_registrations.equal_range(message);
    for (auto it = range.first; it != range.second; ++it)
        if (it->second) receivers.push_back(it->second);
    for (IConfEventCallback* receiver : receivers) receiver->OnUpdateResult(static_cast<int>(wParam));
}

// ---- shared-file list (the file manager's thread) ----

template <class Fn>
void CConfEventSink::OnUiThread(Fn fn) {
    // Without a window there is no UI thread to go to: apply at once.
    if (!GetNotifyWnd() || IsWindowThread()) {
        // On the UI thread the change is complete before the caller gets control back.
        fn();
        return;
    }
    // The task outlives this call, so fn must own copies of its data and never refer to the
    // caller's arguments.
    PostTask(std::move(fn));
}

// The container comes first, so a receiver that consults it from the callback sees the new entry.
// The item pointer is good just for the duration of the call.
void CConfEventSink::ApplyAddFile(const WFILELISTITEM& item, bool dir) {
    if (m_pContainer) m_pContainer->AddRoomFile(&item);
    if (!m_pEventCallback) return;
    if (dir)
        m_pEventCallback->OnAddDir(&item);
    else
        m_pEventCallback->OnAddFile(&item);
}

// The container is told to drop the entry before the callback runs, so the receiver should work
// from the ID and not expect to find the entry.
void CConfEventSink::ApplyDelFile(const GUID& id, bool dir) {
    if (m_pContainer) m_pContainer->DelRoomFile(&id);
    if (!m_pEventCallback) return;
    if (dir)
        m_pEventCallback->OnDelDir(&id);
    else
        m_pEventCallback->OnDelFile(&id);
}

// Result 0 means success, and only then is the container changed. A failure still reaches the
// callback with its code and the requested name.
void CConfEventSink::ApplyRename(const GUID& id, const std::u16string& name, WORD result) {
    if (result == 0 && m_pContainer) m_pContainer->RenameRoomFile(id, name.c_str());
    if (m_pEventCallback) m_pEventCallback->OnRenameRep(id, name.c_str(), result);
}

// Follows ApplyRename: a non-zero result leaves the container as it was but is still reported.
void CConfEventSink::ApplyMove(const GUID& id, const GUID& parent, WORD result) {
    if (result == 0 && m_pContainer) m_pContainer->MoveFileW(id, parent);
    if (m_pEventCallback) m_pEventCallback->OnMoveFileRep(id, parent, result);
}

// The item is copied because the caller's pointer need not live until a posted task runs. A null
// item is ignored, and the return value is 0 either way.
long CConfEventSink::OnAddFile(const WFILELISTITEM* item) {
    if (!item) return 0;
    const WFILELISTITEM copy = *item;
    OnUiThread([this, copy] { ApplyAddFile(copy, false); });
    return 0;
}

long CConfEventSink::OnAddDir(const WFILELISTITEM* item) {
    if (!item) return 0;
    const WFILELISTITEM copy = *item;
    OnUiThread([this, copy] { ApplyAddFile(copy, true); });
    return 0;
}

long CConfEventSink::OnDelFile(const GUID* fileId) {
    if (!fileId) return 0;
    const GUID id = *fileId;
    OnUiThread([this, id] { ApplyDelFile(id, false); });
    return 0;
}

long CConfEventSink::OnDelDir(const GUID* folderId) {
    if (!folderId) return 0;
    const GUID id = *folderId;
    OnUiThread([this, id] { ApplyDelFile(id, true); });
    return 0;
}

// The string takes its own copy of the characters for the posted task, and a null name becomes an
// empty one.
long CConfEventSink::OnRenameRep(const GUID& id, const char16_t* newName, WORD result) {
    const std::u16string name = newName ? newName : u"";
    OnUiThread([this, id, name, result] { ApplyRename(id, name, result); });
    return 0;
}

long CConfEventSink::OnMoveFileRep(const GUID& id, const GUID& newParentId, WORD result) {
    OnUiThread([this, id, newParentId, result] { ApplyMove(id, newParentId, result); });
    return 0;
}

// Posting a message moves the result to the window's thread, where OnMessage hands it to
// OnFileServerLoginResult. The other three arguments are not passed on.
long CConfEventSink::OnLoginResult(DWORD, BYTE, int, DWORD result) {
    PostNotifyMessage(WM_CONF_FILESVR_LOGIN, result, 0);
    return 0;
}

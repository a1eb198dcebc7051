// CConfEventSink: owns the hidden notify window on which every framework
// component reports (window messages 1124 to 1139), and turns each report
// into a call on the current IConfEventCallback, the container or the message
// processor - always on the UI thread.
//
// Thread: constructed, set up and destroyed on the UI thread. Components post
// to its window from their own threads; the IFileListNotify operations may be
// called on the file manager's thread and are carried over to the UI thread.
#pragma once

#include <map>

#include "conference/confeventcallback.h"
#include "conference/notifywnd.h"
#include "kvdocstore/ifilelistnotify.h"
#include "kvlink/isessionmanager.h"
#include "nexel32/grainnotify.h"

class IConfDataContainer;

// Window messages of the components' notify records.
constexpr UINT WM_CONF_SESSION = 1124;
constexpr UINT WM_CONF_AVMP = 1127;
constexpr UINT WM_CONF_WB = 1128;
constexpr UINT WM_CONF_WEB = 1129;
constexpr UINT WM_CONF_VNCHOST = 1130;
constexpr UINT WM_CONF_VNCVIEW = 1131;
constexpr UINT WM_CONF_FILESVR_LOGIN = 1132;
constexpr UINT WM_CONF_UPDATE = 1133;
constexpr UINT WM_CONF_CM = 1134;
constexpr UINT WM_CONF_REG = 1135;
constexpr UINT WM_CONF_LOGIN = 1136;
constexpr UINT WM_CONF_ADDMEETING = 1137;
constexpr UINT WM_CONF_MEETINGLST = 1138;
constexpr UINT WM_CONF_DELMEETING = 1139;

class CConfEventSink : public IFileListNotify, public CNotifyWnd {
public:
    CConfEventSink();
    ~CConfEventSink() override;
    CConfEventSink(const CConfEventSink&) = delete;
    CConfEventSink& operator=(const CConfEventSink&) = delete;

    void SetContainer(IConfDataContainer* container) { m_pContainer = container; }
    void SetEventCallback(IConfEventCallback* callback) { m_pEventCallback = callback; }
    void SetMainRoomEventCallback(IConfEventCallback* callback) { m_pMainRoomCallback = callback; }
    IConfEventCallback* GetEventCallBack() const { return m_pEventCallback; }

    // Extra receivers by message (only 1133 is delivered to them).
    void RegEventCallback(UINT eventId, IConfEventCallback* callback);
    void UnRegEventCallback(UINT eventId, IConfEventCallback* callback);

    // Notify records (kind 3, this sink's window, the message below).
    void GetSessionNotify(GRAIN_NOTIFY& notify);
    void GetAVMPNotify(GRAIN_NOTIFY& notify);
    void GetWBNotify(GRAIN_NOTIFY& notify);
    void GetWebNotify(GRAIN_NOTIFY& notify);
    void GetVNCHostNotify(GRAIN_NOTIFY& notify);
    void GetVNCViewNotify(GRAIN_NOTIFY& notify);
    void GetUpdateNotify(GRAIN_NOTIFY& notify);
    void GetCMNotify(GRAIN_NOTIFY& notify);
    void GetRegNotify(GRAIN_NOTIFY& notify);
    void GetLoginNotify(GRAIN_NOTIFY& notify);
    void GetAddMeetingNotify(GRAIN_NOTIFY& notify);
    void GetMeetingLstNotify(GRAIN_NOTIFY& notify);
    void GetDelMeetingNotify(GRAIN_NOTIFY& notify);

    int OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    long OnAddFile(const WFILELISTITEM* item) override;
    long OnDelFile(const GUID* fileId) override;
    long OnAddDir(const WFILELISTITEM* item) override;
    long OnDelDir(const GUID* folderId) override;
    long OnRenameRep(const GUID& id, const char16_t* newName, WORD result) override;
    long OnMoveFileRep(const GUID& id, const GUID& newParentId, WORD result) override;
    long OnLoginResult(DWORD userId, BYTE right, int enableSaveFile, DWORD result) override;

private:
    void FillNotify(GRAIN_NOTIFY& notify, UINT message);
    void DrainSessionEvents(WORD sessionId);
    void ProcessSessionEvent(const SESSION_EVENT& event);
    void CallRegistered(UINT message, WPARAM wParam);
    // Runs fn now on the UI thread, or carries it there from another thread.
    template <class Fn>
    void OnUiThread(Fn fn);

    void ApplyAddFile(const WFILELISTITEM& item, bool dir);
    void ApplyDelFile(const GUID& id, bool dir);
    void ApplyRename(const GUID& id, const std::u16string& name, WORD result);
    void ApplyMove(const GUID& id, const GUID& parent, WORD result);

    IConfEventCallback* m_pMainRoomCallback = nullptr;
    IConfEventCallback* m_pEventCallback = nullptr;
    IConfDataContainer* m_pContainer = nullptr;
    std::multimap<UINT, IConfEventCallback*> m_registrations;
};

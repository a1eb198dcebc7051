// The conference actions' callback: every incoming message (inherited) plus
// the events of the framework components, delivered on the UI thread. Every
// operation has an empty body.
#pragma once

#include "conference/confmsgreadcallback.h"

struct WFILELISTITEM;  // entry of the meeting's shared-file list

class IConfEventCallback : public IConfMsgReadCallback {
public:
    virtual void OnSessionReconnecting(WORD sessionId);
    virtual void OnSessionReconnected(WORD sessionId);
    virtual void OnSessionCreateFailed(WORD sessionId);
    virtual void OnSessionClosed(WORD sessionId);
    virtual void OnSessionCreated(WORD sessionId);
    virtual void OnTimer(unsigned int timerId);
    virtual void OnAVMPLoginResult(int result);
    virtual void OnCMNotify(unsigned int wParam, long lParam);
    virtual void OnFileServerLoginResult(int result);
    virtual void OnAddFile(const WFILELISTITEM* item);
    virtual void OnDelFile(const GUID* fileId);
    virtual void OnAddDir(const WFILELISTITEM* item);
    virtual void OnDelDir(const GUID* folderId);
    virtual void OnRenameRep(const GUID& id, const char16_t* newName, WORD result);
    virtual void OnMoveFileRep(const GUID& id, const GUID& folderId, WORD result);
    virtual void OnUpdateResult(int result);
    virtual void OnRegResult(int result);
    virtual void OnLoginResult(int result);
    virtual void OnAddMeetingResult(int result);
    virtual void OnMeetingLstResult(int result);
    virtual void OnDelMeestingResult(int result);
};

// CFileSvrMsgProcessor: the container's receiver of the file-manager
// component's reports (IFileListNotify). It keeps the file-server log-in
// state, keeps the container's copy of the shared-file list and passes each
// change on to the registered receivers.
//
// Threads: the component calls IFileListNotify on its own thread. Each report
// is copied there and marshalled to the UI thread (SetMarshal, the container's
// UI-thread marshal callback) before it touches the login state, the container
// or a receiver; everything else runs on the UI thread. Without a marshal
// callback reports are applied on the calling thread, which must then be the
// UI thread. Reports still queued when the processor is destroyed are dropped.
#pragma once

#include <list>
#include <memory>

#include "conference/confobject.h"
#include "conference/ifilesvrmsgprocessor.h"
#include "conference/uimarshal.h"
#include "kvdocstore/ifilelistnotify.h"

class IFileManagerActionNotify;

class CFileSvrMsgProcessor : public IFileSvrMsgProcessor, public CConfObject, public IFileListNotify {
public:
    CFileSvrMsgProcessor();
    CFileSvrMsgProcessor(const CFileSvrMsgProcessor&) = delete;
    CFileSvrMsgProcessor& operator=(const CFileSvrMsgProcessor&) = delete;
    ~CFileSvrMsgProcessor() override;

    // IFileSvrMsgProcessor (UI thread).
    void AddNotify(IFileManagerActionNotify* notify) override;
    int IsFileSvrLogined() override;
    void ClearNotify() override;
    void RemoveNotify(IFileManagerActionNotify* notify) override;

    // The container sets 0 when it logs out of the file server (UI thread).
    void SetBeLogined(int loggedIn);
    // The UI-thread marshal callback; null applies reports where they arrive.
    void SetMarshal(UiMarshalCallback marshal);
    // Where a login result goes on once it is applied (the event sink, which
    // raises message 1132 for the start-up action); null: nowhere.
    void SetLoginSink(IFileListNotify* sink) { m_loginSink = sink; }

    // IFileListNotify (the component's thread). Each returns 0. Entries whose
    // names hold a path separator or no terminator, and null arguments, are
    // logged and dropped. A failed rename or move is passed on but not applied
    // to the container's list.
    long OnAddFile(const WFILELISTITEM* item) override;
    long OnDelFile(const GUID* fileId) override;
    long OnAddDir(const WFILELISTITEM* item) override;
    long OnDelDir(const GUID* folderId) override;
    long OnRenameRep(const GUID& id, const char16_t* newName, WORD result) override;
    long OnMoveFileRep(const GUID& id, const GUID& newParentId, WORD result) override;
    long OnLoginResult(DWORD userId, BYTE right, int enableSaveFile, DWORD result) override;

private:
    struct Report;  // one copied report on its way to the UI thread

    void Post(std::unique_ptr<Report> report);
    static void RunOnUiThread(void* param);
    void Apply(const Report& report);

    std::list<IFileManagerActionNotify*> m_receivers;
    int m_loggedIn = 0;
    UiMarshalCallback m_marshal = nullptr;
    IFileListNotify* m_loginSink = nullptr;
    // Queued reports hold a weak reference; once this is gone they are dropped.
    std::shared_ptr<CFileSvrMsgProcessor*> m_self;
};

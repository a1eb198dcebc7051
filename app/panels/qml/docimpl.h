// DocImpl: the client side of the meeting's shared documents. It receives the
// room's list changes from the file-server message processor (on the UI
// thread), hands the room's whiteboard root folder to the core, announces
// every other added entry as addFile with its display values, prepares the
// entry of a local file to upload (room limit, name length, bounded names),
// starts and cancels uploads through the file manager and deletes documents.
// One per process (the application's private part owns it); it leaves the
// processor's list before it dies.
//
// Thread: the UI thread, except the upload callback, which the file manager
// calls on its own thread: the upload signals are emitted there and reach
// receivers on the UI thread queued.
#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>
#include <ctime>
#include <memory>

#include "conference/ifilemanageractionnotify.h"
#include "kvdocstore/wfilelistitem.h"
#include "panels/qml/fsuint32.h"

class IConfDataContainer;
class DocImplPrivate;

Q_DECLARE_METATYPE(GUID)

// One upload: filled by prepareUpload.
struct DocUploadTask {
    int taskId = 0;
    int state = 0;  // 2 prepared or started, 3 refused by the file manager
    QString localPath;
    QString altPath;  // uploaded instead of localPath when not empty
    QString subPath;
    WFILELISTITEM item{};
};

class DocImpl : public QObject, public IFileManagerActionNotify {
    Q_OBJECT
public:
    explicit DocImpl(QObject* parent = nullptr);
    ~DocImpl() override;

    // The one DocImpl of the process, or null.
    static DocImpl* current();

    void bindContainer(IConfDataContainer* container);
    IConfDataContainer* container() const;
    // Registers with the container's file-server message processor (once).
    void registerNotify();

    // Checks the room's list and the file's name and fills the task's entry;
    // false (with a message to the user) when the upload cannot be offered.
    bool prepareUpload(const QString& path, DocUploadTask* task);
    // Hands a prepared task to the file manager (SaveFile): taskId and state
    // 2, or taskId 0 and state 3 when it refuses or there is none.
    void startUpload(DocUploadTask* task);
    // Ends an upload (the file manager closes its task).
    void cancelUpload(int taskId);
    // Removes the document from the core's room list and from the server's.
    void deleteFile(GUID guid);
    // The file manager's owner callback of upload tasks (kind 5): failure,
    // finish and progress of a task become onFail, onFinish and onProcess on
    // the process's DocImpl. Always 1.
    static HRESULT uploadNotifyCallback(const void* sender, DWORD message, WPARAM event, LPARAM task, DWORD param,
                                        DWORD extra);

    // The most entries the room's list may hold for another upload: 200
    // documents and the whiteboard root folder.
    static constexpr int kMaxRoomEntries = 201;
    // The longest base name, in UTF-16 units and in UTF-8 bytes.
    static constexpr int kMaxNameUnits = 63;
    static constexpr int kMaxNameBytes = 126;

    // The text of a fixed-width name field: up to its NUL or the end of the
    // field, a lone surrogate at the end left out.
    static QString fieldText(const char16_t* field, int units);
    // Copies text into a field of `units` units: at most units - 1 units, never
    // ending inside a surrogate pair, then NUL.
    static void setField(char16_t* field, int units, const QString& text);

    // IFileManagerActionNotify
    void OnFileAdded(const WFILELISTITEM* item) override;
    void OnFileDeleted(const GUID* fileId) override;
    void OnDirAdded(const WFILELISTITEM* item) override;
    void OnDirDeleted(const GUID* folderId) override;
    void OnFileRenamed(const GUID& id, const char16_t* newName, WORD result) override;
    void OnLoginResult(DWORD userId, DWORD right, DWORD enableSaveFile, DWORD result) override;
    void OnFileMoved(const GUID& id, const GUID& newParentId, WORD result) override;

signals:
    void addFile(QString title, time_t uploadTime, QString size, GUID guid);
    void onProcess(int process);
    void onFail(FS_UINT32 nErrorCode);
    void onFinish();

private:
    std::unique_ptr<DocImplPrivate> d;
};

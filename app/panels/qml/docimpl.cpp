/*
 * Connects the meeting's document list with the room's file service. Files announced through
 * OnFileAdded leave as addFile signals, except the whiteboard root folder, which is kept as the
 * parent for uploads. An upload passes through prepareUpload, which fills the task's file entry,
 * then startUpload, which obtains a task id, and its events come back in uploadNotifyCallback as
 * signals. bindContainer has to come before registerNotify and before any transfer, since the
 * container gives access to the processor and the file manager.
 */
#include "panels/qml/docimpl.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QUuid>
#include <cstring>
#include <list>

#include "conference/iconfdatacontainer.h"
#include "conference/ifilesvrmsgprocessor.h"
#include "kvdocstore/ifilemanager.h"
#include "shell/cvllanguagemanager.h"
#include "shell/guicommon.h"
#include "shell/logcategories.h"
#include "shell/uithread.h"
#include "shell/vlerrormessage.h"
#include "vlbasics/cstringhelper.h"
#include "widgets/messageboxmanage.h"

namespace {

// The upload callback is static and receives no instance, so it emits through this one. The first
// DocImpl built while the pointer is null takes the place and clears it in its destructor.
DocImpl* g_current = nullptr;

// Characters above U+FFFF take two UTF-16 units, the first in this range: U+1F600 is D83D DE00.
// Cutting between the two would leave half a character.
bool isHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }

// The UTF-16 text through UTF-8, as the name fields are shown.
QString fromUnits(const std::u16string& units) { return QString::fromStdString(Velmora::CStringHelper::ws2s(units)); }

void showMessage(const char* key, const QString& text) {
    CVLLanguageManager* lan = CVLLanguageManager::getInstance();
    MessageBoxInfo info;
    info.id = 5;
    info.callback = [](MessageBoxReply) {};
    info.title = lan ? lan->text(QStringLiteral("VL10522"), QStringLiteral("Velmora")) : QStringLiteral("Velmora");
    info.text = lan ? lan->text(QString::fromLatin1(key), text) : text;
    MessageboxManage::getInstance()->showInformation(info);
}

}  // namespace

class DocImplPrivate {
public:
    explicit DocImplPrivate(DocImpl* q) : q(q) {}

    DocImpl* q;
    IConfDataContainer* container = nullptr;
    IFileSvrMsgProcessor* registeredWith = nullptr;
    // The room's whiteboard root folder: the parent of uploads.
    WFILELISTITEM folderEntry{};
};

DocImpl::DocImpl(QObject* parent) : QObject(parent), d(std::make_unique<DocImplPrivate>(this)) {
    // Qt must know these types by name to copy them as arguments of queued signals.
    qRegisterMetaType<GUID>("GUID");
    qRegisterMetaType<time_t>("time_t");
    qRegisterMetaType<FS_UINT32>("FS_UINT32");
    if (g_current == nullptr) g_current = this;
}

DocImpl::~DocImpl() {
    // The processor must not call a dead receiver.
    if (d->registeredWith != nullptr) d->registeredWith->RemoveNotify(this);
    if (g_current == this) g_current = nullptr;
}

DocImpl* DocImpl::current() { return g_current; }

void DocImpl::bindContainer(IConfDataContainer* container) { d->container = container; }

IConfDataContainer* DocImpl::container() const { return d->container; }

// Can be called repeatedly: it does nothing while there is no container or processor, and nothing
// more once registered. The processor is remembered so that the destructor unregisters from that
// same object, even if another container was bound since. It therefore has to outlive this
// DocImpl.
void DocImpl::registerNotify() {
    VL_ASSERT_UI_THREAD();
    if (d->container == nullptr || d->registeredWith != nullptr) return;
    IFileSvrMsgProcessor* processor = d->container->GetFileSvrMsgProcessor();
    if (processor == nullptr) return;
    processor->AddNotify(this);
    d->registeredWith = processor;
}

QString DocImpl::fieldText(const char16_t* field, int units) {
    if (field == nullptr || units <= 0) return QString();
    std::u16string text;
    // The field may be full and have no terminator, so the length bounds the loop as well.
    for (int i = 0; i < units && field[i] != 0; ++i) text.push_back(field[i]);
    // A pair cut by the end of the field: its first half is dropped.
    if (!text.empty() && isHighSurrogate(text.back())) text.pop_back();
    return fromUnits(text);
}

// Writes at most units - 1 characters and then the terminator; what follows it is left untouched.
// A 20-character suffix in a field of 16 keeps 15 characters, with the zero at index 15. If the
// last one kept is the first half of a pair, it is dropped too and 14 remain.
void DocImpl::setField(char16_t* field, int units, const QString& text) {
    if (field == nullptr || units <= 0) return;
    int n = std::min(text.size(), units - 1);
    if (n > 0 && isHighSurrogate(text.at(n - 1).unicode())) --n;
    for (int i = 0; i < n; ++i) field[i] = text.at(i).unicode();
    field[n] = 0;
}

// Checks the room's list and the name's length before it touches the task, so a refused upload
// leaves the task as it was. The two limit checks tell the user why; a missing list is only
// logged.
bool DocImpl::prepareUpload(const QString& path, DocUploadTask* task) {
    VL_ASSERT_UI_THREAD();
    if (task == nullptr) return false;
    std::list<WFILELISTITEM>* files = d->container ? d->container->GetRoomFileList() : nullptr;
    if (files == nullptr) {
        qCDebug(lcQmlPanels) << "room file list is nullptr";
        return false;
    }
    if (files->size() > static_cast<size_t>(kMaxRoomEntries)) {
        showMessage("VL10235", QStringLiteral("您最多只能上传200个文档"));
        return false;
    }
    const QFileInfo info(path);
    const QString base = info.baseName();
    // Both limits are needed because characters differ in UTF-8 size: 40 Chinese characters are 40
    // units but usually 120 bytes.
    if (base.size() > kMaxNameUnits || base.toUtf8().size() > kMaxNameBytes) {
        showMessage("VL10264", QStringLiteral("文件名过长，请修改文件名"));
        return false;
    }
    task->localPath = path;
    task->state = 2;
    WFILELISTITEM& item = task->item;
    const QByteArray uuid = QUuid::createUuid().toRfc4122();
    const auto* b = reinterpret_cast<const uint8_t*>(uuid.constData());
    // toRfc4122 gives the bytes in big-endian order, so the numeric fields are put together by
    // shifts, independent of the machine's byte order. Bytes 00 11 22 33 become Data1 0x00112233.
    item.Guid.Data1 = (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
    item.Guid.Data2 = static_cast<uint16_t>((b[4] << 8) | b[5]);
    item.Guid.Data3 = static_cast<uint16_t>((b[6] << 8) | b[7]);
    std::memcpy(item.Guid.Data4, b + 8, 8);
    // This is still the zero GUID if OnFileAdded has not yet received the root folder.
    item.GuidParent = d->folderEntry.Guid;
    item.FileType = 1;
    item.FileSize = static_cast<DWORD>(static_cast<quint64>(info.size()) & 0xFFFFFFFFu);
    const QString fileName = info.fileName();
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    // The split is at the last dot: "plan.v2.pdf" is stored as name "plan.v2" and suffix "pdf".
    // OnFileAdded joins the two parts again for the title.
    const QString name = dot < 0 ? fileName : fileName.left(dot);
    // Each field keeps its terminator; a longer name or suffix is cut.
    setField(item.FileExName, 16, info.suffix());
    setField(item.FileName, 64, name);
    setField(item.FileDisplayName, 64, name);
    return true;
}

void DocImpl::startUpload(DocUploadTask* task) {
    VL_ASSERT_UI_THREAD();
    if (task == nullptr) return;
    // A non-empty altPath is uploaded in place of the file the user picked.
    const QString path = QDir::toNativeSeparators(task->altPath.isEmpty() ? task->localPath : task->altPath);
    qCDebug(lcQmlPanels) << "start upload " << path;
    const std::u16string wpath = path.toStdU16String();
    const std::u16string sub = task->subPath.toStdU16String();
    const GRAIN_NOTIFY owner = MakeCallbackNotify(&DocImpl::uploadNotifyCallback, 0, 0);
    IFileManager* files = d->container != nullptr ? d->container->GetFileManager() : nullptr;
    const DWORD id = files != nullptr ? files->SaveFile(&task->item, wpath.c_str(), sub.c_str(), &owner) : 0;
    // An id of 0 means that no transfer was started, also when there is no file manager. The task
    // then gets state 3 and no signal is emitted, so the caller has to look at the state.
    task->taskId = static_cast<int>(id);
    task->state = id != 0 ? 2 : 3;
}

void DocImpl::cancelUpload(int taskId) {
    VL_ASSERT_UI_THREAD();
    IFileManager* files = d->container != nullptr ? d->container->GetFileManager() : nullptr;
    if (files != nullptr) files->CloseTask(static_cast<DWORD>(taskId));
}

void DocImpl::deleteFile(GUID guid) {
    VL_ASSERT_UI_THREAD();
    if (d->container == nullptr) return;
    // The room's entry is removed first and the stored file second. Without a file manager only
    // the first step happens.
    d->container->DelRoomFile(&guid);
    if (IFileManager* files = d->container->GetFileManager()) files->DelFile(&guid);
}

HRESULT DocImpl::uploadNotifyCallback(const void*, DWORD, WPARAM event, LPARAM task, DWORD, DWORD) {
    DocImpl* self = g_current;
    IConfDataContainer* container = self != nullptr ? self->d->container : nullptr;
    IFileManager* files = container != nullptr ? container->GetFileManager() : nullptr;
    if (files == nullptr) return 1;
    // The task id is in the low 16 bits: 0x00030012 gives task 0x12.
    const DWORD taskId = static_cast<DWORD>(task) & 0xFFFFu;
    switch (static_cast<DWORD>(event)) {
        case TRANSFER_FAILED: {
            // The status is read before CloseTask ends the task it belongs to.
            const DWORD code = files->GetStatus(taskId);
            qCWarning(lcQmlPanels) << "upload failed:" << VLErrorMessage::ErrorCodeToMsg(code);
            files->CloseTask(taskId);
            emit self->onFail(code);
            break;
        }
        case TRANSFER_COMPLETE:
            files->CloseTask(taskId);
            emit self->onFinish();
            emit self->onProcess(100);
            break;
        case TRANSFER_PROGRESS: {
            DWORD total = 0;
            DWORD done = 0;
            // A non-zero result means there are no usable figures, so this event emits nothing.
            if (files->GetProgress(taskId, &total, &done) != 0) break;
            // Nothing to move yet: no progress.
            emit self->onProcess(total == 0 ? 0 : static_cast<int>(done * 100.0 / total));
            break;
        }
        default:
            break;
    }
    return 1;
}

void DocImpl::OnFileAdded(const WFILELISTITEM* item) {
    VL_ASSERT_UI_THREAD();
    if (item == nullptr) return;
    // Type 4 is the whiteboard root folder, which gets no addFile signal. The container is given
    // the address of the member copy, not of item, so the pointer stays valid as long as this
    // DocImpl.
    if (item->FileType == 4) {
        d->folderEntry = *item;
        if (d->container != nullptr) d->container->SetWBRoot(&d->folderEntry);
        return;
    }
    const QString title = fieldText(item->FileDisplayName, 64) + QLatin1Char('.') + fieldText(item->FileExName, 16);
    emit addFile(title, static_cast<time_t>(item->FileCreateTime), GuiCommon::fileSizeText(item->FileSize), item->Guid);
}

// These notices are accepted without effect; a deletion reported by the server, for example, emits
// no signal here.
void DocImpl::OnFileDeleted(const GUID*) {}
void DocImpl::OnDirAdded(const WFILELISTITEM*) {}
void DocImpl::OnDirDeleted(const GUID*) {}
void DocImpl::OnFileRenamed(const GUID&, const char16_t*, WORD) {}
void DocImpl::OnLoginResult(DWORD, DWORD, DWORD, DWORD) {}
void DocImpl::OnFileMoved(const GUID&, const GUID&, WORD) {}

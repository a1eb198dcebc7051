/*
 * Receives the file server's notifications for the meeting's documents, announces added files
 * through addFile and fills the entries for uploads. bindContainer has to come before
 * registerNotify, which does nothing without a container. The whiteboard root folder arrives as a
 * notification too and is kept, because prepareUpload takes the parent id of new files from it.
 * Names pass between QString and fixed UTF-16 fields through setField and fieldText.
 */
#include "qmlpanels/docimpl.h"

#include <QDebug>
#include <QFileInfo>
#include <QUuid>
#include <cstring>
#include <list>

#include "conference/iconfdatacontainer.h"
#include "conference/ifilesvrmsgprocessor.h"
#include "shell/cvllanguagemanager.h"
#include "shell/guicommon.h"
#include "shell/messageboxmanage.h"
#include "vlbasics/cstringhelper.h"

namespace {

// The first object made while this is null; later ones do not replace it, and its destructor
// resets it.
DocImpl* g_current = nullptr;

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
    // Set only after AddNotify, so null means not registered; the destructor relies on it.
    IFileSvrMsgProcessor* registeredWith = nullptr;
    // The room's whiteboard root folder: the parent of uploads.
    WFILELISTITEM folderEntry{};
};

DocImpl::DocImpl(QObject* parent) : QObject(parent), d(std::make_unique<DocImplPrivate>(this)) {
    // Qt needs these types known by name to carry them as arguments of queued signals.
    qRegisterMetaType<GUID>("GUID");
    qRegisterMetaType<time_t>("time_t");
    qRegisterMetaType<FS_UINT32>("FS_UINT32");
    if (g_current == nullptr) g_current = this;
}

DocImpl::~DocImpl() {
    // The processor must not call a dead receiver: this is its only one.
    if (d->registeredWith != nullptr) d->registeredWith->ClearNotify();
    if (g_current == this) g_current = nullptr;
}

DocImpl* DocImpl::current() { return g_current; }

void DocImpl::bindContainer(IConfDataContainer* container) { d->container = container; }

IConfDataContainer* DocImpl::container() const { return d->container; }

void DocImpl::registerNotify() {
    // One registration per object. If the processor is not there yet, nothing is recorded and a
    // later call can try again.
    if (d->container == nullptr || d->registeredWith != nullptr) return;
    IFileSvrMsgProcessor* processor = d->container->GetFileSvrMsgProcessor();
    if (processor == nullptr) return;
    processor->AddNotify(this);
    d->registeredWith = processor;
}

QString DocImpl::fieldText(const char16_t* field, int units) {
    if (field == nullptr || units <= 0) return QString();
    std::u16string text;
    // Stops at the terminator or at the field's size, so a completely filled field is not read
    // past its end.
    for (int i = 0; i < units && field[i] != 0; ++i) text.push_back(field[i]);
    // A pair cut by the end of the field: its first half is dropped.
    if (!text.empty() && isHighSurrogate(text.back())) text.pop_back();
    return fromUnits(text);
}

void DocImpl::setField(char16_t* field, int units, const QString& text) {
    if (field == nullptr || units <= 0) return;
    // One unit is reserved for the terminator: a 20-unit text in a field of 16 keeps 15 units and
    // field[15] becomes 0. If the cut would split a surrogate pair, its first half goes too.
    int n = std::min(text.size(), units - 1);
    if (n > 0 && isHighSurrogate(text.at(n - 1).unicode())) --n;
    for (int i = 0; i < n; ++i) field[i] = text.at(i).unicode();
    field[n] = 0;
}

// All checks come before the first write, so a false result leaves the task unchanged.
bool DocImpl::prepareUpload(const QString& path, DocUploadTask* task) {
    if (task == nullptr) return false;
    std::list<WFILELISTITEM>* files = d->container ? d->container->GetRoomFileList() : nullptr;
    if (files == nullptr) {
        qDebug() << "room file list is nullptr";
        return false;
    }
    if (files->size() > static_cast<size_t>(kMaxRoomEntries)) {
        showMessage("VL10235", QStringLiteral("您最多只能上传200个文档"));
        return false;
    }
    const QFileInfo info(path);
    const QString base = info.baseName();
    // Units and bytes are limited separately: a Chinese character is usually one UTF-16 unit but
    // three UTF-8 bytes.
    if (base.size() > kMaxNameUnits || base.toUtf8().size() > kMaxNameBytes) {
        showMessage("VL10264", QStringLiteral("文件名过长，请修改文件名"));
        return false;
    }
    task->localPath = path;
    task->state = 2;
    WFILELISTITEM& item = task->item;
    const QByteArray uuid = QUuid::createUuid().toRfc4122();
    const auto* b = reinterpret_cast<const uint8_t*>(uuid.constData());
    // RFC 4122 bytes are big-endian, so the first three parts are assembled by shifts: bytes 12 34
    // 56 78 give Data1 0x12345678. Data4 is a byte array and is copied in order.
    item.Guid.Data1 = (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
    item.Guid.Data2 = static_cast<uint16_t>((b[4] << 8) | b[5]);
    item.Guid.Data3 = static_cast<uint16_t>((b[6] << 8) | b[7]);
    std::memcpy(item.Guid.Data4, b + 8, 8);
    item.GuidParent = d->folderEntry.Guid;
    item.FileType = 1;
    item.FileSize = static_cast<DWORD>(static_cast<quint64>(info.size()) & 0xFFFFFFFFu);
    const QString fileName = info.fileName();
    // Cut at the last dot, matching suffix(): "report.v2.pdf" gives "report.v2" and "pdf". A name
    // without a dot is kept whole.
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString name = dot < 0 ? fileName : fileName.left(dot);
    // Each field keeps its terminator; a longer name or suffix is cut.
    setField(item.FileExName, 16, info.suffix());
    setField(item.FileName, 64, name);
    setField(item.FileDisplayName, 64, name);
    return true;
}

void DocImpl::deleteFile(GUID guid) {
    if (d->container != nullptr) d->container->DelRoomFile(&guid);
}

void DocImpl::OnFileAdded(const WFILELISTITEM* item) {
    if (item == nullptr) return;
    // The root folder is not announced as a file. The container is given the address of the copy
    // held here, not of the caller's item.
    if (item->FileType == 4) {
        d->folderEntry = *item;
        if (d->container != nullptr) d->container->SetWBRoot(&d->folderEntry);
        return;
    }
    const QString title = fieldText(item->FileDisplayName, 64) + QLatin1Char('.') + fieldText(item->FileExName, 16);
    emit addFile(title, static_cast<time_t>(item->FileCreateTime), GuiCommon::fileSizeText(item->FileSize), item->Guid);
}

// The remaining notifications change nothing here.
void DocImpl::OnFileDeleted(const GUID*) {}
void DocImpl::OnDirAdded(const WFILELISTITEM*) {}
void DocImpl::OnDirDeleted(const GUID*) {}
void DocImpl::OnFileRenamed(const GUID&, const char16_t*, WORD) {}
void DocImpl::OnLoginResult(DWORD, DWORD, DWORD, DWORD) {}
void DocImpl::OnFileMoved(const GUID&, const GUID&, WORD) {}

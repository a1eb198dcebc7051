/*
 * Turns file server callbacks into Report objects and applies them to the container and the
 * registered receivers. Each accepted callback copies its arguments into a Report and passes it to
 * Post, which applies it at once or sends it through the marshal callback to RunOnUiThread. Both
 * routes end in Apply, which also keeps the login flag. The receiver list and that flag are used
 * without a lock, so they belong to the thread that runs Apply, and the marshal has to be set
 * before callbacks arrive on another thread.
 */
#include "conference/filesvrmsgprocessor.h"

#include <algorithm>
#include <string>

#include "base/guidtext.h"
#include "conference/iconfdatacontainer.h"
#include "conference/ifilemanageractionnotify.h"
#include "sdk/tracelog.h"

// One structure serves every kind; a callback fills only the fields its kind uses and the rest
// keep their presets. Values are held as copies because the report may be applied after the
// callback has returned.
struct CFileSvrMsgProcessor::Report {
    enum class Kind { AddFile, DelFile, Rename, Move, Login };

    Kind kind = Kind::AddFile;
    // Filled by Post only when the report is marshalled; a direct Apply does not need it.
    std::weak_ptr<CFileSvrMsgProcessor*> target;
    WFILELISTITEM item{};
    GUID id = GUID_NULL;
    GUID parent = GUID_NULL;
    std::u16string name;
    WORD result = 0;
    // Kept apart from the 16-bit result: a login code of 65536 stored in a WORD would become 0 and
    // read as success.
    DWORD loginResult = 0;
    DWORD userId = 0;
    BYTE right = 0;
    int enableSaveFile = 0;
};

namespace {

// A name field the server filled: terminated within its field and free of
// path separators, so that nothing built from it leaves its folder.
template <size_t N>
bool IsPlainName(const char16_t (&field)[N]) {
    // The search stops at the field's end, so a field without a terminator is rejected without
    // reading past it. For "a/b" the second search stops at index 1, before the end at 3, and the
    // name is refused.
    const char16_t* end = std::find(field, field + N, u'\0');
    if (end == field + N) return false;
    return std::find_if(field, end, [](char16_t c) { return c == u'/' || c == u'\\'; }) == end;
}

bool IsPlainEntry(const WFILELISTITEM& item) {
    return IsPlainName(item.FileDisplayName) && IsPlainName(item.FileName) && IsPlainName(item.FileExName);
}

std::string GuidText(const GUID& id) {
    char buffer[64] = {};
    GuidToString(&id, buffer, static_cast<int>(sizeof(buffer)));
    return buffer;
}

// Longest name the list entry's name fields hold, terminator excluded.
constexpr size_t kMaxEntryName = sizeof(WFILELISTITEM::FileDisplayName) / sizeof(char16_t) - 1;

}  // namespace

// m_self holds a pointer to this object, not the object itself. Its release with the processor
// makes the weak targets of waiting reports expire.
CFileSvrMsgProcessor::CFileSvrMsgProcessor() : m_self(std::make_shared<CFileSvrMsgProcessor*>(this)) {}

CFileSvrMsgProcessor::~CFileSvrMsgProcessor() = default;

// Null and repeated registrations are ignored, so a receiver is told once per report. The list
// does not own its receivers; each must be removed before it is destroyed.
void CFileSvrMsgProcessor::AddNotify(IFileManagerActionNotify* notify) {
    if (notify == nullptr) return;
    if (std::find(m_receivers.begin(), m_receivers.end(), notify) != m_receivers.end()) return;
    m_receivers.push_back(notify);
}

int CFileSvrMsgProcessor::IsFileSvrLogined() { return m_loggedIn; }

void CFileSvrMsgProcessor::ClearNotify() { m_receivers.clear(); }

void CFileSvrMsgProcessor::RemoveNotify(IFileManagerActionNotify* notify) { m_receivers.remove(notify); }

void CFileSvrMsgProcessor::SetBeLogined(int loggedIn) { m_loggedIn = loggedIn; }

void CFileSvrMsgProcessor::SetMarshal(UiMarshalCallback marshal) { m_marshal = marshal; }

long CFileSvrMsgProcessor::OnAddFile(const WFILELISTITEM* item) {
    if (item == nullptr) {
        FRAMEWORKSDK::TraceLog(u"<CFileSvrMsgProcessor::OnAddFile> no entry, ignored\n");
        return 0;
    }
    // Checked before posting, so a refused entry reaches neither the container nor the receivers.
    if (!IsPlainEntry(*item)) {
        FRAMEWORKSDK::TraceLog(u"<CFileSvrMsgProcessor::OnAddFile> entry %hs has a bad name, ignored\n",
                               GuidText(item->Guid).c_str());
        return 0;
    }
    auto report = std::make_unique<Report>();
    report->kind = Report::Kind::AddFile;
    report->item = *item;
    Post(std::move(report));
    return 0;
}

long CFileSvrMsgProcessor::OnDelFile(const GUID* fileId) {
    if (fileId == nullptr) {
        FRAMEWORKSDK::TraceLog(u"<CFileSvrMsgProcessor::OnDelFile> no file id, ignored\n");
        return 0;
    }
    auto report = std::make_unique<Report>();
    report->kind = Report::Kind::DelFile;
    report->id = *fileId;
    Post(std::move(report));
    return 0;
}

// Folders are not kept in the container's list.
long CFileSvrMsgProcessor::OnAddDir(const WFILELISTITEM*) { return 0; }

long CFileSvrMsgProcessor::OnDelDir(const GUID*) { return 0; }

long CFileSvrMsgProcessor::OnRenameRep(const GUID& id, const char16_t* newName, WORD result) {
    if (newName == nullptr) {
        FRAMEWORKSDK::TraceLog(u"<CFileSvrMsgProcessor::OnRenameRep> entry %hs: no name, ignored\n",
                               GuidText(id).c_str());
        return 0;
    }
    std::u16string name(newName);
    // The limit already leaves out the terminator, so a name of exactly kMaxEntryName units passes
    // and one unit more is refused.
    if (name.size() > kMaxEntryName || name.find_first_of(u"/\\") != std::u16string::npos) {
        FRAMEWORKSDK::TraceLog(u"<CFileSvrMsgProcessor::OnRenameRep> entry %hs: bad name, ignored\n",
                               GuidText(id).c_str());
        return 0;
    }
    auto report = std::make_unique<Report>();
    report->kind = Report::Kind::Rename;
    report->id = id;
    report->name = std::move(name);
    report->result = result;
    Post(std::move(report));
    return 0;
}

long CFileSvrMsgProcessor::OnMoveFileRep(const GUID& id, const GUID& newParentId, WORD result) {
    auto report = std::make_unique<Report>();
    report->kind = Report::Kind::Move;
    report->id = id;
    report->parent = newParentId;
    report->result = result;
    Post(std::move(report));
    return 0;
}

long CFileSvrMsgProcessor::OnLoginResult(DWORD userId, BYTE right, int enableSaveFile, DWORD result) {
    auto report = std::make_unique<Report>();
    report->kind = Report::Kind::Login;
    report->loginResult = result;
    report->userId = userId;
    report->right = right;
    report->enableSaveFile = enableSaveFile;
    Post(std::move(report));
    return 0;
}

// Without a marshal the report is applied on the caller's thread before the callback returns.
void CFileSvrMsgProcessor::Post(std::unique_ptr<Report> report) {
    if (m_marshal == nullptr) {
        Apply(*report);
        return;
    }
    report->target = m_self;
    // Ownership leaves as a raw pointer and is taken back by the unique_ptr in RunOnUiThread, so
    // the target must be set before this call.
    m_marshal(FunctionMsgHandler<&CFileSvrMsgProcessor::RunOnUiThread>::instance(), report.release());
}

void CFileSvrMsgProcessor::RunOnUiThread(void* param) {
    std::unique_ptr<Report> report(static_cast<Report*>(param));
    if (!report) return;
    // This keeps the pointer cell alive, not the processor, so the processor must be destroyed on
    // the thread that runs this function.
    std::shared_ptr<CFileSvrMsgProcessor*> self = report->target.lock();
    if (!self) return;  // the processor is gone
    (*self)->Apply(*report);
}

// The container is updated before the receivers are told, so a receiver that looks there finds the
// change already made. The loops use the copied list: a receiver removed during a round is still
// called in it and must live until the round ends.
void CFileSvrMsgProcessor::Apply(const Report& report) {
    IConfDataContainer* container = m_pContainer;
    // A receiver may register or clear receivers while it is told.
    const std::list<IFileManagerActionNotify*> receivers = m_receivers;
    switch (report.kind) {
        case Report::Kind::AddFile:
            if (container) container->AddRoomFile(&report.item);
            for (IFileManagerActionNotify* r : receivers) r->OnFileAdded(&report.item);
            break;
        case Report::Kind::DelFile:
            if (container) container->DelRoomFile(&report.id);
            for (IFileManagerActionNotify* r : receivers) r->OnFileDeleted(&report.id);
            break;
        case Report::Kind::Rename:
            // A refused rename leaves the entry as the server still has it.
            if (container && report.result == 0) container->RenameRoomFile(report.id, report.name.c_str());
            // Receivers hear of refused renames too, and have to check the result before they show
            // the new name.
            for (IFileManagerActionNotify* r : receivers)
                r->OnFileRenamed(report.id, report.name.c_str(), report.result);
            break;
        case Report::Kind::Move:
            // As with a rename, only result 0 changes the container; receivers get the result
            // either way.
            if (container && report.result == 0) container->MoveFileW(report.id, report.parent);
            for (IFileManagerActionNotify* r : receivers) r->OnFileMoved(report.id, report.parent, report.result);
            break;
        case Report::Kind::Login:
            // Code 0 sets the flag to 1 and a code such as 5 sets it to 0. It is set before the
            // sink is called, so IsFileSvrLogined already gives the new state there.
            m_loggedIn = report.loginResult == 0 ? 1 : 0;
            if (m_loginSink)
                m_loginSink->OnLoginResult(report.userId, report.right, report.enableSaveFile, report.loginResult);
            break;
    }
}

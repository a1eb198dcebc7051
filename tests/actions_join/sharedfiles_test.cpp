// The room's shared files end to end: the local conference server names the
// local file-list server in its room login replies; two engines join, their
// containers log Kvdocstore in, and one saves a document and a folder whose
// bytes Kvreelplay carries to the local transfer server; the other hears the
// entries, downloads both byte for byte, and follows deletes, renames and
// moves.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "conferencepeer.h"
#include "filepeer.h"
#include "joinengine.h"
#include "kvdocstore/ifilemanager.h"
#include "transferpeer.h"
#include "velmora_test_paths.h"

namespace {

using joinengine::JoinEngine;
using joinengine::WaitUntil;

// Checks shared files across three local servers and two engines in one process. The servers are
// chained by address: the file-list server is told where the transfer server is, and the
// conference server is told where the file-list server is, so an engine that joins learns the rest
// from replies. Uploads report through callback owners, while list changes are seen by polling
// each engine's container. In this configuration the room id 5001 ties the list to the room, and
// appId 31 must equal the id given to the transfer server in SetUp.
const char kSharedFilesConfig[] = R"({
  "rooms": [ { "id": 5001, "number": 88000001, "name": "Open" } ],
  "files": { "appId": 31, "serverAppId": 32,
             "lists": [ { "roomId": 5001, "entries": [ { "guid": "{5A1E0001-0000-4000-8000-000000005001}",
                                                         "name": "Whiteboard", "type": 4 } ] } ] }
})";

// The binary form of the "Whiteboard" guid in the configuration above. The two must stay equal,
// because JoinWithFiles waits for this id and the saved entries name it as their parent.
const GUID kRoot = {0x5A1E0001, 0x0000, 0x4000, {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x50, 0x01}};
// The ids of the two saved entries differ in their first field alone, so a comparison that ignored
// that field would mix them up.
const GUID kDoc = {0xD0C00001, 0x1, 0x2, {1, 2, 3, 4, 5, 6, 7, 8}};
const GUID kSet = {0xD0C00002, 0x1, 0x2, {1, 2, 3, 4, 5, 6, 7, 8}};

// An owner of kind 5 that keeps its events; `atEnd` runs on each 0x1002.
class Owner {
public:
    // Registers the object under a fresh number, starting at 1, and callbacks carry that number
    // instead of an address. A callback that arrives after the object is gone then finds no entry,
    // rather than a dangling pointer.
    Owner() {
        std::lock_guard<std::mutex> lk(Mu());
        m_key = ++Next();
        All()[m_key] = this;
    }
    // Proc holds the same lock for its whole run, so this waits for a running callback to finish
    // before the members are destroyed.
    ~Owner() {
        std::lock_guard<std::mutex> lk(Mu());
        All().erase(m_key);
    }
    GRAIN_NOTIFY Record() const { return MakeCallbackNotify(&Owner::Proc, 7100, m_key); }
    // Returns a copy made under the lock, so a callback on another thread cannot grow the vector
    // while the caller reads it.
    std::vector<DWORD> Codes() {
        std::lock_guard<std::mutex> lk(m_mu);
        return m_codes;
    }
    bool Has(DWORD code) {
        const auto c = Codes();
        return std::find(c.begin(), c.end(), code) != c.end();
    }
    // Runs while the registry lock is held, so it must not create or destroy an Owner: that would
    // lock the same mutex twice. Set it before the record is handed out, because no lock guards
    // the assignment.
    std::function<void()> atEnd;

private:
    // The mutex, map and counter are function-local statics, so each is built on first use,
    // whatever the order in which other globals are initialised.
    static std::mutex& Mu() {
        static std::mutex m;
        return m;
    }
    static std::map<DWORD, Owner*>& All() {
        static std::map<DWORD, Owner*> a;
        return a;
    }
    static DWORD& Next() {
        static DWORD n = 0;
        return n;
    }
    static HRESULT Proc(const void*, DWORD, WPARAM event, LPARAM, DWORD, DWORD key) {
        std::lock_guard<std::mutex> lk(Mu());
        auto it = All().find(key);
        if (it == All().end()) return E_FAIL;
        // The hook runs before the code is stored. Once Has(TRANSFER_COMPLETE) is true, whatever
        // the hook wrote is therefore already in place.
        if (event == TRANSFER_COMPLETE && it->second->atEnd) it->second->atEnd();
        // Locks are taken in the order registry, then owner. The owner's lock comes after the
        // hook, so the hook itself may call Codes or Has.
        std::lock_guard<std::mutex> lk2(it->second->m_mu);
        it->second->m_codes.push_back(static_cast<DWORD>(event));
        return S_OK;
    }
    DWORD m_key = 0;
    std::mutex m_mu;
    std::vector<DWORD> m_codes;
};

// Returns a pointer into the container's own list, or null when the id is absent. Look the entry
// up again after a wait instead of keeping the pointer, since the list may have changed.
const WFILELISTITEM* Find(JoinEngine& e, const GUID& id) {
    for (const WFILELISTITEM& item : *e.container.GetRoomFileList())
        if (item.Guid == id) return &item;
    return nullptr;
}

// Contents of every file under a folder, sorted.
std::vector<QByteArray> Contents(const QString& folder) {
    // File names are dropped and the contents sorted, so the result does not depend on directory
    // order. A file that cannot be opened is left out and shows up as a missing item in the
    // comparison.
    std::vector<QByteArray> out;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly)) out.push_back(f.readAll());
    }
    std::sort(out.begin(), out.end());
    return out;
}

QByteArray Bytes(int n, int seed) {
    QByteArray b(n, '\0');
    // The i >> 7 term keeps the pattern from repeating every 256 bytes, so a block written at the
    // wrong offset is noticed. With seed 1, byte 0 is 7 and byte 256 is 9; without the term both
    // would be 7.
    for (int i = 0; i < n; ++i) b[i] = static_cast<char>((i * 131 + seed * 7 + (i >> 7)) & 0xFF);
    return b;
}

void Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // A failure here returns from this helper alone; the calling test is marked failed but runs
    // on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class SharedFilesTest : public ::testing::Test {
protected:
    // The order follows the addresses: each server is started before the one that has to announce
    // it, and the engines come last because they need the conference server's address.
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_host = joinengine::MakePluginHost(testpaths::BinDir());
        ASSERT_NE(nullptr, m_host);
        std::string error;
        ASSERT_TRUE(m_config.Parse(kSharedFilesConfig, &error)) << error;
        QDir(m_dir.path()).mkdir(QStringLiteral("store"));
        m_transfer = std::make_unique<transferpeer::TransferPeer>(m_host);
        transferpeer::Options to;
        to.appId = 31;
        to.storeFolder = m_dir.filePath(QStringLiteral("store")).toStdString();
        ASSERT_TRUE(m_transfer->Start(to));
        m_files = std::make_unique<filepeer::FilePeer>(m_host, m_config);
        filepeer::Options fo;
        fo.transferAddr = m_transfer->AddrLink();
        fo.transferAppId = 31;
        ASSERT_TRUE(m_files->Start(fo));
        conferencepeer::Options co;
        co.filesAddr = m_files->AddrLink();
        co.filesAppId = m_files->AppId();
        m_conf = std::make_unique<conferencepeer::ConferencePeer>(m_host, m_config);
        ASSERT_TRUE(m_conf->Start(co));
        m_alice = std::make_unique<JoinEngine>();
        m_bob = std::make_unique<JoinEngine>();
        ASSERT_TRUE(m_alice->Init(m_host, m_conf->AddrLink(), u"Alice"));
        ASSERT_TRUE(m_bob->Init(m_host, m_conf->AddrLink(), u"Bob"));
    }
    // Takes things down in reverse: engines before the servers they talk to, and the host last
    // because the others were made with it. It also runs when SetUp stopped early, so pointers may
    // still be null here.
    void TearDown() override {
        m_alice.reset();
        m_bob.reset();
        m_conf.reset();
        m_files.reset();
        m_transfer.reset();
        if (m_host) m_host->Release();
    }
    // Joined and logged in to the file server with the room's first list.
    bool JoinWithFiles(JoinEngine& e) {
        // Being logged in is not enough, as the list may still be on its way. Seeing the
        // configured root entry shows that the first list has arrived.
        return e.Join(88000001) &&
               WaitUntil([&] { return e.container.GetFileSvrMsgProcessor()->IsFileSvrLogined() == 1; }) &&
               WaitUntil([&] { return Find(e, kRoot) != nullptr; });
    }

    QTemporaryDir m_dir;
    IComponentFactory* m_host = nullptr;
    conferencepeer::ConferencePeerConfig m_config;
    std::unique_ptr<transferpeer::TransferPeer> m_transfer;
    std::unique_ptr<filepeer::FilePeer> m_files;
    std::unique_ptr<conferencepeer::ConferencePeer> m_conf;
    std::unique_ptr<JoinEngine> m_alice;
    std::unique_ptr<JoinEngine> m_bob;
};

TEST_F(SharedFilesTest, SavedDocumentsReachTheOtherParticipant) {
    JoinEngine& alice = *m_alice;
    JoinEngine& bob = *m_bob;
    ASSERT_TRUE(JoinWithFiles(alice));
    // Bob is in the room before anything is saved, so he has to learn of the new entries from
    // later messages and not from his first list.
    ASSERT_TRUE(JoinWithFiles(bob));
    IFileManager* aliceFiles = alice.container.GetFileManager();
    IFileManager* bobFiles = bob.container.GetFileManager();
    ASSERT_NE(nullptr, aliceFiles);
    ASSERT_EQ(1, aliceFiles->IsSaveFileEnabled());

    // A document and a folder of two files.
    const QByteArray doc = Bytes(70000, 1);
    Write(m_dir.filePath(QStringLiteral("plan.pdf")), doc);
    QDir(m_dir.path()).mkdir(QStringLiteral("set"));
    const QByteArray page = Bytes(3000, 2);
    const QByteArray index = Bytes(500, 3);
    Write(m_dir.filePath(QStringLiteral("set/page.png.bin")), page);
    Write(m_dir.filePath(QStringLiteral("set/index.htm")), index);

    const qint64 savedFrom = QDateTime::currentSecsSinceEpoch();
    Owner docOwner;
    Owner setOwner;
    // Atomic because the hook may write it on another thread while the test waits.
    std::atomic<size_t> addsAtEnd{0};
    // Samples how many 8703 requests the file server had received at the moment the upload
    // reported its end.
    docOwner.atEnd = [&] { addsAtEnd = m_files->Received(8703); };
    const GRAIN_NOTIFY docRecord = docOwner.Record();
    const GRAIN_NOTIFY setRecord = setOwner.Record();
    WFILELISTITEM entry{};
    entry.Guid = kDoc;
    entry.GuidParent = kRoot;
    // Ten bytes are four UTF-16 characters and the terminator. The later copy of "Set" takes eight
    // bytes in the same way, and its own terminator cuts off what is left of "Plan".
    std::memcpy(entry.FileDisplayName, u"Plan", 10);
    const std::u16string docPath = m_dir.filePath(QStringLiteral("plan.pdf")).toStdU16String();
    ASSERT_NE(0u, aliceFiles->SaveFile(&entry, docPath.c_str(), nullptr, &docRecord));
    entry.Guid = kSet;
    std::memcpy(entry.FileDisplayName, u"Set", 8);
    const std::u16string setPath = m_dir.filePath(QStringLiteral("set")).toStdU16String();
    // The folder save names index.htm, one of the two files in the folder, where the single
    // document passes null.
    ASSERT_NE(0u, aliceFiles->SaveFile(&entry, setPath.c_str(), u"index.htm", &setRecord));

    ASSERT_TRUE(WaitUntil([&] { return docOwner.Has(TRANSFER_COMPLETE) && setOwner.Has(TRANSFER_COMPLETE); }, 20000))
        << docOwner.Codes().size() << " " << setOwner.Codes().size();
    EXPECT_EQ(FILETASK_UPLOAD_ACCEPTED, docOwner.Codes().front());
    EXPECT_TRUE(docOwner.Has(TRANSFER_FILE_DONE));  // the transfer's own events are relayed
    EXPECT_GE(addsAtEnd.load(), 1u);                // the end came after the list's answer
    EXPECT_FALSE(docOwner.Has(TRANSFER_FAILED));

    // Bob hears both entries, every field as the server keeps it.
    ASSERT_TRUE(WaitUntil([&] { return Find(bob, kDoc) && Find(bob, kSet); }));
    for (const GUID& id : {kDoc, kSet}) {
        const WFILELISTITEM& seen = *Find(bob, id);
        // The server's own copy is the reference, so the loop checks that fields survive the trip
        // without repeating their values here.
        filepeer::Entry kept;
        for (const filepeer::Entry& e : m_files->RoomList(5001))
            if (e.guid == id) kept = e;
        EXPECT_EQ(kRoot, seen.GuidParent);
        EXPECT_EQ(QString::fromStdString(kept.displayName).toStdU16String(), std::u16string(seen.FileDisplayName));
        EXPECT_EQ(QString::fromStdString(kept.fileName).toStdU16String(), std::u16string(seen.FileName));
        EXPECT_EQ(QString::fromStdString(kept.exName).toStdU16String(), std::u16string(seen.FileExName));
        EXPECT_EQ(QString::fromStdString(kept.url).toStdU16String(), std::u16string(seen.FileUrl));
        EXPECT_EQ(kept.size, seen.FileSize);
        // Equality alone would also hold if both sides were zero, so size and creator are checked
        // against zero as well.
        EXPECT_LT(0u, seen.FileSize);
        EXPECT_EQ(filepeer::CheckCodeFor(id), seen.CheckCode);
        EXPECT_EQ(kept.creatorId, seen.CreatorID);
        EXPECT_NE(0u, seen.CreatorID);
        EXPECT_EQ(kept.subFiles, seen.SubFileCount);
        EXPECT_EQ(31, seen.ServerAppID);
        EXPECT_EQ(m_transfer->AddrLink(), std::string(seen.ServerAddrLink));
    }
    // The server's upload time, not 1970.
    const qint64 savedBy = QDateTime::currentSecsSinceEpoch();
    // The server's time must fall between the clock readings taken before the upload and after the
    // entries arrived. One second of slack on each side allows for whole-second rounding.
    EXPECT_GE(Find(bob, kDoc)->FileCreateTime, savedFrom - 1);
    EXPECT_LE(Find(bob, kDoc)->FileCreateTime, savedBy + 1);
    EXPECT_EQ(u"Plan", std::u16string(Find(bob, kDoc)->FileDisplayName));
    // The path plan.pdf is split into base name and extension, and the extension arrives in upper
    // case. The display name comes from the entry instead.
    EXPECT_EQ(u"plan", std::u16string(Find(bob, kDoc)->FileName));
    EXPECT_EQ(u"PDF", std::u16string(Find(bob, kDoc)->FileExName));
    EXPECT_EQ(2, Find(bob, kSet)->SubFileCount);

    // Bob downloads both, byte for byte.
    const struct {
        GUID id;
        QString folder;
        std::vector<QByteArray> expect;
    } downloads[] = {{kDoc, m_dir.filePath(QStringLiteral("bob-doc")), {doc}},
                     {kSet, m_dir.filePath(QStringLiteral("bob-set")), {page, index}}};
    for (const auto& d : downloads) {
        QDir().mkpath(d.folder);
        // Copied by value, so the arguments of the download do not depend on the room list while
        // it runs.
        const WFILELISTITEM seen = *Find(bob, d.id);
        // A new owner for each download starts with no codes, so the end of the previous one
        // cannot satisfy the wait.
        Owner owner;
        const GRAIN_NOTIFY record = owner.Record();
        const DWORD task = bobFiles->RecvFile(&d.id, seen.CheckCode, seen.ServerAppID, seen.ServerAddrLink,
                                              d.folder.toStdU16String().c_str(), nullptr, 0, &record);
        ASSERT_NE(0u, task);
        // Waiting for either outcome lets a failed download stop the test at once instead of using
        // up the whole time limit.
        ASSERT_TRUE(WaitUntil([&] { return owner.Has(TRANSFER_COMPLETE) || owner.Has(TRANSFER_FAILED); }, 20000));
        ASSERT_FALSE(owner.Has(TRANSFER_FAILED)) << bobFiles->GetStatus(task);
        std::vector<QByteArray> expect = d.expect;
        std::sort(expect.begin(), expect.end());
        EXPECT_EQ(expect, Contents(d.folder));
        EXPECT_EQ(0, bobFiles->CloseTask(task));
    }

    // Renames and moves are answered to both; a delete reaches Bob.
    ASSERT_EQ(0, aliceFiles->RenameFile(&kDoc, u"Plan B"));
    // The zero returned above speaks for the call alone; the effect is read from Bob's list. The
    // entry is dereferenced without a null check, which holds because the delete comes last.
    ASSERT_TRUE(WaitUntil([&] { return std::u16string(Find(bob, kDoc)->FileDisplayName) == u"Plan B"; }));
    ASSERT_EQ(0, aliceFiles->MoveFile(&kSet, &kDoc));
    ASSERT_TRUE(WaitUntil([&] { return Find(bob, kSet)->GuidParent == kDoc; }));
    ASSERT_EQ(0, aliceFiles->DelFile(&kDoc));
    ASSERT_TRUE(WaitUntil([&] { return Find(bob, kDoc) == nullptr; }));

    // After the log-out nothing reaches Alice's list.
    aliceFiles->Logout();
    const size_t entries = alice.container.GetRoomFileList()->size();
    filepeer::Entry late;
    // Bob's list has just lost this id, so its return proves that the late message was delivered.
    late.guid = kDoc;
    late.displayName = "late";
    m_files->SendText(5001, filepeer::FilePeer::FilesText({late}, false, ""));
    ASSERT_TRUE(WaitUntil([&] { return Find(bob, kDoc) != nullptr; }));
    EXPECT_EQ(entries, alice.container.GetRoomFileList()->size());
}

// A file server that never answers does not hold the join up; a refused
// file login leaves the meeting without shared files.
TEST_F(SharedFilesTest, JoinNeverWaitsForTheFileServer) {
    filepeer::Script silent;
    silent.silent = {8700};
    m_files->SetScript(silent);
    ASSERT_TRUE(m_alice->Join(88000001)) << m_alice->notify.Ending();
    // Shows that the login request did reach the server, so the missing login below comes from its
    // silence.
    ASSERT_TRUE(WaitUntil([&] { return m_files->Received(8700) == 1; }));
    EXPECT_EQ(0, m_alice->container.GetFileSvrMsgProcessor()->IsFileSvrLogined());
    EXPECT_LE(1, m_alice->notify.Count("Result 0 4"));

    filepeer::Script refuse;
    refuse.results[8700] = 0x2001;
    m_files->SetScript(refuse);
    ASSERT_TRUE(m_bob->Join(88000001)) << m_bob->notify.Ending();
    // The refusal is the last awaited login: success is reported again, and
    // the file manager is stopped.
    ASSERT_TRUE(WaitUntil([&] { return m_bob->notify.Count("Result 0 4") == 2; }));
    EXPECT_EQ(0, m_bob->container.GetFileSvrMsgProcessor()->IsFileSvrLogined());
    EXPECT_EQ(E_FAIL, m_bob->container.GetFileManager()->GetFileList());
}

}  // namespace

// The documents service's upload side through the real Kvdocstore, Kvreelplay
// and Kvlink32 against the local file-list and transfer servers: a prepared
// file is saved under the room's whiteboard root with its bytes on the
// transfer server, progress and finish reach the service's signals, a
// refusal becomes onFail with the file manager's code, a cancel closes the
// task and a delete reaches the server.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <memory>
#include <vector>

#include "../support/posttoui.h"
#include "conference/containerstub.h"
#include "conference/filesvrmsgprocessor.h"
#include "eventwait.h"
#include "filepeer.h"
#include "kvdocstore/ifilemanager.h"
#include "kvlink/isessionmanager.h"
#include "nexel32/host.h"
#include "nexel32/icomponentfactory.h"
#include "panels/qml/docimpl.h"
#include "transferpeer.h"
#include "velmora_test_paths.h"
#include "widgets/messageboxmanage.h"

namespace {

// Joins the real message processor and file manager to a room that records what it is told.
// Whiteboard roots and deletions are stored as copies, so they stay readable after the call that
// passed the pointer has returned.
class UploadRoom : public ContainerStub {
public:
    IFileSvrMsgProcessor* GetFileSvrMsgProcessor() override { return &processor; }
    std::list<WFILELISTITEM>* GetRoomFileList() override { return &files; }
    void SetWBRoot(const WFILELISTITEM* item) override { roots.push_back(*item); }
    IFileManager* GetFileManager() override { return manager; }
    void DelRoomFile(const GUID* id) override { deleted.push_back(*id); }

    CFileSvrMsgProcessor processor;
    std::list<WFILELISTITEM> files;
    std::vector<WFILELISTITEM> roots;
    std::vector<GUID> deleted;
    // Filled by SetUp and released in TearDown; the room itself does not release it.
    IFileManager* manager = nullptr;
};

// A second receiver of the room's list.
class Listener : public IFileManagerActionNotify {
public:
    // Atomic, so the count may be raised on one thread and read on another.
    std::atomic<int> added{0};
    void OnFileAdded(const WFILELISTITEM*) override { ++added; }
    void OnFileDeleted(const GUID*) override {}
    void OnDirAdded(const WFILELISTITEM*) override {}
    void OnDirDeleted(const GUID*) override {}
    void OnFileRenamed(const GUID&, const char16_t*, WORD) override {}
    void OnLoginResult(DWORD, DWORD, DWORD, DWORD) override {}
    void OnFileMoved(const GUID&, const GUID&, WORD) override {}
};

// One generous limit for everything that has to travel through the local servers. It returns false
// when the limit passes, so callers wrap it in an assertion.
bool Until(const std::function<bool()>& pred) { return testsupport::WaitUntil(pred, 20000); }

class DocUploadTest : public ::testing::Test {
protected:
    // Each stage needs the one before it: the component host creates the session manager, the
    // servers run on the host, and the file manager logs in through the sessions. A failed
    // assertion ends SetUp early, and TearDown copes with what was not yet created.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        nexel32::HostOptions options;
        options.pluginFolders = {testpaths::BinDir()};
        ASSERT_TRUE(SUCCEEDED(nexel32::CreateComponentFactory(options, &host)));
        ASSERT_TRUE(SUCCEEDED(host->CreateComponent(CLSID_SessionManager2, IID_ISessionManager2, nullptr,
                                                    reinterpret_cast<void**>(&sessions))));
        sessions->Start(0);
        std::string error;
        ASSERT_TRUE(config.Load(testpaths::DemoConfig(), &error)) << error;
        QDir(dir.path()).mkdir(QStringLiteral("store"));
        // Started before the file-list server, because that one is given this server's address and
        // app id in its options.
        transfer = std::make_unique<transferpeer::TransferPeer>(host);
        transferpeer::Options to;
        to.appId = config.files.appId;
        to.storeFolder = dir.filePath(QStringLiteral("store")).toStdString();
        ASSERT_TRUE(transfer->Start(to));
        files = std::make_unique<filepeer::FilePeer>(host, config);
        filepeer::Options fo;
        fo.transferAddr = transfer->AddrLink();
        fo.transferAppId = config.files.appId;
        ASSERT_TRUE(files->Start(fo));
        ASSERT_TRUE(SUCCEEDED(host->CreateComponent(CLSID_FileManager, IID_IFileManager, nullptr,
                                                    reinterpret_cast<void**>(&room.manager))));
        ASSERT_EQ(S_OK, room.manager->Init(sessions, &testsupport::PostToUi, 0, 0));
        // The processor gets the same PostToUi as the file manager's Init, so both hand their
        // callbacks over in the same way.
        room.processor.SetMarshal(&testsupport::PostToUi);
        doc = std::make_unique<DocImpl>();
        doc->bindContainer(&room);
        // Registered before the login below, so the service does not miss notifications the login
        // brings.
        doc->registerNotify();
        // Queued with qApp as the context, so the lambdas run from the application's event loop.
        // The vectors and the counter therefore change while a test waits or processes events, not
        // in the middle of its own statements.
        QObject::connect(
            doc.get(), &DocImpl::onProcess, qApp, [this](int p) { progress.push_back(p); }, Qt::QueuedConnection);
        QObject::connect(
            doc.get(), &DocImpl::onFinish, qApp, [this] { ++finished; }, Qt::QueuedConnection);
        QObject::connect(
            doc.get(), &DocImpl::onFail, qApp, [this](FS_UINT32 c) { failures.push_back(c); }, Qt::QueuedConnection);
        const std::string addr = files->AddrLink();
        ASSERT_EQ(0, room.manager->Login(files->AppId(), addr.c_str(), "1", 5001, 0, "node", u"Dora", nullptr, nullptr,
                                         &room.processor));
        // The login is complete for these tests once the whiteboard root has arrived, because
        // uploads are saved under that folder.
        ASSERT_TRUE(Until([&] { return !room.roots.empty(); }));
    }
    // The manager logs out while the servers and sessions still exist, and the host goes last of
    // the components because it created them. The checks for null matter when SetUp stopped
    // halfway, since TearDown runs then too.
    void TearDown() override {
        if (room.manager) {
            room.manager->Logout();
            room.manager->Release();
        }
        doc.reset();
        files.reset();
        transfer.reset();
        if (sessions) {
            sessions->Stop();
            sessions->Release();
        }
        if (host) host->Release();
        MessageboxManage::getInstance()->closeAll();
    }
    // The file is closed when f goes out of scope, so its bytes are on disk before the caller uses
    // the returned path.
    QString Write(const char* name, const QByteArray& bytes) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }

    // Declared first and so destroyed last: the written files and the transfer server's store
    // folder lie in it and outlast the other members.
    QTemporaryDir dir;
    IComponentFactory* host = nullptr;
    ISessionManager2* sessions = nullptr;
    conferencepeer::ConferencePeerConfig config;
    std::unique_ptr<transferpeer::TransferPeer> transfer;
    std::unique_ptr<filepeer::FilePeer> files;
    UploadRoom room;
    std::unique_ptr<DocImpl> doc;
    std::vector<int> progress;
    int finished = 0;
    std::vector<FS_UINT32> failures;
};

TEST_F(DocUploadTest, APreparedFileIsSavedUnderTheWhiteboardRoot) {
    QByteArray bytes(90000, '\0');
    // The i / 251 term shifts the pattern so that it does not simply repeat every 256 bytes: byte
    // 0 is 0 and byte 256 is 1. A block stored in the wrong place would then differ in the
    // comparison below.
    for (int i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    DocUploadTask task;
    ASSERT_TRUE(doc->prepareUpload(Write("plan.final.bin", bytes), &task));
    doc->startUpload(&task);
    ASSERT_NE(0, task.taskId);
    EXPECT_EQ(2, task.state);
    // Also stops on a failure, so a refused upload is reported with its code at once and does not
    // use up the whole wait.
    ASSERT_TRUE(Until([&] { return finished == 1 || !failures.empty(); }));
    ASSERT_TRUE(failures.empty()) << failures[0];
    // Waited for on its own, so the test does not depend on whether the last progress value or the
    // finish arrives first.
    ASSERT_TRUE(Until([&] { return !progress.empty() && progress.back() == 100; }));
    // The task is closed once it ended.
    EXPECT_EQ(static_cast<DWORD>(E_FAIL), room.manager->GetStatus(static_cast<DWORD>(task.taskId)));

    filepeer::Entry saved;
    // The GUID that prepareUpload put into the task identifies the entry in room 5001, the room of
    // the login. Without a match, saved keeps its initial fields.
    for (const filepeer::Entry& e : files->RoomList(5001))
        if (e.guid == task.item.Guid) saved = e;
    EXPECT_EQ(room.roots.back().Guid, saved.parent);
    // The name is split at the last dot, so plan.final.bin gives the name plan.final and the
    // extension bin.
    EXPECT_EQ("plan.final", saved.displayName);
    EXPECT_EQ("bin", saved.exName);  // the service's own fields are kept
    EXPECT_EQ(1, saved.type);
    // Exactly one stored file belongs to this GUID, and its content is read back from the server's
    // own path.
    const std::vector<transferpeer::FileState> held = transfer->Files(task.item.Guid);
    ASSERT_EQ(1u, held.size());
    QFile kept(QString::fromStdString(held[0].path));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(bytes, kept.readAll());

    // Deleting it: the room's list and the server.
    doc->deleteFile(task.item.Guid);
    // The room is told within the deleteFile call, so this needs no wait. The server learns of it
    // through a message, which is waited for below.
    ASSERT_EQ(1u, room.deleted.size());
    EXPECT_EQ(task.item.Guid, room.deleted[0]);
    ASSERT_TRUE(Until([&] { return files->Received(8705) == 1; }));
}

TEST_F(DocUploadTest, RefusedCancelledAndImpossibleUploads) {
    // Refused by the server: onFail with the file manager's code, task closed.
    filepeer::Script refuse;
    // The server's result 0x1003 is not passed on as it is: the service reports the file manager's
    // code, 9.
    refuse.results[8702] = 0x1003;
    files->SetScript(refuse);
    DocUploadTask task;
    ASSERT_TRUE(doc->prepareUpload(Write("a.txt", "text"), &task));
    doc->startUpload(&task);
    ASSERT_NE(0, task.taskId);
    ASSERT_TRUE(Until([&] { return !failures.empty(); }));
    EXPECT_EQ(9u, failures[0]);
    EXPECT_EQ(static_cast<DWORD>(E_FAIL), room.manager->GetStatus(static_cast<DWORD>(task.taskId)));

    // Cancelled while the server has not answered.
    filepeer::Script silent;
    silent.silent = {8702};
    files->SetScript(silent);
    DocUploadTask waiting;
    ASSERT_TRUE(doc->prepareUpload(Write("b.txt", "text"), &waiting));
    doc->startUpload(&waiting);
    ASSERT_NE(0, waiting.taskId);
    // With no answer from the server the task stays open and its status is 0. After the cancel the
    // status is E_FAIL at once, the same answer an ended task gives.
    EXPECT_EQ(0u, room.manager->GetStatus(static_cast<DWORD>(waiting.taskId)));
    doc->cancelUpload(waiting.taskId);
    EXPECT_EQ(static_cast<DWORD>(E_FAIL), room.manager->GetStatus(static_cast<DWORD>(waiting.taskId)));

    // An alternative path that is not there: refused at once.
    DocUploadTask gone;
    ASSERT_TRUE(doc->prepareUpload(Write("c.txt", "text"), &gone));
    // Set after prepareUpload has accepted the existing c.txt, so it is startUpload that meets the
    // missing path. It leaves the task id at 0 and sets state 3.
    gone.altPath = dir.filePath(QStringLiteral("missing.txt"));
    doc->startUpload(&gone);
    EXPECT_EQ(0, gone.taskId);
    EXPECT_EQ(3, gone.state);
    // Events of a task nobody knows change nothing.
    EXPECT_EQ(1, DocImpl::uploadNotifyCallback(nullptr, 0, TRANSFER_PROGRESS, 999, 0, 0));
    // Progress arrives queued, so pending events are run before the check; otherwise a wrongly
    // sent value would still be waiting unseen. The empty list also covers the three uploads
    // above.
    QCoreApplication::processEvents();
    EXPECT_TRUE(progress.empty());
}

TEST_F(DocUploadTest, AGoneServiceLeavesOtherReceiversRegistered) {
    Listener other;
    room.processor.AddNotify(&other);
    // The service was registered in SetUp and is destroyed here while the processor lives on, so
    // it has to take out its own registration and leave the other one.
    doc.reset();
    WFILELISTITEM e{};
    e.Guid.Data1 = 77;
    // Without a marshal function the processor calls its receivers directly, so the count can be
    // read right after OnAddFile.
    room.processor.SetMarshal(nullptr);
    room.processor.OnAddFile(&e);
    EXPECT_EQ(1, other.added.load());
}

}  // namespace

// Uploads and downloads as tasks: the server's answers, the transfer's
// events, what each owner hears, the time-out, and how an upload's record is
// filled from local files (names, extension, picture size, compression).
#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>
#include <QTemporaryDir>
#include <fstream>

#include "componentharness.h"
#include "fakesessions.h"

namespace {

using namespace kvdoctest;

// The argument becomes the first group of the GUID, so different numbers give different files and
// the text is easy to write by hand: Id(7) is {00000007-1234-4567-89AB-CDEF01234567}, as used in
// the raw server messages below.
GUID Id(uint32_t n) { return GUID{n, 0x1234, 0x4567, {0x89, 0xAB, 0xCD, 0xEF, 0x01, 0x23, 0x45, 0x67}}; }

// Creates or overwrites the file when the stream closes at the end of the function. A size of 0
// gives an existing but empty file, which the refusal tests need.
void Write(const std::string& path, size_t bytes) {
    std::ofstream out(path, std::ios::binary);
    out << std::string(bytes, 'x');
}

std::u16string W(const std::string& s) { return QString::fromStdString(s).toStdU16String(); }

// A picture of the given size and resolution made by the test.
std::string Picture(const QTemporaryDir& dir, const char* name, int w, int h, double dpi, const char* format) {
    QImage image(w, h, QImage::Format_Grayscale8);
    image.fill(128);
    // Image files store dots per metre. 300 dpi is 11811.02 and is rounded to 11811, which reads
    // back as 299.9994; comparisons of the resolution therefore need a small tolerance.
    image.setDotsPerMeterX(static_cast<int>(dpi / 0.0254 + 0.5));
    image.setDotsPerMeterY(static_cast<int>(dpi / 0.0254 + 0.5));
    const QString path = dir.filePath(QString::fromLatin1(name));
    EXPECT_TRUE(image.save(path, format));
    return path.toStdString();
}

// Runs the manager against a scripted server and the fake transfer component. A request travels
// from fm to m_peer, whose answer makes the manager create a transfer in reel(). The tests then
// play that transfer's part by posting events with Transfer, and check what the owner hears and
// what the server receives. The manager works on its own thread, so results are awaited with
// Until.
class TaskTest : public Bench {
protected:
    void SetUp() override {
        Bench::SetUp();
        ASSERT_TRUE(dir.isValid());
    }
    // The script is set first because the login answer itself may depend on it. A failed ASSERT
    // here leaves only this helper, not the test that called it.
    void LogIn(const filepeer::Script& script = {}) {
        m_peer->SetScript(script);
        ASSERT_EQ(S_OK, InitManager());
        ASSERT_EQ(S_OK, LoginAs("gina", 0));
        ASSERT_TRUE(LoggedIn());
    }
    // Not empty by default, since the manager refuses to upload empty files.
    std::string File(const char* name, size_t bytes = 100) {
        const std::string path = dir.filePath(QString::fromLatin1(name)).toStdString();
        Write(path, bytes);
        return path;
    }
    // Posts to the manager's thread and returns at once, so the effect must be waited for. The
    // high half of lParam carries the parameter and the low half the transfer number: transfer 1
    // with parameter 3 is 0x30001.
    void Transfer(DWORD event, DWORD transferId, DWORD param = 0) {
        platform::PostThreadMessage(fm->GetThreadID(), FILEMGR_MSG_TRANSFER, event,
                                    static_cast<LPARAM>((param << 16) | transferId));
    }
    QTemporaryDir dir;
    // For tests that need one owner. Tests that loop over cases and compare whole event lists make
    // a fresh one per case instead.
    Owner owner;
    FakeReelplay& reel() { return m_host.reelplay; }
};

// What each upload answer does: accepted, there already, refused.
TEST_F(TaskTest, UploadAnswersDecideTheTransfer) {
    // One answer to an upload request: the events the owner must hear, whether a transfer is
    // created and with which compress flag, and the task's final status.
    struct Case {
        const char* file;
        int result;
        std::vector<DWORD> events;
        bool transfer;
        uint8_t compress;
        DWORD status;
    };
    // Documents and text are sent with compression, pictures and archives without, and the case of
    // the extension does not matter. Result 0x2008 means the server has the file already: the
    // owner hears acceptance and completion, yet no transfer is made. The other codes fail the
    // task with their mapped status, 0x2006 as 7 and 0x2109 as 1.
    const std::vector<Case> cases = {
        {"report.pdf", 0, {FILETASK_UPLOAD_ACCEPTED}, true, 1, 0},
        {"notes.txt", 0, {FILETASK_UPLOAD_ACCEPTED}, true, 1, 0},
        {"slides.Pptx", 0, {FILETASK_UPLOAD_ACCEPTED}, true, 1, 0},
        {"photo.jpg", 0, {FILETASK_UPLOAD_ACCEPTED}, true, 0, 0},
        {"archive.tar.gz", 0, {FILETASK_UPLOAD_ACCEPTED}, true, 0, 0},
        {"same.doc", 0x2008, {FILETASK_UPLOAD_ACCEPTED, TRANSFER_COMPLETE}, false, 0, 0},
        {"full.doc", 0x2006, {TRANSFER_FAILED}, false, 0, 7},
        {"odd.doc", 0x2109, {TRANSFER_FAILED}, false, 0, 1},
    };
    LogIn();
    uint32_t n = 1;
    for (const Case& c : cases) {
        filepeer::Script script;
        // For 0 the script is left empty, which is the server's normal, accepting answer.
        if (c.result) script.results[8702] = c.result;
        m_peer->SetScript(script);
        Owner o;
        const GRAIN_NOTIFY record = o.Record();
        const GUID guid = Id(n++);
        // The fake keeps transfers from earlier cases, so the check compares against the count
        // before this one.
        const size_t created = reel().CreatedCount();
        const std::u16string path = W(File(c.file));
        const DWORD task = fm->SendFile(&guid, path.c_str(), nullptr, &record);
        ASSERT_NE(0u, task) << c.file;
        ASSERT_TRUE(Until([&] { return o.Codes().size() == c.events.size(); })) << c.file;
        EXPECT_EQ(c.events, o.Codes()) << c.file;
        EXPECT_EQ(task, o.Events()[0].task);
        EXPECT_EQ(7007u, o.Events()[0].message);
        EXPECT_EQ(c.status, fm->GetStatus(task)) << c.file;
        ASSERT_EQ(created + (c.transfer ? 1 : 0), reel().CreatedCount()) << c.file;
        if (c.transfer) {
            const FakeReelplay::Created s = reel().Last();
            EXPECT_TRUE(s.sender);
            EXPECT_EQ(c.compress, s.compress) << c.file;
            // The check code, link and application id come from the server's answer; SendFile was
            // given none of them.
            EXPECT_EQ(filepeer::CheckCodeFor(guid), s.checkCode);
            EXPECT_EQ("TCP:127.0.0.1:9", s.link);
            EXPECT_EQ(31, s.appId);
            EXPECT_EQ(path, s.path);
            DWORD check = 0;
            WORD app = 0;
            char link[64] = {};
            EXPECT_EQ(0, fm->GetFileServerInfo(task, &check, &app, link, sizeof(link)));
            EXPECT_EQ(filepeer::CheckCodeFor(guid), check);
            EXPECT_EQ(31, app);
            EXPECT_STREQ("TCP:127.0.0.1:9", link);
            // The link needs 16 bytes with its terminator and only 8 are offered. The call still
            // returns 0 and leaves the buffer as it was, so a caller cannot learn from the result
            // that the link is missing. Null outputs are simply skipped.
            char tiny[8] = "unset";
            EXPECT_EQ(0, fm->GetFileServerInfo(task, nullptr, nullptr, tiny, sizeof(tiny)));
            EXPECT_STREQ("unset", tiny);  // the link only when it fits
        }
        EXPECT_EQ(0, fm->CloseTask(task));
        // The first close removed the task, so its id is unknown from then on.
        EXPECT_EQ(E_FAIL, fm->CloseTask(task));
    }
    const std::vector<std::string> requests = m_peer->Texts(8702);
    ASSERT_FALSE(requests.empty());
    // SendFile asks for a transfer only; the file is not to be saved in the server's list.
    EXPECT_NE(std::string::npos, requests[0].find("<SaveInServer val=\"0\" />"));
}

// A saved upload: the entry goes to the server's list when the bytes are
// there, and the owner hears the end only after the list's answer.
TEST_F(TaskTest, SavedUploadFinishesAfterTheAddAnswer) {
    // The same upload twice: once the list accepts the entry, once it refuses with 0x2006. Both
    // rounds are equal up to the completed transfer.
    for (int addResult : {0, 0x2006}) {
        SCOPED_TRACE(addResult);
        filepeer::Script script;
        if (addResult) script.results[8703] = addResult;
        LogIn(script);
        Owner o;
        const GRAIN_NOTIFY record = o.Record();
        WFILELISTITEM entry{};
        entry.Guid = Id(100 + addResult);
        // The caller supplies just a GUID and a display name; the other fields checked below have
        // to be filled in by the manager.
        std::memcpy(entry.FileDisplayName, u"Deck", 10);
        const std::u16string path = W(File("deck.pptx", 5000));
        const size_t before = reel().CreatedCount();
        // The server keeps what every login sent: the first round's add stays.
        const size_t addsBefore = m_peer->Received(8703);
        const DWORD task = fm->SaveFile(&entry, path.c_str(), nullptr, &record);
        ASSERT_NE(0u, task);
        // The transfer is made after the owner heard 0x1010.
        ASSERT_TRUE(Until([&] { return reel().CreatedCount() == before + 1 && o.Has(FILETASK_UPLOAD_ACCEPTED); }));
        DWORD transfer = 0;
        {
            std::lock_guard<std::mutex> lk(reel().mu);
            // The newest transfer has the last number given out. The lock is held in a block of
            // its own so that it is free again before the events below make the manager call into
            // the fake.
            transfer = static_cast<DWORD>(reel().nextId - 1);
        }
        Transfer(TRANSFER_PROGRESS, transfer);
        Transfer(TRANSFER_FILE_DONE, transfer, 3);
        // Completion triggers the add request, but the owner is not told yet.
        Transfer(TRANSFER_COMPLETE, transfer);
        ASSERT_TRUE(Until([&] { return m_peer->Received(8703) == addsBefore + 1; }));
        // The size is 4321, the total reported by the transfer, and not the 5000 bytes written to
        // disk. The file count and the URL come from the transfer as well, the name and upper-case
        // extension from the path, and the display name is the caller's own.
        const std::string add = m_peer->Texts(8703).back();
        for (const char* field :
             {"<FileDisplayName val=\"Deck\" />", "<FileName val=\"deck\" />", "<FileExName val=\"PPTX\" />",
              "<FileSize val=\"4321\" />", "<SubFileCount val=\"2\" />", "<FileUrl val=\"stored-name\" />",
              "<ServerAppID val=\"31\" />", "<ServerAddrLink val=\"TCP:127.0.0.1:9\" />"})
            EXPECT_NE(std::string::npos, add.find(field)) << field << " in " << add;
        // The owner hears a single ending. If the add is refused, it is told of a failure and
        // never of the completion, although all bytes arrived.
        const DWORD last = addResult ? TRANSFER_FAILED : TRANSFER_COMPLETE;
        ASSERT_TRUE(Until([&] { return o.Has(last); }));
        EXPECT_EQ((std::vector<DWORD>{FILETASK_UPLOAD_ACCEPTED, TRANSFER_PROGRESS, TRANSFER_FILE_DONE, last}),
                  o.Codes());
        EXPECT_EQ(3u, o.Events()[2].param);
        EXPECT_EQ(addResult ? 7u : 0u, fm->GetStatus(task));
        // The next round logs in again on the same fixture, so the session is ended, the script
        // reset and the recorded sink calls dropped first.
        EXPECT_EQ(0, fm->Logout());
        m_peer->SetScript({});
        std::lock_guard<std::mutex> lk(sink.mu);
        sink.calls.clear();
    }
}

TEST_F(TaskTest, SaveFileWaitsForTheServersConsent) {
    filepeer::Script script;
    // Sent with the login answer, and the manager keeps it for later SaveFile calls.
    script.enableSaveFile = 0;
    LogIn(script);
    EXPECT_EQ(0, fm->IsSaveFileEnabled());
    WFILELISTITEM entry{};
    entry.Guid = Id(1);
    const GRAIN_NOTIFY record = owner.Record();
    const std::u16string path = W(File("a.pdf"));
    // Refused locally with task id 0. The next call shows that the same file may still be sent
    // without being saved.
    EXPECT_EQ(0u, fm->SaveFile(&entry, path.c_str(), nullptr, &record));
    EXPECT_NE(0u, fm->SendFile(&entry.Guid, path.c_str(), nullptr, &record));
    // Exactly one request reaches the server, the one from SendFile.
    ASSERT_TRUE(Until([&] { return m_peer->Received(8702) == 1; }));
    EXPECT_NE(std::string::npos, m_peer->Texts(8702)[0].find("<SaveInServer val=\"0\" />"));
}

TEST_F(TaskTest, UploadsThatCannotBePreparedAreRefused) {
    LogIn();
    const GRAIN_NOTIFY record = owner.Record();
    const GUID guid = Id(1);
    const std::string empty = File("empty.txt", 0);
    QDir(dir.path()).mkdir(QStringLiteral("hollow"));
    // The folder exists and has an entry, but nothing in it can be uploaded.
    File("hollow/zero.txt", 0);
    const std::string link = dir.filePath(QStringLiteral("link.txt")).toStdString();
    // The target is an ordinary file with content, so the link itself is the only ground for
    // refusal.
    ASSERT_EQ(0, ::symlink(File("target.txt").c_str(), link.c_str()));
    struct Case {
        const char* why;
        const GUID* guid;
        std::u16string path;
        const GRAIN_NOTIFY* owner;
    };
    const std::vector<Case> cases = {
        {"no GUID", nullptr, W(File("a.txt")), &record},
        {"no owner", &guid, W(File("a.txt")), nullptr},
        {"empty path", &guid, u"", &record},
        {"missing file", &guid, W(dir.path().toStdString() + "/none.txt"), &record},
        {"empty file", &guid, W(empty), &record},
        {"folder of empty files", &guid, W(dir.path().toStdString() + "/hollow"), &record},
        {"link", &guid, W(link), &record},
        {"no folder part", &guid, u"a.txt", &record},
    };
    for (const Case& c : cases) EXPECT_EQ(0u, fm->SendFile(c.guid, c.path.c_str(), nullptr, c.owner)) << c.why;
    // A refusal must not leave a half-made task behind.
    EXPECT_EQ(0u, fm->TaskCount());
    // Unlike SendFile, which answers 0, RecvFile returns the error code itself in place of a task
    // id, so comparing the result with 0 does not detect these failures.
    EXPECT_EQ(static_cast<DWORD>(E_POINTER), fm->RecvFile(nullptr, 1, 31, "l", u"/tmp", nullptr, 0, &record));
    EXPECT_EQ(static_cast<DWORD>(E_POINTER), fm->RecvFile(&guid, 1, 31, nullptr, u"/tmp", nullptr, 0, &record));
    EXPECT_EQ(static_cast<DWORD>(E_POINTER), fm->RecvFile(&guid, 1, 31, "l", u"/tmp", nullptr, 0, nullptr));
    // Unknown ids give E_FAIL from the status and progress calls, but a plain 0 from the file
    // count.
    EXPECT_EQ(E_FAIL, fm->GetStatus(99));
    EXPECT_EQ(E_FAIL, fm->GetProgress(99, nullptr, nullptr));
    EXPECT_EQ(0, fm->GetFileCount(99));
}

// A folder upload takes its first usable file (by name), then the main file.
TEST_F(TaskTest, FolderUploadFillsTheRecordFromItsFiles) {
    LogIn();
    QDir(dir.path()).mkdir(QStringLiteral("set"));
    // Sorted first by name but empty, so the record must be filled from b-first.dat instead. The
    // main file is a third one, which lets the checks tell which file each value came from.
    File("set/a-empty.bin", 0);
    File("set/b-first.dat", 10);
    File("set/c-main.htm", 10);
    const GRAIN_NOTIFY record = owner.Record();
    WFILELISTITEM entry{};
    entry.Guid = Id(5);
    const std::u16string folder = W(dir.path().toStdString() + "/set");
    const DWORD task = fm->SaveFile(&entry, folder.c_str(), u"c-main.htm", &record);
    ASSERT_NE(0u, task);
    ASSERT_TRUE(Until([&] { return reel().CreatedCount() == 1; }));
    const FakeReelplay::Created s = reel().Last();
    // The transfer gets the whole folder plus the main file's name, while the record sent to the
    // list describes the first usable file.
    EXPECT_EQ(folder, s.path);
    EXPECT_EQ(u"c-main.htm", s.name);
    EXPECT_EQ(1, s.compress);  // the main file's extension
    // This is the first transfer of the test, so its number is 1.
    Transfer(TRANSFER_COMPLETE, 1);
    ASSERT_TRUE(Until([&] { return m_peer->Received(8703) == 1; }));
    const std::string add = m_peer->Texts(8703)[0];
    EXPECT_NE(std::string::npos, add.find("<FileName val=\"b-first\" />")) << add;
    // The entry had no display name, so the file name without its extension is used.
    EXPECT_NE(std::string::npos, add.find("<FileDisplayName val=\"b-first\" />")) << add;
    EXPECT_NE(std::string::npos, add.find("<FileExName val=\"DAT\" />")) << add;
}

TEST_F(TaskTest, FocusKeptUntilTheTransferExists) {
    filepeer::Script script;
    // The server does not answer upload requests, so the task exists for now without a transfer.
    script.silent = {8702};
    LogIn(script);
    const GRAIN_NOTIFY record = owner.Record();
    const GUID guid = Id(7);
    const std::u16string path = W(File("x.txt"));
    const DWORD task = fm->SendFile(&guid, path.c_str(), nullptr, &record);
    ASSERT_NE(0u, task);
    // Both calls fail alike, but the focus for the existing task is remembered, while the one for
    // an unknown id is not.
    EXPECT_EQ(E_FAIL, fm->SetFocus(task, 2, 77, 1));
    EXPECT_EQ(E_FAIL, fm->SetFocus(task + 1, 2, 77, 1));
    m_peer->SetScript({});
    // The missing answer, written by hand; its GUID is the text of Id(7).
    m_peer->SendText(5001,
                     "<cmd id=\"8802\"><Guid val=\"{00000007-1234-4567-89AB-CDEF01234567}\" /><Result "
                     "val=\"0\" /><CheckCode val=\"3\" /><SrvAppID val=\"31\" /><SrvAddrLink val=\"T:1\" /></cmd>");
    ASSERT_TRUE(Until([&] { return reel().CreatedCount() == 1; }));
    std::lock_guard<std::mutex> lk(reel().mu);
    // The remembered focus is passed on once, now under transfer number 1 and with the index,
    // window and flag from the earlier call.
    EXPECT_EQ((std::vector<std::string>{"1 2 77 1"}), reel().focus);
}

TEST_F(TaskTest, DeletingOrClosingEndsTheTransferAndLaterEventsAreIgnored) {
    LogIn();
    const GRAIN_NOTIFY record = owner.Record();
    const GUID one = Id(8);
    const GUID two = Id(9);
    const std::u16string path = W(File("x.txt"));
    const DWORD a = fm->SendFile(&one, path.c_str(), nullptr, &record);
    const DWORD b = fm->SendFile(&two, path.c_str(), nullptr, &record);
    ASSERT_TRUE(Until([&] { return reel().CreatedCount() == 2; }));
    // Deleting the file also ends the task that uploads it and sends a delete request to the
    // server; closing the other task just ends its transfer. Both transfers are destroyed before
    // the calls return, so no wait is needed.
    EXPECT_EQ(0, fm->DelFile(&one));
    EXPECT_EQ(0, fm->CloseTask(b));
    {
        std::lock_guard<std::mutex> lk(reel().mu);
        EXPECT_EQ((std::vector<int>{1, 2}), reel().destroyed);
    }
    EXPECT_EQ(E_FAIL, fm->GetStatus(a));
    // The acceptances have been heard by now; this count is the baseline that late events must not
    // raise.
    const size_t heard = owner.Events().size();
    Transfer(TRANSFER_PROGRESS, 1);
    Transfer(TRANSFER_COMPLETE, 2);
    ASSERT_TRUE(Until([&] { return m_peer->Received(8705) == 1; }));
    EXPECT_EQ(heard, owner.Events().size());
    EXPECT_EQ(0u, fm->TaskCount());
}

// Kind 2 owners get task id and param packed in lParam; kind 5 owners as
// separate arguments (the other cases).
TEST_F(TaskTest, ThreadOwnersGetTaskAndParamPacked) {
    LogIn();
    // The queue is set up before the notify record is handed over, so that messages posted to this
    // thread have somewhere to go.
    platform::EnsureThreadQueue();
    const GRAIN_NOTIFY record = MakeThreadNotify(platform::CurrentThreadId(), 7100);
    const GUID guid = Id(10);
    const std::u16string path = W(File("x.bin"));
    const DWORD task = fm->SendFile(&guid, path.c_str(), nullptr, &record);
    ASSERT_TRUE(Until([&] { return reel().CreatedCount() == 1; }));
    Transfer(TRANSFER_FILE_DONE, 1, 3);
    // Lives outside the polling function because reading a message removes it from the queue;
    // those found in an earlier poll must be kept.
    std::vector<MSG> got;
    ASSERT_TRUE(Until([&] {
        MSG m{};
        while (platform::PeekMessage(&m, true)) got.push_back(m);
        return got.size() == 2;
    }));
    EXPECT_EQ(7100u, got[0].message);
    EXPECT_EQ(FILETASK_UPLOAD_ACCEPTED, got[0].wParam);
    // Acceptance has parameter 0, so the packed value is just the task id.
    EXPECT_EQ(static_cast<LPARAM>(task), got[0].lParam);
    EXPECT_EQ(TRANSFER_FILE_DONE, got[1].wParam);
    // The owner gets its task id in the low half, not the transfer number the event came in with.
    EXPECT_EQ(static_cast<LPARAM>((3u << 16) | task), got[1].lParam);
}

// Answers that never come fail their tasks after the time-out.
TEST_F(TaskTest, UnansweredRequestsFailAfterTheTimeOut) {
    filepeer::Script script;
    // The server receives these requests but never answers them.
    script.silent = {8702, 8713, 8703};
    LogIn(script);
    const GRAIN_NOTIFY record = owner.Record();
    const GUID up = Id(11);
    const GUID down = Id(12);
    const std::u16string path = W(File("x.pdf"));
    const DWORD upload = fm->SendFile(&up, path.c_str(), nullptr, &record);
    const DWORD download = fm->RecvFile(&down, 5, 31, "T:1", W(dir.path().toStdString()).c_str(), nullptr, 0, &record);
    // Both requests must be out before the clock is moved; otherwise their waiting time might
    // start later than the test assumes.
    ASSERT_TRUE(Until([&] { return m_peer->Received(8702) == 1 && m_peer->Received(8713) == 1; }));
    // Stops one millisecond short and looks twice: nothing may fail yet. The single step after
    // that makes the wait exactly as long as the time-out, which already counts as expired.
    AdvanceAndLook(kDefaultFileServerTimeoutMs - 1);
    AdvanceAndLook(0);
    EXPECT_FALSE(owner.Has(TRANSFER_FAILED));
    AdvanceAndLook(1);
    ASSERT_TRUE(Until([&] { return owner.Codes().size() == 2; }));
    EXPECT_EQ((std::vector<DWORD>{TRANSFER_FAILED, TRANSFER_FAILED}), owner.Codes());
    EXPECT_EQ(FILEMGR_ERR_GENERAL, fm->GetStatus(upload));
    EXPECT_EQ(FILEMGR_ERR_GENERAL, fm->GetStatus(download));
    // A late answer changes nothing.
    m_peer->SendText(5001,
                     "<cmd id=\"8802\"><Guid val=\"{0000000B-1234-4567-89AB-CDEF01234567}\" /><Result "
                     "val=\"0\" /></cmd>");
    ASSERT_TRUE(m_peer->WaitFor([&] { return true; }, 0));
    EXPECT_EQ(0u, reel().CreatedCount());
}

TEST_F(TaskTest, DownloadsStartTheirTransferOnTheAnswer) {
    struct Case {
        int result;
        bool refuse;
        DWORD status;
    };
    LogIn();
    uint32_t n = 20;
    // Accepted, refused by the server (0x1003 becomes status 9), and accepted by the server but
    // refused by the transfer component, which the task reports as 12.
    for (const Case& c : std::vector<Case>{{0, false, 0}, {0x1003, false, 9}, {0, true, 12}}) {
        filepeer::Script script;
        if (c.result) script.results[8713] = c.result;
        m_peer->SetScript(script);
        reel().refuse = c.refuse;
        Owner o;
        const GRAIN_NOTIFY record = o.Record();
        const GUID guid = Id(n++);
        const size_t before = reel().CreatedCount();
        const std::u16string folder = W(dir.path().toStdString());
        // The application id is cut to 16 bits, 31, in the request. The check code 55 and this
        // link go to the server only; the transfer uses the values in the server's answer.
        const DWORD task = fm->RecvFile(&guid, 55, 0x1001F, "TCP:elsewhere:1", folder.c_str(), u"as.bin", 1, &record);
        ASSERT_NE(0u, task);
        if (c.result || c.refuse) {
            ASSERT_TRUE(Until([&] { return o.Has(TRANSFER_FAILED); }));
            EXPECT_EQ(c.status, fm->GetStatus(task));
            // No transfer was recorded for a failed download, so the checks below do not apply.
            continue;
        }
        ASSERT_TRUE(Until([&] { return reel().CreatedCount() == before + 1; }));
        const FakeReelplay::Created r = reel().Last();
        EXPECT_FALSE(r.sender);
        EXPECT_EQ(filepeer::CheckCodeFor(guid), r.checkCode);  // the answer's, not the request's
        EXPECT_EQ("TCP:127.0.0.1:9", r.link);
        EXPECT_EQ(folder, r.path);
        EXPECT_EQ(u"as.bin", r.name);
        EXPECT_EQ(1u, r.resume);
        // Acceptance of a download is silent, whereas an upload's owner is told at this point.
        EXPECT_TRUE(o.Events().empty());
        const std::string req = m_peer->Texts(8713).back();
        EXPECT_NE(std::string::npos, req.find("<CheckCode val=\"55\" /><SrvAppID val=\"31\" /><SrvAddrLink "
                                              "val=\"TCP:elsewhere:1\" />"))
            << req;
        // Once a transfer exists, the task's status is read from it and passed on without mapping.
        // It is set back to 0 so that later cases do not see it.
        reel().status = 4103;
        EXPECT_EQ(4103u, fm->GetStatus(task));
        reel().status = 0;
        DWORD total = 0;
        EXPECT_EQ(S_OK, fm->GetProgress(task, &total, nullptr));
        EXPECT_EQ(4321u, total);
        char16_t name[32] = {};
        EXPECT_EQ(S_OK, fm->GetTransferName(task, name, 32));
        EXPECT_EQ(u"stored-name", std::u16string(name));
        EXPECT_EQ(2, fm->GetFileCount(task));
    }
}

// Picture size and resolution come from the file; the size rule scales
// pictures finer than 1.25 times the screen's resolution to it.
TEST(MeasureImageTest, PictureHeadersAndTheScreenRule) {
    // Needs neither server nor manager: the measuring functions are called directly on files and
    // numbers.
    QTemporaryDir dir;
    struct Header {
        const char* name;
        int w, h;
        double dpi;
        const char* format;
    };
    // The same size at two resolutions, then two further formats, so size and resolution are shown
    // to be read independently in each.
    for (const Header& c : std::vector<Header>{{"a.png", 4000, 3000, 300, "PNG"},
                                               {"b.png", 4000, 3000, 72, "PNG"},
                                               {"c.jpg", 4000, 3000, 300, "JPG"},
                                               {"d.bmp", 400, 300, 300, "BMP"}}) {
        const std::string path = Picture(dir, c.name, c.w, c.h, c.dpi, c.format);
        int w = 0;
        int h = 0;
        double dx = 0;
        double dy = 0;
        ASSERT_TRUE(ReadImageHeader(path, &w, &h, &dx, &dy)) << c.name;
        EXPECT_EQ(c.w, w) << c.name;
        EXPECT_EQ(c.h, h) << c.name;
        EXPECT_NEAR(c.dpi, dx, 0.05) << c.name;
        EXPECT_NEAR(c.dpi, dy, 0.05) << c.name;
    }
    const std::string text = dir.filePath(QStringLiteral("plain.txt")).toStdString();
    Write(text, 50);
    int w = 0;
    int h = 0;
    // A file that is not a picture is reported as such instead of being given a size.
    EXPECT_FALSE(MeasureImageFile(text, &w, &h));

    struct Rule {
        int w, h;
        double dpi;
        int ew, eh;
    };
    // Each side is multiplied by screen resolution over picture resolution: 4000 * 96 / 300 is
    // 1280. At 121 dpi, just above the limit of 120, 400 becomes 317 and 300 becomes 238. At 9600
    // dpi a side of 1 shrinks to 0, and the default 400 by 300 takes its place.
    for (const Rule& r : std::vector<Rule>{{4000, 3000, 300, 1280, 960},
                                           {4000, 3000, 72, 4000, 3000},
                                           {400, 300, 120, 400, 300},  // not above 1.25 times 96
                                           {400, 300, 121, 317, 238},
                                           {1, 1, 9600, 400, 300}}) {  // nothing left: a default size
        int x = r.w;
        int y = r.h;
        ScaleToScreen(&x, &y, r.dpi, r.dpi, 96, 96);
        EXPECT_EQ(r.ew, x) << r.dpi;
        EXPECT_EQ(r.eh, y) << r.dpi;
    }
}

// Large files are not measured; a record that has a size keeps it.
TEST_F(TaskTest, OnlySmallUnsizedPicturesAreMeasured) {
    LogIn();
    const std::string small = Picture(dir, "p.png", 4000, 3000, 300, "PNG");
    const std::string large = Picture(dir, "q.png", 4000, 3000, 300, "PNG");
    {
        std::ofstream pad(large, std::ios::binary | std::ios::app);
        // Bytes appended after the picture leave its header readable, so the file's length is the
        // only reason not to measure it. The block closes the stream, so everything is written
        // before the upload starts.
        pad << std::string(10000001, '\0');
    }
    struct Case {
        std::string path;
        WORD presetWidth;
        const char* expect;
    };
    double sx = 96;
    double sy = 96;
    // The expected size depends on the machine's screen, so it is worked out with the same
    // functions instead of being fixed. With 96 dpi both ways it would be 1280 by 960.
    ScreenDpi(&sx, &sy);
    int ew = 4000;
    int eh = 3000;
    ScaleToScreen(&ew, &eh, 300, 300, sx, sy);
    const std::string measured =
        "<FileWidth val=\"" + std::to_string(ew) + "\" /><FileHeight val=\"" + std::to_string(eh) + "\" />";
    // The unmeasured file is sent with both sides 0. In the last case a preset width alone
    // prevents measuring, so the height stays 0 rather than being filled in.
    const std::vector<Case> cases = {
        {small, 0, measured.c_str()},
        {large, 0, "<FileWidth val=\"0\" /><FileHeight val=\"0\" />"},
        {small, 5, "<FileWidth val=\"5\" /><FileHeight val=\"0\" />"},
    };
    uint32_t n = 40;
    for (const Case& c : cases) {
        WFILELISTITEM entry{};
        entry.Guid = Id(n++);
        entry.FileWidth = c.presetWidth;
        const GRAIN_NOTIFY record = owner.Record();
        const size_t before = m_peer->Received(8703);
        ASSERT_NE(0u, fm->SaveFile(&entry, W(c.path).c_str(), nullptr, &record));
        // n was already advanced above, so n - 40 is 1 in the first pass: both the number of
        // transfers made so far and the number of the newest one.
        ASSERT_TRUE(Until([&] { return reel().CreatedCount() == n - 40; }));
        Transfer(TRANSFER_COMPLETE, static_cast<DWORD>(n - 40));
        ASSERT_TRUE(Until([&] { return m_peer->Received(8703) == before + 1; }));
        EXPECT_NE(std::string::npos, m_peer->Texts(8703).back().find(c.expect)) << c.path << c.presetWidth;
    }
}

}  // namespace

namespace {

// A request the session refuses outright fails its task at once, without
// waiting for the time-out.
TEST(TaskSendFailureTest, RequestThatCannotGoOutFailsItsTaskAtOnce) {
    kvdoctest::FakeHost host;
    kvdoctest::FakeSessions sessions;
    // Lets the login get a session, although no answer to it will ever arrive.
    sessions.nextSession = 9;
    kvdoctest::Sink sink;
    HRESULT hr = E_FAIL;
    FRAMEWORKSDK::INonDelegatingUnknown* object = CFileManager::Create(nullptr, &host, &hr);
    ASSERT_NE(nullptr, object);
    // The test's own reference, given back on the last line. fm is the same object under another
    // type, so it must not be used after that.
    object->NonDelegatingAddRef();
    auto* fm = static_cast<CFileManager*>(object);
    // With a frozen clock the time-out cannot expire, so a failure seen below must come from the
    // refused send.
    fm->SetClock([] { return DWORD(5000); });  // time stands still
    ASSERT_EQ(S_OK, fm->Init(&sessions, nullptr, 0, 0));
    ASSERT_EQ(0, fm->Login(32, "TCP:127.0.0.1:1", "1", 5001, 0, "n", u"g", nullptr, nullptr, &sink));
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("a.txt")).toStdString();
    Write(path, 10);
    // Changed only after Login has returned, so that the login call itself is not refused.
    sessions.sendResult = E_FAIL;
    kvdoctest::Owner owner;
    const GRAIN_NOTIFY record = owner.Record();
    const GUID guid = Id(70);
    const DWORD task = fm->SendFile(&guid, W(path).c_str(), nullptr, &record);
    // The call still yields a task id; the failure reaches the owner as an event, which is why the
    // test waits for it.
    ASSERT_NE(0u, task);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return owner.Has(TRANSFER_FAILED); }, 10000));
    EXPECT_EQ(FILEMGR_ERR_GENERAL, fm->GetStatus(task));
    EXPECT_TRUE(sink.Calls().empty());  // the login still waits
    // Ends the login that is still waiting before the last reference is released.
    EXPECT_EQ(0, fm->Logout());
    object->NonDelegatingRelease();
}

}  // namespace

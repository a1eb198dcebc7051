// The meeting documents service: entries of the room's list fed through the
// file-server message processor (from the file manager's thread, delivered on
// the UI thread), the whiteboard root handed to the core, and the entry of a
// file to upload with the room limit and the name checks.
#include "panels/qml/docimpl.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <list>
#include <memory>
#include <set>
#include <thread>

#include "../support/posttoui.h"
#include "conference/containerstub.h"
#include "conference/filesvrmsgprocessor.h"
#include "eventwait.h"
#include "widgets/messageboxmanage.h"

namespace {

// The real processor, with a record of who is registered with it.
class RegistryRecord : public IFileSvrMsgProcessor {
public:
    // Keeps a plain pointer and does not own the processor, which must outlive this object. Each
    // call is passed on after the bookkeeping, so real delivery still works.
    explicit RegistryRecord(CFileSvrMsgProcessor* real) : m_real(real) {}
    void AddNotify(IFileManagerActionNotify* notify) override {
        registered.insert(notify);
        m_real->AddNotify(notify);
    }
    int IsFileSvrLogined() override { return m_real->IsFileSvrLogined(); }
    void ClearNotify() override {
        registered.clear();
        m_real->ClearNotify();
    }
    void RemoveNotify(IFileManagerActionNotify* notify) override {
        registered.erase(notify);
        m_real->RemoveNotify(notify);
    }
    // The pointers serve only as identities and are not followed, so an entry whose receiver is
    // gone can still be compared.
    std::set<IFileManagerActionNotify*> registered;

private:
    CFileSvrMsgProcessor* m_real;
};

// A room whose file list, processor and whiteboard root calls the tests can control. The processor
// is declared before the record that points to it, so it is built earlier and destroyed later.
class DocContainer : public ContainerStub {
public:
    IFileSvrMsgProcessor* GetFileSvrMsgProcessor() override { return &record; }
    // Clearing withList gives null, which differs from an empty list: an upload is then refused.
    std::list<WFILELISTITEM>* GetRoomFileList() override { return withList ? &files : nullptr; }
    // Stores a copy, because the item may be a temporary that ends with the call.
    void SetWBRoot(const WFILELISTITEM* item) override { roots.push_back(*item); }

    CFileSvrMsgProcessor processor;
    RegistryRecord record{&processor};
    std::list<WFILELISTITEM> files;
    bool withList = true;
    std::vector<WFILELISTITEM> roots;
};

// Builds a list entry, with all fields not set here left zero. Type 1 is an ordinary listed file
// and type 4 a whiteboard root; the id goes into Guid.Data1 so that tests can tell entries apart.
WFILELISTITEM Entry(const std::u16string& name, const std::u16string& ext, DWORD size, int64_t time, WORD type = 1,
                    uint32_t id = 1) {
    WFILELISTITEM e{};
    e.Guid.Data1 = id;
    DocImpl::setField(e.FileDisplayName, 64, QString::fromStdU16String(name));
    DocImpl::setField(e.FileName, 64, QString::fromStdU16String(name));
    DocImpl::setField(e.FileExName, 16, QString::fromStdU16String(ext));
    e.FileSize = size;
    e.FileType = type;
    e.FileCreateTime = time;
    return e;
}

class DocImplTest : public ::testing::Test {
protected:
    // The marshal carries reports from other threads to the UI thread. The container is bound
    // before registerNotify, since registration goes through the container's processor.
    void SetUp() override {
        room.processor.SetMarshal(&testsupport::PostToUi);
        doc = std::make_unique<DocImpl>();
        doc->bindContainer(&room);
        doc->registerNotify();
    }
    // The service is destroyed while the room still exists, because it takes itself off the room's
    // processor. Message boxes left open are closed so that they do not reach the next test.
    void TearDown() override {
        doc.reset();
        MessageboxManage::getInstance()->closeAll();
    }
    // An entry reported by the file manager's thread.
    void Report(const WFILELISTITEM& e) {
        // The join ends the thread but does not deliver the report, which is only posted, so
        // callers wait for the signal. A temporary entry passed in is already gone by then.
        std::thread([&] { room.processor.OnAddFile(&e); }).join();
    }

    DocContainer room;
    std::unique_ptr<DocImpl> doc;
};

TEST_F(DocImplTest, AddedEntriesAreAnnouncedWithTheirDisplayValues) {
    struct Case {
        const char* name;
        WFILELISTITEM entry;
        QString title;
        QString size;
    };
    // Sizes step by 1024: 1536 / 1024 gives 1.50 KB, and 512 stays in bytes. 3u << 30 is
    // 3221225472, which fits only an unsigned 32-bit value. An empty suffix still leaves the dot
    // in the title.
    const Case cases[] = {
        {"a document", Entry(u"report", u"pdf", 1536, 1700000000), "report.pdf", "1.50 KB"},
        {"no suffix", Entry(u"report", u"", 1536, 1700000000), "report.", "1.50 KB"},
        {"bytes", Entry(u"a", u"txt", 512, 5), "a.txt", "512 BYTES"},
        {"a megabyte", Entry(u"b", u"mp4", 1048576, 5), "b.mp4", "1.00 MB"},
        {"Chinese name", Entry(u"会议纪要", u"docx", 3u << 30, 5), QString::fromUtf8("会议纪要.docx"), "3.00 GB"},
    };
    for (const Case& c : cases) {
        QSignalSpy added(doc.get(), &DocImpl::addFile);
        Report(c.entry);
        ASSERT_TRUE(testsupport::WaitUntil([&] { return added.count() == 1; }, 5000)) << c.name;
        EXPECT_EQ(c.title, added.at(0).at(0).toString()) << c.name;
        EXPECT_EQ(c.entry.FileCreateTime, added.at(0).at(1).value<time_t>()) << c.name;
        EXPECT_EQ(c.size, added.at(0).at(2).toString()) << c.name;
        EXPECT_EQ(c.entry.Guid.Data1, added.at(0).at(3).value<GUID>().Data1) << c.name;
    }
    EXPECT_TRUE(room.roots.empty());
}

TEST_F(DocImplTest, ReportsArriveOnTheUiThread) {
    QThread* seen = nullptr;
    // The direct connection runs the lambda in the emitting thread. A queued one would run it in
    // the receiver's thread and hide an emission from the wrong one.
    QObject::connect(
        doc.get(), &DocImpl::addFile, doc.get(), [&] { seen = QThread::currentThread(); }, Qt::DirectConnection);
    Report(Entry(u"x", u"y", 1, 1));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return seen != nullptr; }, 5000));
    EXPECT_EQ(QCoreApplication::instance()->thread(), seen);
}

TEST_F(DocImplTest, TheWhiteboardRootGoesToTheCoreAndIsNotListed) {
    QSignalSpy added(doc.get(), &DocImpl::addFile);
    // The cast turns the temporary into something whose address can be taken; it lives until the
    // end of the statement. The call is made directly, so the result can be checked without
    // waiting.
    doc->OnFileAdded(&static_cast<const WFILELISTITEM&>(Entry(u"root", u"", 0, 0, 4, 10)));
    doc->OnFileAdded(&static_cast<const WFILELISTITEM&>(Entry(u"root2", u"", 0, 0, 4, 11)));
    EXPECT_EQ(0, added.count());
    ASSERT_EQ(2u, room.roots.size());
    EXPECT_EQ(11u, room.roots.back().Guid.Data1);
    // Uploads go into the last root reported.
    QTemporaryDir dir;
    const QString path = dir.filePath("notes.txt");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("hello");
    // Closing flushes the five bytes to disk, so the size read by prepareUpload is 5.
    file.close();
    DocUploadTask task;
    ASSERT_TRUE(doc->prepareUpload(path, &task));
    EXPECT_EQ(11u, task.item.GuidParent.Data1);
    EXPECT_EQ(5u, task.item.FileSize);
}

TEST_F(DocImplTest, FieldsWithoutTerminatorGiveABoundedTitle) {
    WFILELISTITEM e{};
    // Fills every unit, so neither field has a terminating zero and reading must stop at the
    // field's length. The lone half pair at the end of the suffix is dropped, leaving 64 letters,
    // a dot and 15 letters.
    for (char16_t& u : e.FileDisplayName) u = u'a';
    for (char16_t& u : e.FileExName) u = u'b';
    e.FileExName[15] = 0xD83D;  // a pair cut by the field's end
    e.FileType = 1;
    QSignalSpy added(doc.get(), &DocImpl::addFile);
    doc->OnFileAdded(&e);
    ASSERT_EQ(1, added.count());
    EXPECT_EQ(QString(64, QLatin1Char('a')) + "." + QString(15, QLatin1Char('b')), added.at(0).at(0).toString());
}

TEST_F(DocImplTest, UploadsAreRefusedOverTheRoomLimitAndForLongNames) {
    QTemporaryDir dir;
    auto make = [&](const QString& name) {
        const QString path = dir.filePath(name);
        QFile f(path);
        // EXPECT and not ASSERT, because ASSERT returns without a value and this lambda returns a
        // path.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return path;
    };
    struct Case {
        const char* name;
        int entries;
        QString file;
        bool accepted;
    };
    const QString han42 = QString(42, QChar(0x4F1A));  // three UTF-8 bytes each: 126
    // The room may already hold 201 entries, but not 202. The name has two separate limits: 63
    // letters pass and 64 fail, though far below 126 bytes; 42 three-byte characters make 126
    // bytes and pass, 43 make 129 and fail. Only the part before the first dot is measured, so
    // "plan" passes whatever follows it.
    const Case cases[] = {
        {"201 entries", 201, "a.txt", true},
        {"202 entries", 202, "a.txt", false},
        {"63 letters", 0, QString(63, 'n') + ".txt", true},
        {"64 letters", 0, QString(64, 'n') + ".txt", false},
        {"126 bytes", 0, han42 + ".txt", true},
        {"129 bytes", 0, han42 + QChar(0x4F1A) + ".txt", false},
        {"only the base name counts", 0, "plan." + QString(70, 'x') + ".txt", true},
    };
    for (const Case& c : cases) {
        // The entries are all zero, as only their number matters to the limit.
        room.files.assign(static_cast<size_t>(c.entries), WFILELISTITEM{});
        DocUploadTask task;
        EXPECT_EQ(c.accepted, doc->prepareUpload(make(c.file), &task)) << c.name;
        // An accepted task ends in state 2; a refused one stays at 0.
        EXPECT_EQ(c.accepted ? 2 : 0, task.state) << c.name;
    }
    room.withList = false;
    DocUploadTask task;
    EXPECT_FALSE(doc->prepareUpload(make("a.txt"), &task));
}

TEST_F(DocImplTest, TheUploadEntryKeepsEveryFieldTerminated) {
    QTemporaryDir dir;
    struct Case {
        const char* name;
        QString file;
        QString shownName;
        QString suffix;
    };
    const QString pair = QString::fromUtf16(u"\U0001F600");  // one pair, two units
    // A field of 64 units holds 63 and a zero, so "p." leaves room for 61 letters; the 16-unit
    // suffix holds 15. In the last case "q." and 60 letters take 62 units, and the pair needs two
    // where one is left, so it is dropped whole. The suffix is what follows the last dot.
    const Case cases[] = {
        {"two dots", "plan.final.docx", "plan.final", "docx"},
        {"long suffix", "a." + QString(20, 's'), "a", QString(15, 's')},
        {"long name after the first dot", "p." + QString(80, 'n') + ".txt", "p." + QString(61, 'n'), "txt"},
        {"a pair at the cut", "q." + QString(60, 'n') + pair + ".txt", "q." + QString(60, 'n'), "txt"},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(c.file);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << c.name;
        f.close();
        DocUploadTask task;
        ASSERT_TRUE(doc->prepareUpload(path, &task)) << c.name;
        EXPECT_EQ(1, task.item.FileType);
        EXPECT_EQ(c.shownName, DocImpl::fieldText(task.item.FileDisplayName, 64)) << c.name;
        EXPECT_EQ(c.shownName, DocImpl::fieldText(task.item.FileName, 64)) << c.name;
        EXPECT_EQ(c.suffix, DocImpl::fieldText(task.item.FileExName, 16)) << c.name;
        // The zero is checked directly, because fieldText also stops at the given length and would
        // not show that it is absent.
        EXPECT_EQ(0, task.item.FileDisplayName[c.shownName.size()]) << c.name;
        EXPECT_EQ(0, task.item.FileExName[c.suffix.size()]) << c.name;
        EXPECT_EQ(path, task.localPath);
    }
}

TEST_F(DocImplTest, AGoneServiceIsNoLongerCalled) {
    // Checked before the reset, so that the empty set afterwards proves a removal and not a
    // registration that never happened.
    ASSERT_EQ(1u, room.record.registered.size());
    doc.reset();
    EXPECT_TRUE(room.record.registered.empty());
    WFILELISTITEM e = Entry(u"late", u"pdf", 1, 1);
    // Without the marshal a report is delivered inside OnAddFile itself, not posted for later, so
    // a receiver still registered would be called before the test ends.
    room.processor.SetMarshal(nullptr);
    room.processor.OnAddFile(&e);  // a freed receiver would be reached here
}

}  // namespace

// The file-server message processor: reports of the file-manager component
// reach the container's list and the registered receivers on the UI thread,
// failed renames and moves are passed on but not applied, and entries with
// bad names are logged and dropped.
#include "conference/filesvrmsgprocessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "casename.h"
#include "conference/ifilemanageractionnotify.h"
#include "config/testtracelogger.h"
#include "containerstub.h"

namespace {

// The tests report file changes to CFileSvrMsgProcessor the way the component would and watch when
// and where they take effect. UiQueue stands in for the marshal: a report made on another thread
// only adds to its queue, and Pump later runs the queued handlers on the test's thread.
// FileListContainer and RecordingReceiver then show the outcome as short strings and keep the
// thread of each call. Entries are told apart by a one-byte tag hidden in their GUID, so a whole
// list reads as text such as "1:report@0,2:slides@0".
GUID Guid(BYTE tag) {
    GUID g = GUID_NULL;
    // Tag 0 stays GUID_NULL, so an entry with no parent prints as "@0".
    if (tag != 0) {
        // The tag goes in both ends so that log text can be matched too: tag 2 prints as
        // a0000002-0000-0000-0000-000000000002.
        g.Data1 = 0xA0000000u | tag;
        g.Data4[7] = tag;
    }
    return g;
}

int Tag(const GUID& g) { return g.Data4[7]; }

// Clears the whole field first, so a shorter name leaves no tail of the old one. The copy stops at
// N units, and a text of N or more leaves no terminator: in a field of 64, 63 units still end in a
// null and 64 do not. N comes from the array type, so a plain pointer does not compile.
template <size_t N>
void Put(char16_t (&field)[N], const std::u16string& text) {
    std::fill(field, field + N, u'\0');
    std::copy(text.begin(), text.begin() + std::min(text.size(), N), field);
}

// Builds an entry whose three names are all acceptable, so a bad-name case can spoil one field and
// be sure that field caused the rejection.
WFILELISTITEM Entry(BYTE tag, const std::u16string& name, BYTE parent = 0) {
    WFILELISTITEM item{};
    item.Guid = Guid(tag);
    item.GuidParent = Guid(parent);
    Put(item.FileDisplayName, name);
    Put(item.FileName, name);
    Put(item.FileExName, u"pdf");
    item.FileType = 1;
    return item;
}

// Reads up to the terminator, so the text must have one. Units from 128 up become '?'.
std::string Narrow(const char16_t* text) {
    std::string out;
    for (; *text; ++text) out += *text < 128 ? static_cast<char>(*text) : '?';
    return out;
}

// Keeps the room's file list as the container does, and the thread of each change.
class FileListContainer : public ContainerStub {
public:
    std::list<WFILELISTITEM>* GetRoomFileList() override { return &files; }
    void AddRoomFile(const WFILELISTITEM* item) override {
        Touch();
        files.push_back(*item);
    }
    void DelRoomFile(const GUID* id) override {
        Touch();
        // An unknown id changes nothing, but Touch has already noted the thread.
        auto it = Find(*id);
        if (it != files.end()) files.erase(it);
    }
    void RenameRoomFile(const GUID& id, const char16_t* name) override {
        Touch();
        auto it = Find(id);
        if (it != files.end()) Put(it->FileDisplayName, name);
    }
    void MoveFileW(const GUID& id, const GUID& parent) override {
        Touch();
        auto it = Find(id);
        if (it != files.end()) it->GuidParent = parent;
    }

    // "tag:name@parent" per entry.
    std::string State() const {
        std::string s;
        for (const WFILELISTITEM& f : files) {
            if (!s.empty()) s += ",";
            s +=
                std::to_string(Tag(f.Guid)) + ":" + Narrow(f.FileDisplayName) + "@" + std::to_string(Tag(f.GuidParent));
        }
        return s;
    }

    std::list<WFILELISTITEM> files;
    std::vector<std::thread::id> threads;

private:
    void Touch() { threads.push_back(std::this_thread::get_id()); }
    std::list<WFILELISTITEM>::iterator Find(const GUID& id) {
        return std::find_if(files.begin(), files.end(), [&](const WFILELISTITEM& f) { return f.Guid == id; });
    }
};

class RecordingReceiver : public IFileManagerActionNotify {
public:
    void OnFileAdded(const WFILELISTITEM* item) override {
        Note("added " + std::to_string(Tag(item->Guid)) + " " + Narrow(item->FileDisplayName));
    }
    void OnFileDeleted(const GUID* id) override { Note("deleted " + std::to_string(Tag(*id))); }
    // The folder and login callbacks record text that no case expects, so a report wrongly passed
    // on makes the events comparison fail.
    void OnDirAdded(const WFILELISTITEM*) override { Note("dir added"); }
    void OnDirDeleted(const GUID*) override { Note("dir deleted"); }
    void OnFileRenamed(const GUID& id, const char16_t* name, WORD result) override {
        Note("renamed " + std::to_string(Tag(id)) + " to " + Narrow(name) + " r=" + std::to_string(result));
    }
    void OnLoginResult(DWORD, DWORD, DWORD, DWORD) override { Note("login"); }
    void OnFileMoved(const GUID& id, const GUID& parent, WORD result) override {
        Note("moved " + std::to_string(Tag(id)) + " to " + std::to_string(Tag(parent)) +
             " r=" + std::to_string(result));
    }

    std::vector<std::string> events;
    std::vector<std::thread::id> threads;

private:
    void Note(std::string e) {
        events.push_back(std::move(e));
        threads.push_back(std::this_thread::get_id());
    }
};

// A stand-in for the main program's UI-thread marshal: posts queue, and the
// test's main thread runs the queue when it pumps.
class UiQueue {
public:
    // Static because SetMarshal is given a plain function with no object behind it. The queue
    // holds bare pointers, so a handler has to stay alive until Pump runs it.
    static void Post(MsgHandler* handler, void* param) {
        std::lock_guard<std::mutex> lock(s_mu);
        s_queue.emplace_back(handler, param);
    }
    static size_t Pending() {
        std::lock_guard<std::mutex> lock(s_mu);
        return s_queue.size();
    }
    // Takes the whole queue under the lock and runs it after unlocking. A handler may therefore
    // call Post without deadlocking on the mutex, and what it posts waits for the next Pump.
    static void Pump() {
        std::vector<std::pair<MsgHandler*, void*>> run;
        {
            std::lock_guard<std::mutex> lock(s_mu);
            run.swap(s_queue);
        }
        for (auto& item : run) item.first->HandleMessage(item.second);
    }

private:
    static std::mutex s_mu;
    static std::vector<std::pair<MsgHandler*, void*>> s_queue;
};
std::mutex UiQueue::s_mu;
std::vector<std::pair<MsgHandler*, void*>> UiQueue::s_queue;

// Runs the component's side of a report on a thread of its own.
void OnComponentThread(const std::function<void()>& report) {
    std::thread component(report);
    // Joining before returning means the whole report has been made, and the test can read the
    // results without a race.
    component.join();
}

class FileSvrProcessorTest : public ::testing::Test {
protected:
    void SetUp() override {
        UiQueue::Pump();  // nothing left over from an earlier case
        processor.SetContainer(&container);
        processor.SetMarshal(&UiQueue::Post);
        processor.AddNotify(&receiver);
        // Added straight to the list, not through AddRoomFile, so the setup leaves no entry in
        // threads.
        container.files.push_back(Entry(1, u"report"));
    }
    // Runs what is still queued while the processor, container and receiver exist; the fixture's
    // members are destroyed only after TearDown.
    void TearDown() override { UiQueue::Pump(); }

    FileListContainer container;
    RecordingReceiver receiver;
    // Declared last and so destroyed first, while the container and receiver it was given still
    // exist.
    CFileSvrMsgProcessor processor;
};

struct ReportCase {
    const char* name;
    std::function<void(IFileListNotify&)> report;
    std::string list;                 // the container's list afterwards
    std::vector<std::string> events;  // what the receiver was told
};

class FileSvrReports : public FileSvrProcessorTest, public ::testing::WithParamInterface<ReportCase> {};

// Checks in two steps: after the report the list and events must be untouched, and only Pump may
// bring about the expected state. For dropped reports both steps see the same list.
TEST_P(FileSvrReports, ReachTheListAndReceiversOnlyOnTheUiThread) {
    const ReportCase& c = GetParam();
    IFileListNotify& sink = processor;
    OnComponentThread([&] { c.report(sink); });
    EXPECT_EQ("1:report@0", container.State()) << "nothing is applied on the component's thread";
    EXPECT_TRUE(receiver.events.empty());

    UiQueue::Pump();
    EXPECT_EQ(c.list, container.State());
    EXPECT_EQ(c.events, receiver.events);
    for (std::thread::id t : container.threads) EXPECT_EQ(std::this_thread::get_id(), t);
    for (std::thread::id t : receiver.threads) EXPECT_EQ(std::this_thread::get_id(), t);
}

const WFILELISTITEM kSlides = Entry(2, u"slides");

// Takes a plain function pointer, so only lambdas without captures can be passed as spoil.
WFILELISTITEM BadEntry(void (*spoil)(WFILELISTITEM&)) {
    WFILELISTITEM item = Entry(2, u"slides");
    spoil(item);
    return item;
}

// The rename and move rows come in pairs: result 0 changes the list, while 5 or 3 leaves it alone
// yet still reaches the receiver with its number. The length rows mark the limit: 63 characters
// are accepted, 64 are dropped without telling the receiver.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileSvrReports,
    ::testing::Values(
        ReportCase{
            "add file", [](IFileListNotify& n) { n.OnAddFile(&kSlides); }, "1:report@0,2:slides@0", {"added 2 slides"}},
        ReportCase{"delete file",
                   [](IFileListNotify& n) {
                       const GUID id = Guid(1);
                       // The id is gone once the lambda returns, before Pump runs, so this passes
                       // only if the processor copied it.
                       n.OnDelFile(&id);
                   },
                   "",
                   {"deleted 1"}},
        ReportCase{"folders are dropped",
                   [](IFileListNotify& n) {
                       const WFILELISTITEM dir = Entry(3, u"folder");
                       const GUID id = Guid(1);
                       n.OnAddDir(&dir);
                       // Id 1 is in the list, so a folder deletion treated as a file deletion
                       // would empty it.
                       n.OnDelDir(&id);
                   },
                   "1:report@0",
                   {}},
        ReportCase{"rename",
                   [](IFileListNotify& n) { n.OnRenameRep(Guid(1), u"budget", 0); },
                   "1:budget@0",
                   {"renamed 1 to budget r=0"}},
        ReportCase{"failed rename is passed on, not applied",
                   [](IFileListNotify& n) { n.OnRenameRep(Guid(1), u"budget", 5); },
                   "1:report@0",
                   {"renamed 1 to budget r=5"}},
        ReportCase{"move",
                   [](IFileListNotify& n) { n.OnMoveFileRep(Guid(1), Guid(9), 0); },
                   "1:report@9",
                   {"moved 1 to 9 r=0"}},
        ReportCase{"failed move is passed on, not applied",
                   [](IFileListNotify& n) { n.OnMoveFileRep(Guid(1), Guid(9), 3); },
                   "1:report@0",
                   {"moved 1 to 9 r=3"}},
        ReportCase{"longest name fits",
                   [](IFileListNotify& n) { n.OnRenameRep(Guid(1), std::u16string(63, u'x').c_str(), 0); },
                   "1:" + std::string(63, 'x') + "@0",
                   {"renamed 1 to " + std::string(63, 'x') + " r=0"}},
        // Bad input from the server: logged and dropped.
        ReportCase{"slash in display name",
                   [](IFileListNotify& n) {
                       const WFILELISTITEM bad = BadEntry([](WFILELISTITEM& e) { Put(e.FileDisplayName, u"../etc"); });
                       n.OnAddFile(&bad);
                   },
                   "1:report@0",
                   {}},
        ReportCase{"backslash in file name",
                   [](IFileListNotify& n) {
                       const WFILELISTITEM bad = BadEntry([](WFILELISTITEM& e) { Put(e.FileName, u"a\\b"); });
                       n.OnAddFile(&bad);
                   },
                   "1:report@0",
                   {}},
        ReportCase{"slash in suffix",
                   [](IFileListNotify& n) {
                       const WFILELISTITEM bad = BadEntry([](WFILELISTITEM& e) { Put(e.FileExName, u"x/y"); });
                       n.OnAddFile(&bad);
                   },
                   "1:report@0",
                   {}},
        ReportCase{"unterminated name",
                   [](IFileListNotify& n) {
                       // Fills all 64 units, leaving no terminator within the field.
                       const WFILELISTITEM bad =
                           BadEntry([](WFILELISTITEM& e) { std::fill(e.FileName, e.FileName + 64, u'a'); });
                       n.OnAddFile(&bad);
                   },
                   "1:report@0",
                   {}},
        ReportCase{
            "rename to a path", [](IFileListNotify& n) { n.OnRenameRep(Guid(1), u"../../x", 0); }, "1:report@0", {}},
        ReportCase{"rename too long",
                   [](IFileListNotify& n) { n.OnRenameRep(Guid(1), std::u16string(64, u'x').c_str(), 0); },
                   "1:report@0",
                   {}},
        ReportCase{"null arguments",
                   [](IFileListNotify& n) {
                       n.OnAddFile(nullptr);
                       n.OnDelFile(nullptr);
                       // The id and result are good here; the null name alone has the report
                       // dropped.
                       n.OnRenameRep(Guid(1), nullptr, 0);
                   },
                   "1:report@0",
                   {}}),
    CaseName());

TEST_F(FileSvrProcessorTest, BadEntriesAreLogged) {
    ScopedCoreTrace trace;
    ASSERT_EQ(S_OK, trace.Result());
    const WFILELISTITEM bad = BadEntry([](WFILELISTITEM& e) { Put(e.FileDisplayName, u"a/b"); });
    processor.OnAddFile(&bad);
    processor.OnRenameRep(Guid(1), u"c\\d", 0);
    // Read without a Pump: names are checked and logged inside the call itself, before anything is
    // posted.
    const std::string text = trace.Factory().AllText();
    EXPECT_NE(std::string::npos, text.find("OnAddFile> entry {a0000002-0000-0000-0000-000000000002} has a bad name"))
        << text;
    EXPECT_NE(std::string::npos, text.find("OnRenameRep> entry {a0000001-0000-0000-0000-000000000001}: bad name"))
        << text;
    EXPECT_EQ(0u, UiQueue::Pending());
}

TEST_F(FileSvrProcessorTest, ReceiverRegisteredTwiceIsToldOnce) {
    processor.AddNotify(&receiver);
    processor.AddNotify(nullptr);
    RecordingReceiver second;
    processor.AddNotify(&second);
    // Tag 2 is not in the container's list; receivers are told of the deletion all the same.
    processor.OnDelFile(&kSlides.Guid);
    UiQueue::Pump();
    EXPECT_EQ((std::vector<std::string>{"deleted 2"}), receiver.events);
    EXPECT_EQ((std::vector<std::string>{"deleted 2"}), second.events);

    processor.ClearNotify();
    processor.OnDelFile(&kSlides.Guid);
    UiQueue::Pump();
    EXPECT_EQ(1u, receiver.events.size());
    EXPECT_EQ(1u, second.events.size());
}

TEST_F(FileSvrProcessorTest, LoginStateFollowsTheResultOnTheUiThread) {
    EXPECT_EQ(0, processor.IsFileSvrLogined());
    // Only the fourth argument differs between the two log-ins: 0x2001 leaves the state at 0, and
    // 0 sets it to 1.
    OnComponentThread([&] { processor.OnLoginResult(5, 2, 1, 0x2001); });
    UiQueue::Pump();
    EXPECT_EQ(0, processor.IsFileSvrLogined());

    OnComponentThread([&] { processor.OnLoginResult(5, 2, 1, 0); });
    EXPECT_EQ(0, processor.IsFileSvrLogined()) << "not before the UI thread runs the report";
    UiQueue::Pump();
    EXPECT_EQ(1, processor.IsFileSvrLogined());
    EXPECT_TRUE(receiver.events.empty()) << "the log-in is not passed on";

    // Takes effect at once, with no Pump, unlike a reported result.
    processor.SetBeLogined(0);
    EXPECT_EQ(0, processor.IsFileSvrLogined());
}

TEST_F(FileSvrProcessorTest, ReportsQueuedForADestroyedProcessorAreDropped) {
    RecordingReceiver late;
    {
        CFileSvrMsgProcessor gone;
        gone.SetContainer(&container);
        gone.SetMarshal(&UiQueue::Post);
        gone.AddNotify(&late);
        OnComponentThread([&] { gone.OnAddFile(&kSlides); });
        EXPECT_EQ(1u, UiQueue::Pending());
    }
    // The processor is already destroyed, but its post is still queued and Pump calls the handler.
    // That handler must outlive the processor and find it gone. The container and late are both
    // still alive, so a report that got through would show in them.
    UiQueue::Pump();
    EXPECT_EQ("1:report@0", container.State());
    EXPECT_TRUE(late.events.empty());
}

TEST_F(FileSvrProcessorTest, WithoutContainerOnlyReceiversAreTold) {
    processor.SetContainer(nullptr);
    // Called on the test's own thread, yet still queued: with a marshal set, reports wait for
    // Pump.
    processor.OnAddFile(&kSlides);
    processor.OnRenameRep(Guid(1), u"x", 0);
    processor.OnMoveFileRep(Guid(1), Guid(4), 0);
    UiQueue::Pump();
    EXPECT_EQ("1:report@0", container.State());
    EXPECT_EQ((std::vector<std::string>{"added 2 slides", "renamed 1 to x r=0", "moved 1 to 4 r=0"}), receiver.events);
}

TEST_F(FileSvrProcessorTest, WithoutMarshalReportsApplyWhereTheyArrive) {
    processor.SetMarshal(nullptr);
    processor.OnAddFile(&kSlides);
    processor.OnLoginResult(1, 1, 1, 0);
    // Nothing was posted and no Pump follows, so the changes checked below were made inside the
    // calls, on the caller's thread.
    EXPECT_EQ(0u, UiQueue::Pending());
    EXPECT_EQ("1:report@0,2:slides@0", container.State());
    EXPECT_EQ(1, processor.IsFileSvrLogined());
}

}  // namespace

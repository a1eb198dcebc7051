// The file-list messages: request texts as they go out (known answers),
// server messages as the reader hears them, the result map and the frame.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fakesessions.h"
#include "filemgrmsgprocessor.h"
#include "filepeer.h"

namespace {

using namespace kvdoctest;

// The frames' texts as the server reads them.
class TextSessions : public FakeSessions {
public:
    // Undoes the framing of each stored frame, plain or compressed, so tests compare text whatever
    // form was sent. It reads the frames without the lock, which needs the sending to happen on
    // the test's own thread, as it does here.
    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        for (const auto& f : frames) out.push_back(filepeer::FilePeer::Unframe(f.data(), f.size()));
        return out;
    }
    // Gives empty text when nothing was sent, so a comparison fails cleanly instead of reading
    // past the list.
    std::string Last() const {
        auto t = Texts();
        return t.empty() ? std::string() : t.back();
    }
};

// The bytes all differ, so a swapped byte or group would show in the text. The first three parts
// print as numbers and the last eight bytes in order, which puts 88 and 99 in the fourth group.
const GUID kGuid = {0x00112233, 0x4455, 0x6677, {0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF}};
const GUID kParent = {0xA0B0C0D0, 0x1111, 0x2222, {0x33, 0x33, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44}};
const char kGuidText[] = "{00112233-4455-6677-8899-AABBCCDDEEFF}";

// Every reader call as one line; records kept whole.
class Reader : public IFileMgrMsgReader {
public:
    // One line per call in arrival order; comparing the whole list also catches extra calls.
    std::vector<std::string> calls;
    // File and folder entries share this list, in the order of their AddFile and AddDir lines.
    std::vector<WFILELISTITEM> records;
    std::u16string renamed;
    // Returned from each recorded call. It is non-zero by default so that a 0 from ProcessMsg can
    // be told apart from a reader's answer.
    DWORD answer = 1;

    DWORD Note(const std::string& line) {
        calls.push_back(line);
        return answer;
    }
    // Prints the value as signed, so 0xFFFFFFFF, the result reported when a message has none,
    // appears as -1, while 8198 stays 8198.
    static std::string R(DWORD v) { return std::to_string(static_cast<int32_t>(v)); }
    DWORD OnLoginRep(DWORD u, DWORD r, DWORD right, DWORD e) override {
        return Note("Login " + R(u) + " " + R(r) + " " + R(right) + " " + R(e));
    }
    // A null link is written as (null), which keeps a missing link distinct from an empty one.
    DWORD OnSendFileRep(const GUID*, DWORD r, DWORD c, DWORD a, const char* l) override {
        return Note("SendRep " + R(r) + " " + R(c) + " " + R(a) + " " + (l ? l : "(null)"));
    }
    DWORD OnAddFileRep(const GUID*, DWORD r) override { return Note("AddFileRep " + R(r)); }
    DWORD OnAddFile(const WFILELISTITEM* i) override {
        // The record is copied whole, so a test can inspect it after the message has been
        // processed.
        records.push_back(*i);
        return Note("AddFile");
    }
    DWORD OnDelFileRep(const GUID*, DWORD r) override { return Note("DelFileRep " + R(r)); }
    DWORD OnDelFile(const GUID*) override { return Note("DelFile"); }
    DWORD OnAddDir(const WFILELISTITEM* i) override {
        records.push_back(*i);
        return Note("AddDir");
    }
    DWORD OnDelDir(const GUID*) override { return Note("DelDir"); }
    DWORD OnAddDirRep(const GUID*, DWORD r) override { return Note("AddDirRep " + R(r)); }
    DWORD OnDelDirRep(const GUID*, DWORD r) override { return Note("DelDirRep " + R(r)); }
    DWORD OnRenameRep(const GUID*, const char16_t* n, DWORD r) override {
        // Kept apart from the call line because the tests check its length and whether it is
        // empty; a null name would show as (null).
        renamed = n ? n : u"(null)";
        return Note("Rename " + R(r));
    }
    DWORD OnMoveFileRep(const GUID*, const GUID*, DWORD r) override { return Note("Move " + R(r)); }
    DWORD OnRecvFileRep(const GUID*, DWORD r, DWORD c, DWORD a, const char* l) override {
        return Note("RecvRep " + R(r) + " " + R(c) + " " + R(a) + " " + (l ? l : "(null)"));
    }
};

// Joins a real message processor to a fake session below and a recording reader above. Requests
// are called on the processor and read back from sessions; server messages go in through Feed and
// come out as reader calls. Both directions run within the call, so no waiting is needed.
class FileMsgTest : public ::testing::Test {
protected:
    void SetUp() override {
        sessions.remoteIp = 0x0100007F;  // 127.0.0.1
        ASSERT_EQ(1, processor.Init(&sessions, &reader));
    }
    // Frames the text as the test server would and returns what ProcessMsg returned: the reader's
    // answer, or 0 when the message was dropped.
    DWORD Feed(const std::string& text) {
        const std::vector<uint8_t> frame = filepeer::FilePeer::Frame(text);
        return processor.ProcessMsg(frame.data(), static_cast<DWORD>(frame.size()));
    }

    TextSessions sessions;
    Reader reader;
    // Declared last so that it is destroyed first: it was given pointers to the two members above,
    // which must outlive it.
    CFileMgrMsgProcessor processor;
};

// A record with each field that goes into an add request set to a distinct value, so a mixed-up
// pair would show. What is not set stays zero.
WFILELISTITEM SampleRecord() {
    WFILELISTITEM r{};
    r.Guid = kGuid;
    r.GuidParent = kParent;
    // The sizes are in bytes and include the terminator: four letters plus one, two bytes each,
    // make 10. The three-letter extension takes 8 in the same way.
    std::memcpy(r.FileDisplayName, u"Plan", 10);
    std::memcpy(r.FileName, u"plan", 10);
    std::memcpy(r.FileExName, u"PDF", 8);
    r.FileSize = 1234;
    r.CheckCode = 77;
    r.CreatorID = 9;
    r.FileType = 2;
    r.FileWidth = 640;
    r.FileHeight = 480;
    r.SubFileCount = 3;
    std::memcpy(r.FileUrl, u"u", 4);
    r.ServerAppID = 31;
    std::strcpy(r.ServerAddrLink, "TCP:127.0.0.1:9");
    return r;
}

// The expected text of SampleRecord. The order is that of the request, not of the assignments
// above: CheckCode, for example, comes after SubFileCount.
const char kRecordText[] =
    "<Guid val=\"{00112233-4455-6677-8899-AABBCCDDEEFF}\" /><GuidParent val=\"{A0B0C0D0-1111-2222-3333-444444444444}\" "
    "/><FileDisplayName val=\"Plan\" /><FileName val=\"plan\" /><FileExName val=\"PDF\" /><FileSize val=\"1234\" "
    "/><CreatorID val=\"9\" /><FileType val=\"2\" /><FileWidth val=\"640\" /><FileHeight val=\"480\" "
    "/><SubFileCount val=\"3\" /><CheckCode val=\"77\" /><FileUrl val=\"u\" /><ServerAppID val=\"31\" "
    "/><ServerAddrLink val=\"TCP:127.0.0.1:9\" />";

// Each request as the server receives it, fields in table order.
TEST_F(FileMsgTest, RequestTextsAreKnown) {
    const WFILELISTITEM record = SampleRecord();
    // The request is kept as a closure so that the loop can clear the recorded frames just before
    // sending it.
    struct Case {
        const char* name;
        std::function<void()> send;
        std::string text;
    };
    // Null passwords still produce their elements, with empty values. Wide arguments are cut to
    // the field's width: 0x101 keeps its low byte, 1, and 0x1001F its low 16 bits, 0x1F or 31. Of
    // these requests only login carries a ver attribute, and those without fields are a single
    // self-closed element.
    const std::vector<Case> cases = {
        {"login", [&] { processor.SendLogin("n1", 12, 1, "u1", u"Ann", nullptr, nullptr, 5); },
         "<cmd id=\"8700\" ver=\"0\"><RoomNodeID val=\"n1\" /><RoomID val=\"12\" /><LoginNameType val=\"1\" "
         "/><UserNodeID val=\"u1\" /><UserName val=\"Ann\" /><UserPassword val=\"\" /><RoomPassword val=\"\" "
         "/><LoginServerAddr val=\"127.0.0.1:4001\" /></cmd>"},
        {"login name type kept to a byte", [&] { processor.SendLogin("n", 1, 0x101, "u", u"A", "p", "r", 5); },
         "<cmd id=\"8700\" ver=\"0\"><RoomNodeID val=\"n\" /><RoomID val=\"1\" /><LoginNameType val=\"1\" "
         "/><UserNodeID val=\"u\" /><UserName val=\"A\" /><UserPassword val=\"p\" /><RoomPassword val=\"r\" "
         "/><LoginServerAddr val=\"127.0.0.1:4001\" /></cmd>"},
        {"logout", [&] { processor.SendLogout(5); }, "<cmd id=\"8701\" />"},
        {"upload", [&] { processor.SendFileReq(kGuid, 1, 5); },
         std::string("<cmd id=\"8702\"><Guid val=\"") + kGuidText + "\" /><SaveInServer val=\"1\" /></cmd>"},
        {"add file", [&] { processor.SendAddFile(record, 5); },
         std::string("<cmd id=\"8703\">") + kRecordText + "</cmd>"},
        {"get list", [&] { processor.SendGetFileList(5); }, "<cmd id=\"8704\" />"},
        {"delete file", [&] { processor.SendDelFile(kGuid, 5); },
         "<cmd id=\"8705\"><Guid val=\"{00112233-4455-6677-8899-AABBCCDDEEFF}\" /></cmd>"},
        {"add folder", [&] { processor.SendAddDir(record, 5); },
         std::string("<cmd id=\"8707\">") + kRecordText + "</cmd>"},
        {"delete folder", [&] { processor.SendDelDir(kGuid, 5); },
         std::string("<cmd id=\"8709\"><Guid val=\"") + kGuidText + "\" /></cmd>"},
        {"rename with markup", [&] { processor.SendRename(kGuid, u"a<b>&c", 5); },
         std::string("<cmd id=\"8711\"><Guid val=\"") + kGuidText +
             "\" /><FileDisplayName val=\"a&lt;b&gt;&amp;c\" /></cmd>"},
        {"move", [&] { processor.SendMoveFile(kGuid, kParent, 5); },
         std::string("<cmd id=\"8712\"><Guid val=\"") + kGuidText +
             "\" /><ParentGuid val=\"{A0B0C0D0-1111-2222-3333-444444444444}\" /></cmd>"},
        {"download, application kept to 16 bits",
         [&] { processor.SendRecvFileReq(kGuid, 77, 0x1001F, "TCP:127.0.0.1:9", 5); },
         std::string("<cmd id=\"8713\"><Guid val=\"") + kGuidText +
             "\" /><CheckCode val=\"77\" /><SrvAppID val=\"31\" /><SrvAddrLink val=\"TCP:127.0.0.1:9\" /></cmd>"},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so the count of one below shows that a request goes out as
        // exactly one frame.
        sessions.frames.clear();
        c.send();
        ASSERT_EQ(1u, sessions.frames.size()) << c.name;
        EXPECT_EQ(c.text, sessions.Last()) << c.name;
    }
}

TEST_F(FileMsgTest, LoginLeavesOutTheServerAddressTheSessionCannotTell) {
    // Makes GetSessionInfo fail. The address element is then missing altogether, whereas empty
    // passwords are still written as empty values.
    sessions.infoKnown = false;
    processor.SendLogin("n1", 12, 1, "u1", u"Ann", "", "", 5);
    EXPECT_EQ(
        "<cmd id=\"8700\" ver=\"0\"><RoomNodeID val=\"n1\" /><RoomID val=\"12\" /><LoginNameType val=\"1\" "
        "/><UserNodeID val=\"u1\" /><UserName val=\"Ann\" /><UserPassword val=\"\" /><RoomPassword val=\"\" /></cmd>",
        sessions.Last());
}

// Texts up to 256 bytes travel plain, longer ones compressed.
TEST_F(FileMsgTest, FramesCompressOnlyPast256Bytes) {
    processor.SendRename(kGuid, u"", 5);
    // The length of a rename request with an empty name, that is, the fixed part. Each x adds one
    // byte because it needs no escaping, so a name of total - base letters makes the text exactly
    // total bytes long.
    const size_t base = sessions.Last().size();
    for (size_t total : {size_t(256), size_t(257)}) {
        sessions.frames.clear();
        const std::u16string name(total - base, u'x');
        processor.SendRename(kGuid, name.c_str(), 5);
        ASSERT_EQ(1u, sessions.frames.size());
        EXPECT_EQ(total, sessions.Last().size());
        // The first byte of a frame tells its form: 0 for plain, 1 for compressed. The size check
        // above runs on the unframed text, so it also shows that the compressed form can be read
        // back.
        EXPECT_EQ(total == 256 ? 0 : 1, sessions.frames[0][0]) << total;
    }
}

TEST_F(FileMsgTest, ResultCodesMapToTheComponentsCodes) {
    // Server code on the left, component code on the right. The upper half is ignored: 0x12001
    // maps like 0x2001 to 13, and 0x10000 counts as success. Codes without an entry of their own
    // become 1. So does 0x2008, although tasks_test.cpp expects an upload answered with it to
    // complete; that meaning has to be picked out before this map is applied.
    const std::vector<std::pair<DWORD, DWORD>> table = {
        {0, 0},       {0x1003, 9},   {0x2005, 9},     {0x1005, 11}, {0x1007, 8},  {0x2001, 13}, {0x2006, 7},
        {0x2101, 10}, {0x2104, 10},  {0x2107, 10},    {0x2108, 10}, {0x210A, 10}, {0x210C, 10}, {0x2109, 1},
        {0x2105, 1},  {0x12001, 13}, {0xFFFFFFFF, 1}, {0x10000, 0}, {0x2008, 1},
    };
    for (const auto& row : table) EXPECT_EQ(row.second, MapFileServerResult(row.first)) << std::hex << row.first;
}

// Server messages: which reader call each makes, with defaults for missing fields.
TEST_F(FileMsgTest, ServerMessagesReachTheReader) {
    const std::string g = kGuidText;
    struct Case {
        std::string text;
        std::vector<std::string> calls;
    };
    // A missing Result is reported as -1 and other missing numbers as 0. An answer whose GUID is
    // absent or malformed makes no call, and a move needs both GUIDs. Result 8198 (0x2006) arrives
    // unchanged, so turning it into a component code is left to the reader. Ids 8801, 8814 and
    // 8799, a root other than cmd and a cmd without an id are all passed over.
    const std::vector<Case> cases = {
        {"<cmd id=\"8800\"><Result val=\"0\" /><UserID val=\"7\" /><Right val=\"2\" /><EnableSaveFile val=\"1\" "
         "/></cmd>",
         {"Login 7 0 2 1"}},
        {"<cmd id=\"8800\" />", {"Login 0 -1 0 0"}},
        {"<cmd id=\"8801\" />", {}},
        {"<cmd id=\"8802\"><Guid val=\"" + g +
             "\" /><Result val=\"0\" /><CheckCode val=\"5\" /><SrvAppID val=\"31\" /><SrvAddrLink val=\"TCP:h:1\" "
             "/></cmd>",
         {"SendRep 0 5 31 TCP:h:1"}},
        {"<cmd id=\"8802\"><Guid val=\"" + g + "\" /></cmd>", {"SendRep -1 0 0 (null)"}},
        {"<cmd id=\"8802\"><Result val=\"0\" /></cmd>", {}},
        {"<cmd id=\"8802\"><Guid val=\"{0011}\" /></cmd>", {}},
        {"<cmd id=\"8803\"><Guid val=\"" + g + "\" /><Result val=\"8198\" /></cmd>", {"AddFileRep 8198"}},
        {"<cmd id=\"8805\"><Guid val=\"" + g + "\" /></cmd>", {"DelFileRep -1"}},
        {"<cmd id=\"8806\"><Guid val=\"" + g + "\" /></cmd>", {"DelFile"}},
        {"<cmd id=\"8806\" />", {}},
        {"<cmd id=\"8807\"><Guid val=\"" + g + "\" /><Result val=\"0\" /></cmd>", {"AddDirRep 0"}},
        {"<cmd id=\"8809\"><Guid val=\"" + g + "\" /><Result val=\"3\" /></cmd>", {"DelDirRep 3"}},
        {"<cmd id=\"8810\"><Guid val=\"" + g + "\" /></cmd>", {"DelDir"}},
        {"<cmd id=\"8811\"><Guid val=\"" + g + "\" /><Result val=\"0\" /><FileDisplayName val=\"New\" /></cmd>",
         {"Rename 0"}},
        {"<cmd id=\"8812\"><Guid val=\"" + g + "\" /><ParentGuid val=\"" + g + "\" /><Result val=\"0\" /></cmd>",
         {"Move 0"}},
        {"<cmd id=\"8812\"><Guid val=\"" + g + "\" /><Result val=\"0\" /></cmd>", {}},
        {"<cmd id=\"8813\"><Guid val=\"" + g + "\" /><Result val=\"0\" /><CheckCode val=\"-2\" /></cmd>",
         {"RecvRep 0 -2 0 (null)"}},
        {"<cmd id=\"8814\"><Guid val=\"" + g + "\" /></cmd>", {}},
        {"<cmd id=\"8799\" />", {}},
        {"<other id=\"8800\" />", {}},
        {"<cmd><Result val=\"0\" /></cmd>", {}},
    };
    for (const Case& c : cases) {
        // Without this, a case that expects no call would see the calls of the case before it.
        reader.calls.clear();
        Feed(c.text);
        EXPECT_EQ(c.calls, reader.calls) << c.text;
    }
}

TEST_F(FileMsgTest, EntryListsYieldOneCallPerEntryWithAGuid) {
    const std::string g = kGuidText;
    // An unusual value, so the check below proves that the return value comes from the reader.
    reader.answer = 42;
    // The second entry has no GUID and is skipped, but it does not end the walk: the third still
    // arrives.
    EXPECT_EQ(42u, Feed("<cmd id=\"8804\"><File><Guid val=\"" + g +
                        "\" /></File><File><FileName val=\"x\" /></File>"
                        "<File><Guid val=\"{A0B0C0D0-1111-2222-3333-444444444444}\" /></File></cmd>"));
    EXPECT_EQ((std::vector<std::string>{"AddFile", "AddFile"}), reader.calls);
    reader.calls.clear();
    // Must be emptied along with calls, because the checks below index records from 0.
    reader.records.clear();
    // Three folder entries with the same GUID give three calls, so repeated entries are not merged
    // here. The last two carry nothing but the GUID, which is enough for an entry to be reported.
    Feed("<cmd id=\"8808\"><FileDir><Guid val=\"" + g +
         "\" /><GuidParent val=\"{A0B0C0D0-1111-2222-3333-444444444444}\" /><FileDisplayName val=\"Docs\" "
         "/><CreatorID val=\"4\" /><FileType val=\"4\" /><FileSize val=\"99\" /></FileDir><FileDir><Guid val=\"" +
         g + "\" /></FileDir><FileDir><Guid val=\"" + g + "\" /></FileDir></cmd>");
    EXPECT_EQ(3u, reader.calls.size());
    ASSERT_EQ(3u, reader.records.size());
    const WFILELISTITEM& dir = reader.records[0];
    EXPECT_EQ(kParent, dir.GuidParent);
    EXPECT_EQ(u"Docs", std::u16string(dir.FileDisplayName));
    EXPECT_EQ(4u, dir.CreatorID);
    EXPECT_EQ(4, dir.FileType);
    EXPECT_EQ(0u, dir.FileSize);  // not a folder entry's field
}

// How each field of an entry is read: widths, cuts and the creation time.
TEST_F(FileMsgTest, EntryFieldsAreReadWithinTheirWidths) {
    const std::string g = kGuidText;
    // The longest display name that fits an entry, 63 characters plus the terminator; the next
    // string is one character too long.
    const std::string name63(63, 'n');
    const std::string name64(64, 'n');
    // Longer than the link field. The link is cut to its first 511 characters, while a name that
    // is too long is dropped whole.
    const std::string link(600, 'L');
    struct Case {
        std::string fields;
        std::function<void(const WFILELISTITEM&)> check;
    };
    // Dates are read as UTC: 2024-01-02 is 1704153600, and 03:04:05 adds 11045 seconds to give
    // 1704164645. Text that is no date gives 0, and so does a valid date followed by 31 spaces, 50
    // characters in all.
    const std::vector<Case> cases = {
        {"<FileDisplayName val=\"" + name64 + "\" /><FileName val=\"kept\" /><FileSize val=\"12\" />",
         [](const WFILELISTITEM& r) {
             // The overlong name leaves its own field empty, and the fields after it are still
             // read.
             EXPECT_EQ(0, r.FileDisplayName[0]);
             EXPECT_EQ(u"kept", std::u16string(r.FileName));
             EXPECT_EQ(12u, r.FileSize);
         }},
        {"<FileDisplayName val=\"" + name63 + "\" />",
         [](const WFILELISTITEM& r) { EXPECT_EQ(63u, std::u16string(r.FileDisplayName).size()); }},
        {"<FileExName val=\"ABCDEFGHIJKLMNOP\" /><FileName val=\"a&lt;b\" />",
         [](const WFILELISTITEM& r) {
             // Sixteen letters do not fit the extension field, so it stays empty too. The name
             // after it shows that escaped markup is decoded.
             EXPECT_EQ(0, r.FileExName[0]);
             EXPECT_EQ(u"a<b", std::u16string(r.FileName));
         }},
        {"<ServerAddrLink val=\"" + link + "\" />",
         [&](const WFILELISTITEM& r) { EXPECT_EQ(link.substr(0, 511), std::string(r.ServerAddrLink)); }},
        {"<FileCreateTime val=\"2024-01-02 03:04:05\" />",
         [](const WFILELISTITEM& r) { EXPECT_EQ(1704164645, r.FileCreateTime); }},
        {"<FileCreateTime val=\"2024-01-02\" />",
         [](const WFILELISTITEM& r) { EXPECT_EQ(1704153600, r.FileCreateTime); }},
        {"<FileCreateTime val=\"yesterday\" />", [](const WFILELISTITEM& r) { EXPECT_EQ(0, r.FileCreateTime); }},
        {"<FileCreateTime val=\"2024-01-02 03:04:05" + std::string(31, ' ') + "\" />",
         [](const WFILELISTITEM& r) { EXPECT_EQ(0, r.FileCreateTime); }},
        {"<FileType val=\"65540\" /><FileWidth val=\"-1\" /><SubFileCount val=\"70000\" /><ServerAppID val=\"65567\" "
         "/>",
         [](const WFILELISTITEM& r) {
             // Numbers too wide for a 16-bit field keep their low bits: 65540 is 65536 + 4, -1
             // becomes 0xFFFF, 70000 leaves 4464 and 65567 leaves 31.
             EXPECT_EQ(4, r.FileType);
             EXPECT_EQ(0xFFFF, r.FileWidth);
             EXPECT_EQ(70000 & 0xFFFF, r.SubFileCount);
             EXPECT_EQ(31, r.ServerAppID);
         }},
    };
    for (const Case& c : cases) {
        reader.records.clear();
        // The GUID is added for every case, since an entry without one would never reach the
        // reader.
        Feed("<cmd id=\"8804\"><File><Guid val=\"" + g + "\" />" + c.fields + "</File></cmd>");
        ASSERT_EQ(1u, reader.records.size()) << c.fields;
        EXPECT_EQ(kGuid, reader.records[0].Guid);
        c.check(reader.records[0]);
    }
}

TEST_F(FileMsgTest, RenameAnswerWithoutAFittingNameGivesAnEmptyName) {
    const std::string g = kGuidText;
    // First no name at all, then one of 256 characters, one more than a rename answer can hold.
    for (const std::string& extra : {std::string(), "<FileDisplayName val=\"" + std::string(256, 'x') + "\" />"}) {
        // A marker value: if the reader were not called, it would remain and the check would fail.
        reader.renamed = u"unset";
        Feed("<cmd id=\"8811\"><Guid val=\"" + g + "\" /><Result val=\"0\" />" + extra + "</cmd>");
        EXPECT_EQ(u"", reader.renamed);
    }
    // The longest name that is delivered, 255 characters. It also shows that a missing Result does
    // not suppress the call.
    Feed("<cmd id=\"8811\"><Guid val=\"" + g + "\" /><FileDisplayName val=\"" + std::string(255, 'x') + "\" /></cmd>");
    EXPECT_EQ(255u, reader.renamed.size());
}

// Frames that do not unframe or parse are dropped without a call.
TEST_F(FileMsgTest, BadFramesAreDropped) {
    // In order: nothing at all, a form byte without text, an unknown form byte, compressed data
    // that breaks off, and plain text that is not a complete element, twice.
    std::vector<std::vector<uint8_t>> frames = {
        {}, {0}, {2, '<', 'c', '/', '>'}, {1, 0x78, 0x9C, 0x00, 0x01}, {0, '<'}, {0, 'x', 'y'},
    };
    // Highly repetitive text, so a small frame unpacks to 200000 bytes of unclosed markup. The
    // form byte is then set to 1 explicitly, to make sure the frame is taken as compressed.
    const std::string bomb(200000, '<');
    std::vector<uint8_t> big = filepeer::FilePeer::Frame(bomb);
    big[0] = 1;
    frames.push_back(big);
    // The reader's answer is 1 here, so a 0 can only mean that the message never got to it.
    for (const auto& f : frames) EXPECT_EQ(0u, processor.ProcessMsg(f.data(), static_cast<DWORD>(f.size())));
    EXPECT_TRUE(reader.calls.empty());
}

TEST_F(FileMsgTest, RequestsThatCannotGoOutSayWhy) {
    // A plain failure is handed back to the caller and nothing is queued; the count of one further
    // down comes from the E_PENDING attempt alone.
    sessions.sendResult = E_FAIL;
    EXPECT_EQ(E_FAIL, processor.SendGetFileList(5));
    sessions.sendResult = E_PENDING;
    EXPECT_EQ(E_PENDING, processor.SendGetFileList(5));
    EXPECT_EQ(1u, processor.PendingCount(5));
    sessions.sendResult = S_OK;
    // The fake stored nothing while it refused, so the text found afterwards must be the queued
    // request, sent by the flush.
    EXPECT_EQ(S_OK, processor.FlushPending(5));
    EXPECT_EQ("<cmd id=\"8704\" />", sessions.Last());
    sessions.sendResult = E_PENDING;
    processor.SendGetFileList(5);
    // Drops what is waiting without trying to send it.
    processor.DiscardPending(5);
    EXPECT_EQ(0u, processor.PendingCount(5));
}

}  // namespace

// File sets through Kvreelplay against the local transfer server: what
// arrives is byte for byte what was sent (plain, compressed, folders, after a
// cut data session either way, resumed), the server's refusals and stops as
// statuses, hostile names refused before anything is written, the order the
// owner's focus steers, and transfers created and destroyed while data flows.
#include <zlib.h>

#include <map>

#include "transferharness.h"

using namespace reeltest;

namespace {

constexpr uint32_t kBlock = 0xC000;

struct SetCase {
    const char* label;
    std::map<std::string, size_t> files;  // relative path -> size; one entry and `single`: a file upload
    bool single;
    bool compress;
};

std::string Gunzip(const std::string& path) {
    gzFile in = gzopen(path.c_str(), "rb");
    if (!in) return std::string();
    std::string out;
    char buf[65536];
    int n;
    while ((n = gzread(in, buf, sizeof(buf))) > 0) out.append(buf, static_cast<size_t>(n));
    gzclose(in);
    return out;
}

class SetRoundTrip : public ::testing::TestWithParam<std::tuple<Marshal, SetCase>> {};

}  // namespace

// A set goes up and comes down again: every file arrives with the source's
// bytes under its own relative path, and the server kept what the wire
// carried (a gzip stream of the source when compressed).
TEST_P(SetRoundTrip, ArrivesAsSent) {
    const Marshal marshal = std::get<0>(GetParam());
    const SetCase& c = std::get<1>(GetParam());
    Road road(marshal);
    ASSERT_TRUE(road.Ready());
    TempDir work;
    std::map<std::string, std::string> source;
    unsigned seed = 1;
    for (const auto& f : c.files) {
        source[f.first] = Bytes(f.second, seed++, c.compress);
        WriteFile(work / ("src/" + f.first), source[f.first]);
    }
    const GUID guid = MakeGuid(0x100 + seed);
    const std::string from = c.single ? work / ("src/" + c.files.begin()->first) : work / "src";
    const int up = road.Upload(guid, from, c.compress);
    ASSERT_GE(up, 1);
    ASSERT_TRUE(road.WaitEnded(up));
    ASSERT_EQ(road.owner.Count(TRANSFER_COMPLETE, up), 1u) << "status " << road.reelplay->GetStatus(up);
    EXPECT_EQ(road.owner.Count(TRANSFER_FILE_DONE, up), c.files.size());
    uint32_t total = 0, done = 0;
    ASSERT_EQ(road.reelplay->GetProgress(up, &total, &done), S_OK);
    EXPECT_EQ(total, done);

    const auto kept = road.peer->Files(guid);
    ASSERT_EQ(kept.size(), c.files.size());
    for (const auto& k : kept) {
        ASSERT_TRUE(k.complete) << k.name;
        std::string rel = k.name;
        for (char& ch : rel)
            if (ch == '\\') ch = '/';
        ASSERT_TRUE(source.count(rel)) << k.name;
        EXPECT_EQ(k.compressed, c.compress);
        EXPECT_EQ(c.compress ? Gunzip(k.path) : ReadFile(k.path), source[rel]) << rel;
    }

    const int down = road.Download(guid, work / "dst");
    ASSERT_GE(down, 1);
    ASSERT_TRUE(road.WaitEnded(down));
    ASSERT_EQ(road.owner.Count(TRANSFER_COMPLETE, down), 1u) << "status " << road.reelplay->GetStatus(down);
    EXPECT_EQ(road.reelplay->GetFileCount(down), static_cast<int>(c.files.size()));
    for (const auto& f : source) EXPECT_EQ(ReadFile(work / ("dst/" + f.first)), f.second) << f.first;
    // Each side's file record names the file where it lies on this computer.
    for (const int id : {up, down}) {
        for (int i = 0; i < road.reelplay->GetFileCount(id); ++i) {
            TransferFileInfo info{};
            ASSERT_EQ(road.reelplay->GetFileInfo(id, i, &info), S_OK);
            const std::u16string path(info.path);
            const std::string local(path.begin(), path.end());
            const std::string prefix = work / (id == up ? "src/" : "dst/");
            ASSERT_EQ(local.compare(0, prefix.size(), prefix), 0) << local;
            ASSERT_TRUE(source.count(local.substr(prefix.size()))) << local;
            // Compressed files travel at their compressed size.
            if (!c.compress) {
                EXPECT_EQ(info.size, source[local.substr(prefix.size())].size());
            }
            EXPECT_EQ(info.done, info.size);
        }
        TransferFileInfo info{};
        EXPECT_EQ(road.reelplay->GetFileInfo(id, road.reelplay->GetFileCount(id), &info), E_INVALIDARG);
    }
    // The private folder of the compressed copies goes with the transfer.
    road.reelplay->Destroy(up);
    road.reelplay->Destroy(down);
}

INSTANTIATE_TEST_SUITE_P(
    Sets, SetRoundTrip,
    ::testing::Combine(
        ::testing::Values(Marshal::QtLoop, Marshal::AtOnce),
        ::testing::Values(
            SetCase{"OneFileOfThreeBlocksAndAByte", {{"report.bin", 3 * kBlock + 1}}, true, false},
            SetCase{"OneFileOfOneBlock", {{"one.bin", kBlock}}, true, false},
            SetCase{"OneFileCompressed", {{"notes.txt", 200000}}, true, true},
            SetCase{"FolderWithSubfolders",
                    {{"b.txt", 10}, {"a.txt", 70000}, {"cc.txt", 5}, {"sub/x.bin", 100000}, {"sub/deeper/y.bin", 3}},
                    false,
                    false},
            SetCase{
                "FolderCompressed", {{"a.txt", 70000}, {"sub/x.txt", 130000}, {"sub/deeper/y.txt", 40}}, false, true})),
    [](const ::testing::TestParamInfo<SetRoundTrip::ParamType>& info) {
        return std::string(std::get<1>(info.param).label) +
               (std::get<0>(info.param) == Marshal::QtLoop ? "_QtLoop" : "_AtOnce");
    });

// A data session cut half way, on the way up or down, is opened again and the
// file resumes from what the other side holds.
TEST(TransferCut, ResumesAfterADataSessionIsCutEitherWay) {
    for (const bool up : {true, false}) {
        SCOPED_TRACE(up ? "upload" : "download");
        Road road(Marshal::QtLoop);
        ASSERT_TRUE(road.Ready());
        TempDir work;
        const std::string data = Bytes(6 * kBlock + 123, 42);
        WriteFile(work / "src/big.bin", data);
        const GUID guid = MakeGuid(up ? 0x200 : 0x201);
        transferpeer::Script script;
        script.cutAfterBytes = 2 * kBlock;
        int id = 0;
        if (up) {
            road.peer->SetScript(script);
            id = road.Upload(guid, work / "src/big.bin", false);
        } else {
            ASSERT_TRUE(road.peer->AddSet(guid, Road::kCheck, "Big", {{"big.bin", data, false, true}}));
            road.peer->SetScript(script);
            id = road.Download(guid, work / "dst");
        }
        ASSERT_GE(id, 1);
        ASSERT_TRUE(road.WaitEnded(id));
        ASSERT_EQ(road.owner.Count(TRANSFER_COMPLETE, id), 1u) << "status " << road.reelplay->GetStatus(id);
        EXPECT_EQ(road.peer->Cuts(), 1u);
        if (up) {
            ASSERT_EQ(road.peer->Files(guid).size(), 1u);
            EXPECT_EQ(ReadFile(road.peer->Files(guid)[0].path), data);
        } else {
            EXPECT_EQ(ReadFile(work / "dst/big.bin"), data);
            // The second data session asked from what was on disk.
            const auto seeks = road.peer->Seeks();
            ASSERT_EQ(seeks.size(), 2u);
            EXPECT_EQ(seeks[0], 0u);
            EXPECT_GE(seeks[1], 2 * kBlock);
        }
    }
}

// Resume: a destination as large as the file is kept without a data session;
// a shorter one is completed from its end.
TEST(TransferResume, KeepsWholeFilesAndCompletesShortOnes) {
    Road road(Marshal::QtLoop);
    ASSERT_TRUE(road.Ready());
    TempDir work;
    const std::string whole = Bytes(kBlock + 7, 3);
    const std::string part = Bytes(3 * kBlock, 4);
    const GUID guid = MakeGuid(0x300);
    ASSERT_TRUE(road.peer->AddSet(guid, Road::kCheck, "Pair", {{"whole.bin", whole}, {"part.bin", part}}));
    WriteFile(work / "dst/whole.bin", whole);
    WriteFile(work / "dst/part.bin", part.substr(0, kBlock + 5));
    const int id = road.Download(guid, work / "dst", 1);
    ASSERT_TRUE(road.WaitEnded(id));
    ASSERT_EQ(road.owner.Count(TRANSFER_COMPLETE, id), 1u) << "status " << road.reelplay->GetStatus(id);
    EXPECT_EQ(road.owner.Count(TRANSFER_FILE_DONE, id), 2u);
    EXPECT_EQ(ReadFile(work / "dst/part.bin"), part);
    EXPECT_EQ(ReadFile(work / "dst/whole.bin"), whole);
    EXPECT_EQ(road.peer->BoundOrder(), std::vector<uint32_t>{1});
    EXPECT_EQ(road.peer->Seeks(), std::vector<uint32_t>{kBlock + 5});
}

// A set of one file lands under the save-as name; a set of two ignores it.
TEST(TransferSaveAs, UsedOnlyForASetOfOneFile) {
    Road road(Marshal::QtLoop);
    ASSERT_TRUE(road.Ready());
    TempDir work;
    const GUID one = MakeGuid(0x310), two = MakeGuid(0x311);
    ASSERT_TRUE(road.peer->AddSet(one, Road::kCheck, "One", {{"a.bin", "alpha"}}));
    ASSERT_TRUE(road.peer->AddSet(two, Road::kCheck, "Two", {{"a.bin", "alpha"}, {"b.bin", "beta"}}));
    const int a = road.Download(one, work / "one", 0, u"Saved.bin");
    const int b = road.Download(two, work / "two", 0, u"Saved.bin");
    ASSERT_TRUE(road.WaitEnded(a));
    ASSERT_TRUE(road.WaitEnded(b));
    EXPECT_EQ(ReadFile(work / "one/Saved.bin"), "alpha");
    EXPECT_FALSE(std::filesystem::exists(work / "one/a.bin"));
    EXPECT_EQ(ReadFile(work / "two/a.bin"), "alpha");
    EXPECT_EQ(ReadFile(work / "two/b.bin"), "beta");
    EXPECT_FALSE(std::filesystem::exists(work / "two/Saved.bin"));
    char16_t name[16] = {};
    EXPECT_EQ(road.reelplay->GetName(a, name, 16), S_OK);
    EXPECT_EQ(std::u16string(name), u"One");
    EXPECT_EQ(road.reelplay->GetName(a, name, 3), E_OUTOFMEMORY);  // "One" and no room for its end
}

// A name from the server that could leave the destination folder fails the
// transfer with status 4 and nothing is written; a plain one with "\" lands
// in its subfolder.
TEST(TransferNames, HostileNamesFailBeforeAnythingIsWritten) {
    struct Case {
        const char* label;
        std::string name;
        bool accepted;
        const char* lands;
    };
    const Case cases[] = {
        {"parent", "..\\a", false, nullptr},
        {"climbs", "a\\..\\..\\b", false, nullptr},
        {"absolute", "/etc/x", false, nullptr},
        {"drive", "C:\\x", false, nullptr},
        {"control", std::string("a\x01") + "b", false, nullptr},
        {"emptyPart", "a\\\\b", false, nullptr},
        {"dot", ".\\a", false, nullptr},
        {"subfolder", "sub\\x.txt", true, "sub/x.txt"},
    };
    Road road(Marshal::QtLoop);
    ASSERT_TRUE(road.Ready());
    uint32_t n = 0x400;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir work;
        const GUID guid = MakeGuid(++n);
        ASSERT_TRUE(road.peer->AddSet(guid, Road::kCheck, "Set", {{"plain.txt", "payload"}}));
        transferpeer::Script script;
        script.overrideName = true;
        script.name = c.name;
        road.peer->SetScript(script);
        const int id = road.Download(guid, work / "dst");
        ASSERT_TRUE(road.WaitEnded(id));
        if (c.accepted) {
            EXPECT_EQ(road.owner.Count(TRANSFER_COMPLETE, id), 1u);
            EXPECT_EQ(ReadFile(work / ("dst/" + std::string(c.lands))), "payload");
        } else {
            EXPECT_EQ(road.owner.Count(TRANSFER_FAILED, id), 1u);
            EXPECT_EQ(road.reelplay->GetStatus(id), 4u);
            EXPECT_TRUE(std::filesystem::is_empty(work / "dst"));
            EXPECT_EQ(road.peer->BoundOrder().size(), 0u);
        }
        road.reelplay->Destroy(id);
        road.peer->SetScript({});
    }
}

// The server's refusals and stops reach the owner as the mapped statuses.
TEST(TransferRefusals, ServerAnswersBecomeStatuses) {
    struct Case {
        const char* label;
        bool upload;
        uint16_t type;
        uint16_t result;
        uint32_t status;
    };
    const Case cases[] = {
        {"sendStart", true, 5120, 4099, 9},  {"offer", true, 5124, 4101, 11},
        {"offerOther", true, 5124, 9999, 1}, {"recvStart", false, 5121, 8198, 7},
        {"request", false, 5125, 8193, 13},  {"requestInternal", false, 5125, 8195, 12},
    };
    Road road(Marshal::QtLoop);
    ASSERT_TRUE(road.Ready());
    TempDir work;
    WriteFile(work / "src/f.bin", "data");
    uint32_t n = 0x500;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const GUID guid = MakeGuid(++n);
        if (!c.upload) {
            ASSERT_TRUE(road.peer->AddSet(guid, Road::kCheck, "S", {{"f.bin", "data"}}));
        }
        transferpeer::Script script;
        script.refuse[c.type] = c.result;
        road.peer->SetScript(script);
        const int id = c.upload ? road.Upload(guid, work / "src/f.bin", false) : road.Download(guid, work / "dst");
        ASSERT_TRUE(road.WaitEnded(id));
        EXPECT_EQ(road.owner.Count(TRANSFER_FAILED, id), 1u);
        EXPECT_EQ(road.reelplay->GetStatus(id), c.status);
        road.reelplay->Destroy(id);
    }
    // An unknown set or a wrong check code.
    road.peer->SetScript({});
    const int id = road.Download(MakeGuid(0x5FF), work / "dst");
    ASSERT_TRUE(road.WaitEnded(id));
    EXPECT_EQ(road.reelplay->GetStatus(id), 8u);
}

TEST(TransferRefusals, FileStopFromTheServerFailsWithStatus3) {
    for (const bool up : {true, false}) {
        SCOPED_TRACE(up ? "upload" : "download");
        Road road(Marshal::QtLoop);
        ASSERT_TRUE(road.Ready());
        TempDir work;
        WriteFile(work / "src/f.bin", "data");
        const GUID guid = MakeGuid(up ? 0x600 : 0x601);
        if (!up) {
            ASSERT_TRUE(road.peer->AddSet(guid, Road::kCheck, "S", {{"f.bin", "data"}}));
        }
        transferpeer::Script script;
        script.stopAfterStart = true;
        script.stall = true;
        road.peer->SetScript(script);
        const int id = up ? road.Upload(guid, work / "src/f.bin", false) : road.Download(guid, work / "dst");
        ASSERT_TRUE(road.WaitEnded(id));
        EXPECT_EQ(road.owner.Count(TRANSFER_FAILED, id), 1u);
        EXPECT_EQ(road.reelplay->GetStatus(id), 3u);
        // The transfer still answers until it is destroyed.
        EXPECT_EQ(road.reelplay->GetFileCount(id), 1);
    }
}

// Blocks the receiver must not take: at a wrong offset, the same block twice,
// a block over 0xC000. The file still arrives whole.
TEST(TransferBlocks, WrongRepeatedAndOversizeBlocksAreNotWritten) {
    const transferpeer::BlockFault faults[] = {transferpeer::BlockFault::WrongOffset,
                                               transferpeer::BlockFault::Repeated, transferpeer::BlockFault::Oversize};
    Road road(Marshal::QtLoop);
    ASSERT_TRUE(road.Ready());
    uint32_t n = 0x700;
    for (auto fault : faults) {
        SCOPED_TRACE(static_cast<int>(fault));
        TempDir work;
        const std::string data = Bytes(3 * kBlock + 9, n);
        const GUID guid = MakeGuid(++n);
        ASSERT_TRUE(road.peer->AddSet(guid, Road::kCheck, "S", {{"f.bin", data}}));
        transferpeer::Script script;
        script.blockFault = fault;
        road.peer->SetScript(script);
        const int id = road.Download(guid, work / "dst");
        ASSERT_TRUE(road.WaitEnded(id));
        ASSERT_EQ(road.owner.Count(TRANSFER_COMPLETE, id), 1u) << road.reelplay->GetStatus(id);
        EXPECT_EQ(ReadFile(work / "dst/f.bin"), data);
    }
}

// With focus 5 and window 2 the files come 5, 6, 4, 7, 3, then the rest in
// list order.
TEST(TransferOrder, FocusSteersTheReceivingOrder) {
    Road road(Marshal::QtLoop);
    ASSERT_TRUE(road.Ready());
    TempDir work;
    std::vector<transferpeer::SetFile> files;
    for (int i = 0; i < 8; ++i) files.push_back({"f" + std::to_string(i) + ".bin", Bytes(100 + i, i)});
    const GUID guid = MakeGuid(0x800);
    ASSERT_TRUE(road.peer->AddSet(guid, Road::kCheck, "Eight", files));
    const int id = road.Download(guid, work / "dst");
    // Handlers run on this thread's loop: the focus is handled before the
    // set is even asked for.
    ASSERT_EQ(road.reelplay->SetFocus(id, 5, 2, 0), 0);
    ASSERT_TRUE(road.WaitEnded(id));
    ASSERT_EQ(road.owner.Count(TRANSFER_COMPLETE, id), 1u);
    EXPECT_EQ(road.peer->BoundOrder(), (std::vector<uint32_t>{5, 6, 4, 7, 3, 0, 1, 2}));
    std::vector<uint16_t> done;
    for (const Event& e : road.owner.Events())
        if (e.event == TRANSFER_FILE_DONE && e.id == id) done.push_back(e.index);
    EXPECT_EQ(done, (std::vector<uint16_t>{5, 6, 4, 7, 3, 0, 1, 2}));
}

// A file that cannot be opened is offered three times, then the transfer
// fails with status 4 instead of offering it for ever.
TEST(TransferOpen, ThreeFailedOpensFailTheTransfer) {
    Road road(Marshal::QtLoop);
    ASSERT_TRUE(road.Ready());
    TempDir work;
    WriteFile(work / "src/gone.bin", "soon gone");
    const int id = road.Upload(MakeGuid(0x900), work / "src/gone.bin", false);
    ASSERT_GE(id, 1);
    // The list is built on the transfer's thread before any handler runs here.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return road.reelplay->GetFileCount(id) == 1; }));
    std::filesystem::remove(work / "src/gone.bin");
    ASSERT_TRUE(road.WaitEnded(id));
    EXPECT_EQ(road.owner.Count(TRANSFER_FAILED, id), 1u);
    EXPECT_EQ(road.reelplay->GetStatus(id), 4u);
    EXPECT_EQ(road.peer->Received(5124), 3u);
}

// Transfers created and destroyed while their data flows, and the component
// released with some still running: nothing is left behind.
TEST(TransferLife, CreateAndDestroyUnderTraffic) {
    for (const Marshal m : {Marshal::QtLoop, Marshal::AtOnce}) {
        Road road(m);
        ASSERT_TRUE(road.Ready());
        TempDir work;
        const std::string data = Bytes(40 * kBlock, 9);
        WriteFile(work / "src/big.bin", data);
        const GUID served = MakeGuid(0xA00);
        ASSERT_TRUE(road.peer->AddSet(served, Road::kCheck, "Big", {{"big.bin", data}}));
        for (int round = 0; round < 6; ++round) {
            const int up = road.Upload(MakeGuid(0xA10 + round), work / "src/big.bin", round % 2 == 1);
            const int down = road.Download(served, work / ("dst" + std::to_string(round)));
            ASSERT_GE(up, 1);
            ASSERT_GE(down, 1);
            testsupport::WaitUntil([&] { return road.peer->Received(5157) > 0 || round % 3 == 0; }, 2000);
            road.reelplay->Destroy(up);
            road.reelplay->Destroy(down);
        }
        // One left running when the component goes.
        road.Upload(MakeGuid(0xAFF), work / "src/big.bin", false);
    }
}

// A folder's files go in the sending order: shorter names first, then by
// character, each folder's files before its subfolders', names lower-cased
// and joined with "\" on the wire; empty files are left out.
TEST(TransferList, FolderFilesInSendingOrder) {
    Road road(Marshal::QtLoop);
    ASSERT_TRUE(road.Ready());
    TempDir work;
    WriteFile(work / "src/b.txt", "b");
    WriteFile(work / "src/a.txt", "a");
    WriteFile(work / "src/cc.txt", "cc");
    WriteFile(work / "src/empty.txt", "");
    WriteFile(work / "src/Sub/X.bin", "x");
    const GUID guid = MakeGuid(0xD00);
    const int id = road.Upload(guid, work / "src", false, u"cc.txt");
    ASSERT_TRUE(road.WaitEnded(id));
    ASSERT_EQ(road.owner.Count(TRANSFER_COMPLETE, id), 1u);
    std::vector<std::string> names;
    for (const auto& f : road.peer->Files(guid)) names.push_back(f.name);
    EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "b.txt", "cc.txt", "sub\\x.bin"}));
    EXPECT_EQ(road.peer->SetName(guid), "cc.txt");
    EXPECT_TRUE(road.peer->Files(guid)[2].mainFile);
    // The lower-cased name is only the wire's: the file is read where it lies.
    TransferFileInfo info{};
    ASSERT_EQ(road.reelplay->GetFileInfo(id, 3, &info), S_OK);
    EXPECT_EQ(std::u16string(info.path), Road::U16(work / "src/Sub/X.bin"));
}

// A file of 4 GiB or more does not fit the wire's 32-bit size: it stays
// behind, alone or in a folder (a sparse file takes no disk).
TEST(TransferList, FilesOfFourGiBOrMoreStayBehind) {
    Road road(Marshal::QtLoop);
    ASSERT_TRUE(road.Ready());
    TempDir work;
    WriteFile(work / "src/small.txt", "s");
    WriteFile(work / "src/huge.bin", "");
    std::filesystem::resize_file(work / "src/huge.bin", 0x100000001ull);  // 4 GiB + 1: 1 byte in 32 bits
    struct Case {
        const char* source;
        uint32_t guid;
        DWORD end;
        std::vector<std::string> sent;
    };
    const Case cases[] = {
        {"src", 0xD10, TRANSFER_COMPLETE, {"small.txt"}},
        {"src/huge.bin", 0xD11, TRANSFER_FAILED, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        const GUID guid = MakeGuid(c.guid);
        const int id = road.Upload(guid, work / c.source, false);
        ASSERT_GE(id, 1);
        ASSERT_TRUE(road.WaitEnded(id));
        EXPECT_EQ(road.owner.Count(c.end, id), 1u);
        std::vector<std::string> names;
        for (const auto& f : road.peer->Files(guid)) names.push_back(f.name);
        EXPECT_EQ(names, c.sent);
        if (c.end == TRANSFER_FAILED) {
            EXPECT_EQ(road.reelplay->GetStatus(id), 4u);  // nothing to send
        }
        road.reelplay->Destroy(id);
    }
}

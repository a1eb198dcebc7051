// The file list as the server sends it, through the component against what
// it stands on.
//
// BM_FileListVersusBareParse: a 500-entry compressed 8804 frame (GUID, name
// and size each, so that the text fits one frame) through
// CFileMgrMsgProcessor::ProcessMsg into a logged-in file manager and on to
// its sink (every entry read field by field, checked and relayed), against
// bare inflate plus a TinyXML parse of the same frame. The two are
// interleaved round by round; the counter is the ratio of the medians
// (goal <= 2).
#include <benchmark/benchmark.h>
#include <tinyxml.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "cfilemanager.h"
#include "kvdocstore/fakereelplay.h"
#include "kvdocstore/fakesessions.h"
#include "nexel32/icomponentfactory.h"

namespace {

using Clock = std::chrono::steady_clock;
// An entry takes at most 122 bytes and the closing and opening tags 21, so 500 entries make 60,911
// bytes. Much beyond 530 entries the text passes 65,535 bytes and the benchmark stops with an
// error.
constexpr int kEntries = 500;
constexpr int kRounds = 41;

// Takes a copy, so the caller's samples keep their order. Only the middle element is put in place,
// which is cheaper than a full sort. The vector must not be empty; an even count gives the upper
// of the two middle values.
double Median(std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// Lives on the benchmark's stack, so the reference counts are constants and a release never
// deletes it. It has to outlive the manager that is created with it.
class Host : public IComponentFactory {
public:
    kvdoctest::FakeReelplay reelplay;
    HRESULT QueryInterface(REFIID, void** out) override {
        *out = static_cast<IComponentFactory*>(this);
        return S_OK;
    }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    // The class and interface asked for are ignored: the answer is the one fake member. The cast
    // comes before the conversion to void* so that the caller gets the address of the IKvreelplay2
    // base, not of the whole object.
    HRESULT CreateComponent(REFCLSID, REFIID, IUnknown*, void** out) override {
        *out = static_cast<IKvreelplay2*>(&reelplay);
        return S_OK;
    }
};

// Counts the added files and accepts the rest, so its own cost hardly shows in the measured time.
class Sink : public IFileListNotify {
public:
    size_t added = 0;
    long OnAddFile(const WFILELISTITEM*) override { return ++added, 0; }
    long OnDelFile(const GUID*) override { return 0; }
    long OnAddDir(const WFILELISTITEM*) override { return 0; }
    long OnDelDir(const GUID*) override { return 0; }
    long OnRenameRep(const GUID&, const char16_t*, WORD) override { return 0; }
    long OnMoveFileRep(const GUID&, const GUID&, WORD) override { return 0; }
    long OnLoginResult(DWORD, BYTE, int, DWORD) override { return 0; }
};

// The GUIDs start at 1 and differ in their first field: entry 0 is {00000001-...} with name "Doc
// 0" and size 1000.
std::string ListText() {
    std::string t = "<cmd id=\"8804\">";
    char entry[1024];
    for (int i = 0; i < kEntries; ++i) {
        // Slim entries: 500 full records would not fit one frame's 65,535 bytes.
        std::snprintf(entry, sizeof(entry),
                      "<File><Guid val=\"{%08X-1234-4567-89AB-CDEF01234567}\" /><FileDisplayName val=\"Doc %d\" "
                      "/><FileSize val=\"%d\" /></File>",
                      i + 1, i, 1000 + i);
        t += entry;
    }
    return t + "</cmd>";
}

void BM_FileListVersusBareParse(benchmark::State& state) {
    const std::string text = ListText();
    // compressBound gives the worst case, so the buffer cannot be too small. compress then
    // overwrites packedSize with the real length, which the resize below uses.
    uLongf packedSize = compressBound(static_cast<uLong>(text.size()));
    std::vector<uint8_t> frame(packedSize + 1);
    frame[0] = 1;
    if (compress(frame.data() + 1, &packedSize, reinterpret_cast<const Bytef*>(text.data()),
                 static_cast<uLong>(text.size())) != Z_OK) {
        state.SkipWithError("compress failed");
        return;
    }
    frame.resize(packedSize + 1);
    // The text limit also keeps room for the terminating zero in the 65,536-byte buffer of the
    // bare side.
    if (frame.size() > 65536 || text.size() > 65535) {
        state.SkipWithError("the list does not fit one frame");
        return;
    }

    Host host;
    kvdoctest::FakeSessions sessions;
    sessions.nextSession = 7;
    Sink sink;
    HRESULT hr = E_FAIL;
    FRAMEWORKSDK::INonDelegatingUnknown* object = CFileManager::Create(nullptr, &host, &hr);
    object->NonDelegatingAddRef();
    auto* manager = static_cast<CFileManager*>(object);
    manager->Init(&sessions, nullptr, 0, 0);
    // The sink is handed over at login, and the reply is fed in by hand on the next line, so the
    // manager is logged in before the first frame arrives.
    manager->Login(32, "TCP:127.0.0.1:1", "1", 5001, 0, "node", u"bench", nullptr, nullptr, &sink);
    manager->OnLoginRep(1001, 0, 1, 1);
    CFileMgrMsgProcessor processor;
    processor.Init(&sessions, manager);
    std::vector<char> inflated(65536);

    std::vector<double> ours;
    std::vector<double> bare;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            // The middle time stamp ends one side and starts the other. The XML document is built
            // inside the bare side's time but destroyed after it.
            const auto a = Clock::now();
            processor.ProcessMsg(frame.data(), static_cast<DWORD>(frame.size()));
            const auto b = Clock::now();
            // Set anew each round because uncompress replaces it with the inflated length. The
            // byte held back takes the zero that TinyXML needs at the end of the text.
            uLongf size = static_cast<uLongf>(inflated.size() - 1);
            uncompress(reinterpret_cast<Bytef*>(inflated.data()), &size, frame.data() + 1,
                       static_cast<uLong>(frame.size() - 1));
            inflated[size] = 0;
            TiXmlDocument doc;
            doc.Parse(inflated.data());
            benchmark::DoNotOptimize(doc.RootElement());
            const auto c = Clock::now();
            ours.push_back(std::chrono::duration<double, std::micro>(b - a).count());
            bare.push_back(std::chrono::duration<double, std::micro>(c - b).count());
        }
    }
    // Proves that the timed path did the whole work: 3 iterations of 41 rounds must give 123 * 500
    // = 61,500 added files.
    if (sink.added != static_cast<size_t>(kEntries) * ours.size()) state.SkipWithError("entries lost");
    const double o = Median(ours);
    const double r = Median(bare);
    std::printf("file list of %d entries: ProcessMsg to the sink %.1f us, inflate + TinyXML %.1f us, ratio %.2f\n",
                kEntries, o, r, o / r);
    state.counters["processmsg_us"] = o;
    state.counters["bare_us"] = r;
    state.counters["ratio_vs_bare"] = o / r;
    manager->Logout();
    object->NonDelegatingRelease();
}
BENCHMARK(BM_FileListVersusBareParse)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

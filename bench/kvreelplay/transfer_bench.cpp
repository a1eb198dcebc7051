// Kvreelplay's data path against what it stands on.
//
// BM_UploadVersusBareSession: 100 MB uploaded to the local transfer server
// through Kvreelplay over Kvlink32 on loopback, handlers on this thread's Qt
// event loop, against the same bytes sent as 49,152-byte messages on one bare
// Kvlink32 session (sent until E_PENDING, resumed on event 4103) and written
// to a file by a bare receiver. Both sides sleep until an event comes, as the
// client's loop does; both receivers write in place from the session's event;
// both received files are dropped outside the time. Interleaved; the counter
// is the ratio of the medians, bare time to upload time (goal >= 0.8). Also
// printed: each road's CPU seconds (whole process) and thread sleeps.
//
// BM_CompressVersusGzwrite: the compression job over the same 100 MB against
// bare gzwrite at level 1 in 32 KiB blocks; the counter is the ratio of the
// medians, job time to bare time (goal <= 1.1).
//
// BM_Download: 100 MB served back by the local transfer server, printed only.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>
#include <zlib.h>

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "../support/benchcore.h"
#include "filetaskthread.h"
#include "gzipjob.h"
#include "kvlink/isessionmanager.h"
#include "kvreelplay/ikvreelplay2.h"
#include "listenport.h"
#include "nexel32/host.h"
#include "nexel32/icomponentfactory.h"
#include "transferpeer.h"
#include "velmora_test_paths.h"
#include "wsessionmanager.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr size_t kBytes = 100u * 1024u * 1024u;
constexpr uint32_t kMessage = 49152;
constexpr WORD kFilesApp = 31;
constexpr WORD kSinkApp = 32;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// What the whole process (both ends of a road, every thread) spent: CPU
// seconds and the times a thread went to sleep waiting.
struct Spent {
    double cpu = 0;
    double sleeps = 0;
};

Spent ProcessSpent() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    Spent s;
    s.cpu = static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
            static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
    s.sleeps = static_cast<double>(u.ru_nvcsw);
    return s;
}

// One run of a road: its seconds (negative on failure) and what it spent.
struct Run {
    double seconds = -1;
    Spent spent;
};

// The start of a timed run: what the process had spent, then the clock.
struct Stopwatch {
    Spent before = ProcessSpent();
    Clock::time_point start = Clock::now();

    Run Measured() const {
        Run r;
        r.seconds = Seconds(start, Clock::now());
        const Spent after = ProcessSpent();
        r.spent.cpu = after.cpu - before.cpu;
        r.spent.sleeps = after.sleeps - before.sleeps;
        return r;
    }
};

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// The median of one figure of a road's runs.
template <class Figure>
double Median(const std::vector<Run>& runs, Figure figure) {
    std::vector<double> v;
    v.reserve(runs.size());
    for (const Run& r : runs) v.push_back(figure(r));
    return Median(std::move(v));
}
double MedianSeconds(const std::vector<Run>& runs) {
    return Median(runs, [](const Run& r) { return r.seconds; });
}
double MedianCpu(const std::vector<Run>& runs) {
    return Median(runs, [](const Run& r) { return r.spent.cpu; });
}
double MedianSleeps(const std::vector<Run>& runs) {
    return Median(runs, [](const Run& r) { return r.spent.sleeps; });
}

// Two roads run in turn, one run of each per iteration, into `firsts` and
// `seconds`; a failed run ends the benchmark with an error.
template <class First, class Second>
void Interleaved(benchmark::State& state, First first, Second second, std::vector<Run>* firsts,
                 std::vector<Run>* seconds) {
    for (auto _ : state) {
        const Run a = first();
        const Run b = second();
        if (a.seconds <= 0 || b.seconds <= 0) {
            state.SkipWithError("a road failed");
            break;
        }
        firsts->push_back(a);
        seconds->push_back(b);
    }
}

void RunOnQtLoop(MsgHandler* handler, void* param) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [handler, param] { handler->HandleMessage(param); }, Qt::QueuedConnection);
}

// Runs the event loop until pred holds, sleeping while no event comes, as
// the client's loop does; false after 10 minutes.
bool Loop(const std::function<bool()>& pred) {
    const Clock::time_point until = Clock::now() + std::chrono::minutes(10);
    // Wakes the loop now and then, so that the time limit is seen.
    QTimer tick;
    tick.start(100);
    while (!pred()) {
        if (Clock::now() > until) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Wakes the bare sender: a session event of its own, or the sink having
// written everything.
struct Wake {
    std::mutex mu;
    std::condition_variable cv;
    uint64_t count = 0;
    void Post() {
        {
            std::lock_guard<std::mutex> lk(mu);
            ++count;
        }
        cv.notify_all();
    }
    uint64_t Count() {
        std::lock_guard<std::mutex> lk(mu);
        return count;
    }
    // Sleeps until a post after `seen` (or 100 ms pass).
    void WaitPast(uint64_t seen) {
        std::unique_lock<std::mutex> lk(mu);
        cv.wait_for(lk, std::chrono::milliseconds(100), [&] { return count != seen; });
    }
};
Wake g_bareWake;

std::atomic<int> g_ended{0};
std::atomic<int> g_failed{0};

HRESULT OwnerProc(const void*, DWORD, WPARAM event, LPARAM, DWORD, DWORD) {
    if (event == TRANSFER_COMPLETE) ++g_ended;
    if (event == TRANSFER_FAILED) {
        ++g_failed;
        ++g_ended;
    }
    // The end may be told on the transfer's thread (handlers run at once):
    // wake the waiting loop.
    if (event == TRANSFER_COMPLETE || event == TRANSFER_FAILED)
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
    return S_OK;
}

// Whether a transfer made with the owner's record (its id, 0 or less when it
// was refused) ended well: an end told after `endsBefore`, and no failure.
bool TransferEnded(int id, int endsBefore) {
    return id > 0 && Loop([&] { return g_ended.load() > endsBefore; }) && g_failed.load() == 0;
}

// A receiver of bare messages: every data event's bytes go to one file. Its
// session manager is the transfer server's own (linked in), so that both
// roads end in the same receiving code.
class Sink {
public:
    Sink(IComponentFactory* factory, const std::string& path) : m_path(path) {
        HRESULT hr = E_FAIL;
        m_object = CWSessionManager::Create(nullptr, factory, &hr);
        m_object->NonDelegatingAddRef();
        m_sm = static_cast<ISessionManager2*>(static_cast<CWSessionManager*>(m_object));
        m_sm->Start(0);
        Self() = this;
        const GRAIN_NOTIFY n = MakeCallbackNotify(&Sink::Notify, 1, 0);
        m_sm->RegisterApplication(kSinkApp, &n, 0);
        m_sm->AddTcpListen(0x0100007F, 0, 1);
        port = peerlisten::BoundLoopbackPort(m_sm, 0);
        m_thread = std::thread([this] { Run(); });
    }
    ~Sink() {
        {
            std::lock_guard<std::mutex> lk(m_mu);
            m_stop = true;
        }
        m_cv.notify_all();
        m_thread.join();
        m_sm->Stop();
        m_object->NonDelegatingRelease();
        if (m_fd >= 0) ::close(m_fd);
    }
    void Reset() {
        std::lock_guard<std::mutex> lk(m_mu);
        if (m_fd >= 0) ::close(m_fd);
        m_fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        written = 0;
        m_told = false;
    }
    std::atomic<size_t> written{0};
    WORD port = 0;

private:
    static Sink*& Self() {
        static Sink* self = nullptr;
        return self;
    }
    static HRESULT Notify(const void*, DWORD, WPARAM, LPARAM session, DWORD, DWORD) {
        Sink* s = Self();
        {
            std::lock_guard<std::mutex> lk(s->m_mu);
            s->m_ready.push_back(static_cast<WORD>(session));
        }
        s->m_cv.notify_all();
        return S_OK;
    }
    void Run() {
        std::unique_lock<std::mutex> lk(m_mu);
        while (!m_stop) {
            m_cv.wait(lk, [this] { return m_stop || !m_ready.empty(); });
            std::vector<WORD> ids;
            ids.swap(m_ready);
            for (WORD id : ids) {
                while (SESSION_EVENT* e = m_sm->GetSessionEvent(id)) {
                    if (e->kind == SESSION_EVENT_DATA && e->data && m_fd >= 0) {
                        if (::write(m_fd, e->data, e->length) == static_cast<ssize_t>(e->length)) written += e->length;
                    }
                    m_sm->ReleaseSessionEvent(id, e);
                }
            }
            if (written.load() >= kBytes && !m_told) {
                m_told = true;
                g_bareWake.Post();
                // A sender waiting in the Qt loop wakes too.
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
            }
        }
    }

    std::string m_path;
    FRAMEWORKSDK::INonDelegatingUnknown* m_object = nullptr;
    ISessionManager2* m_sm = nullptr;
    std::mutex m_mu;
    std::condition_variable m_cv;
    std::vector<WORD> m_ready;
    bool m_stop = false;
    bool m_told = false;
    int m_fd = -1;
    std::thread m_thread;
};

// The bare sender: takes its session's events, then sends the source in
// 49,152-byte messages until E_PENDING.
struct BareSender {
    ISessionManager2* sessions = nullptr;
    int fd = -1;
    WORD session = 0;
    bool connected = false;
    bool writable = true;
    bool ok = true;
    bool haveBlock = false;
    size_t sent = 0;
    ssize_t length = 0;
    std::vector<uint8_t> block = std::vector<uint8_t>(kMessage);

    void Step() {
        while (SESSION_EVENT* e = sessions->GetSessionEvent(session)) {
            if (e->kind == SESSION_EVENT_CREATED) connected = true;
            if (e->kind == SESSION_EVENT_WRITABLE) writable = true;
            if (e->kind == SESSION_EVENT_CLOSED || e->kind == SESSION_EVENT_CREATE_FAILED) ok = false;
            sessions->ReleaseSessionEvent(session, e);
        }
        while (ok && connected && writable && sent < kBytes) {
            if (!haveBlock) {
                length = ::pread(fd, block.data(), kMessage, static_cast<off_t>(sent));
                if (length <= 0) {
                    ok = false;
                    break;
                }
                haveBlock = true;
            }
            const HRESULT hr = sessions->SendData(session, block.data(), static_cast<DWORD>(length));
            if (hr == E_PENDING) {
                writable = false;
                break;
            }
            if (FAILED(hr)) {
                ok = false;
                break;
            }
            sent += static_cast<size_t>(length);
            haveBlock = false;
        }
    }
    // Nothing to do until an event comes.
    bool Waiting() const { return !connected || !writable || sent == kBytes; }
};

// The hand-overs of the bare road through hops; the session's function finds
// them under the lock, and none once the road is over.
std::mutex g_hopMu;
kvreelplay::MsgPool* g_hopPool = nullptr;
kvreelplay::MsgQueue* g_hopQueue = nullptr;
BareSender* g_hopSender = nullptr;

void HopStep(void* param) {
    g_hopPool->Free(static_cast<CMsgMpNode*>(param));
    g_hopSender->Step();
}

struct Env {
    Env() {
        benchcore::App("bench_kvreelplay");
        const char* tmp = getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kvreel-bench-XXXXXX";
        std::vector<char> b(pattern.begin(), pattern.end());
        b.push_back('\0');
        folder = mkdtemp(b.data());
        std::filesystem::create_directories(folder + "/sets");
        source = folder + "/source.bin";
        {
            // Half random, half text: the compression has work of both kinds.
            std::ofstream out(source, std::ios::binary);
            std::mt19937 rng(7);
            std::string chunk(1 << 20, '\0');
            for (size_t mb = 0; mb < kBytes >> 20; ++mb) {
                for (size_t i = 0; i < chunk.size(); ++i)
                    chunk[i] = (mb % 2) ? static_cast<char>(rng()) : "velmora file transfer "[i % 22];
                out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
            }
        }
        nexel32::HostOptions options;
        options.pluginFolders = {testpaths::BinDir()};
        nexel32::CreateComponentFactory(options, &factory);
        factory->CreateComponent(CLSID_SessionManager2, IID_ISessionManager2, nullptr,
                                 reinterpret_cast<void**>(&sessions));
        sessions->Start(0);
        factory->CreateComponent(CLSID_Kvreelplay, IID_IKvreelplay2, nullptr, reinterpret_cast<void**>(&reelplay));
        reelplay->Init(sessions, &RunOnQtLoop);
        peer = std::make_unique<transferpeer::TransferPeer>(factory);
        transferpeer::Options po;
        po.storeFolder = folder + "/sets";
        po.appId = kFilesApp;
        peer->Start(po);
        sink = std::make_unique<Sink>(factory, folder + "/sink.bin");
    }
    ~Env() {
        reelplay->Release();
        peer->Stop();
        sink.reset();
        sessions->Stop();
        sessions->Release();
        factory->Release();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    // One upload of the source; its seconds are negative on failure.
    Run Upload(uint32_t n) {
        const GUID guid{n, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
        const GRAIN_NOTIFY record = MakeCallbackNotify(&OwnerProc, 1, 0);
        const std::u16string path(source.begin(), source.end());
        const int before = g_ended.load();
        const Stopwatch watch;
        const int id = reelplay->CreateSender(&guid, 1, 2, kFilesApp, peer->AddrLink().c_str(), 0, path.c_str(),
                                              nullptr, &record, nullptr);
        if (!TransferEnded(id, before)) return Run{};
        const Run r = watch.Measured();
        reelplay->Destroy(id);
        for (const auto& f : peer->Files(guid)) ::unlink(f.path.c_str());
        lastGuid = guid;
        return r;
    }

    // The same bytes on one bare session; its seconds are negative on failure.
    Run Bare() {
        sink->Reset();
        // Each event of the session wakes the sender, which sleeps meanwhile.
        const GRAIN_NOTIFY n = MakeCallbackNotify(
            [](const void*, DWORD, WPARAM, LPARAM, DWORD, DWORD) -> HRESULT {
                g_bareWake.Post();
                return S_OK;
            },
            1, 0);
        BareSender b;
        const Stopwatch watch = Connect(&b, &n);
        while (b.ok && sink->written.load() < kBytes) {
            const uint64_t seen = g_bareWake.Count();
            b.Step();
            if (sink->written.load() < kBytes && b.Waiting()) g_bareWake.WaitPast(seen);
        }
        return Finish(&b, watch);
    }

    // The bare road with the hand-overs of the transfer's design and nothing
    // else: each session event is a node on a queue (the plug-in's own pool
    // and queue), a thread takes it and hands it to this thread's Qt loop,
    // where the sender takes the session's events and sends.
    Run BareThroughHops() {
        sink->Reset();
        kvreelplay::MsgPool pool(10);
        kvreelplay::MsgQueue queue(1000);
        BareSender b;
        {
            std::lock_guard<std::mutex> lk(g_hopMu);
            g_hopPool = &pool;
            g_hopQueue = &queue;
            g_hopSender = &b;
        }
        const GRAIN_NOTIFY n = MakeCallbackNotify(
            [](const void*, DWORD, WPARAM, LPARAM, DWORD, DWORD) -> HRESULT {
                std::lock_guard<std::mutex> lk(g_hopMu);
                if (!g_hopQueue) return S_OK;
                CMsgMpNode* node = g_hopPool->Alloc();
                if (node && !g_hopQueue->Push(node)) g_hopPool->Free(node);
                return S_OK;
            },
            1, 0);
        std::thread hop([&queue] {
            while (!queue.IsClosed()) {
                if (CMsgMpNode* node = queue.Pop(1000)) RunOnQtLoop(FunctionMsgHandler<&HopStep>::instance(), node);
            }
        });
        const Stopwatch watch = Connect(&b, &n);
        b.ok = b.ok && Loop([&] { return !b.ok || sink->written.load() >= kBytes; });
        const Run r = Finish(&b, watch);
        queue.Close();
        hop.join();
        // Nodes handed over and not yet run go back before the pool goes.
        QCoreApplication::processEvents();
        {
            std::lock_guard<std::mutex> lk(g_hopMu);
            g_hopPool = nullptr;
            g_hopQueue = nullptr;
            g_hopSender = nullptr;
        }
        for (CMsgMpNode* node : queue.TakeRemaining()) pool.Free(node);
        return r;
    }

    // Starts a bare road: the source opened for the sender, then, timed
    // from here, its session to the sink, whose events go to `notify`.
    Stopwatch Connect(BareSender* b, const GRAIN_NOTIFY* notify) {
        b->sessions = sessions;
        b->fd = ::open(source.c_str(), O_RDONLY);
        const Stopwatch watch;
        const std::string addr = "TCP:127.0.0.1:" + std::to_string(sink->port);
        b->session = sessions->CreateSession(addr.c_str(), 0, kSinkApp, notify);
        b->ok = b->session != 0;
        return watch;
    }
    // Ends a bare road: its time, the session closed, the received bytes
    // dropped outside the time as the upload's are.
    Run Finish(BareSender* b, const Stopwatch& watch) {
        Run r = watch.Measured();
        if (b->session != 0) sessions->CloseSession(b->session);
        if (b->fd >= 0) ::close(b->fd);
        if (!b->ok) r.seconds = -1;
        sink->Reset();
        return r;
    }

    std::string folder, source;
    IComponentFactory* factory = nullptr;
    ISessionManager2* sessions = nullptr;
    IKvreelplay2* reelplay = nullptr;
    std::unique_ptr<transferpeer::TransferPeer> peer;
    std::unique_ptr<Sink> sink;
    GUID lastGuid{};
};

Env& Shared() {
    static Env env;
    return env;
}

void BM_UploadVersusBareSession(benchmark::State& state) {
    Env& env = Shared();
    std::vector<Run> up, bare;
    uint32_t n = 1;
    Interleaved(
        state, [&] { return env.Upload(n++); }, [&] { return env.Bare(); }, &up, &bare);
    state.counters["upload_MBps"] = 100.0 / MedianSeconds(up);
    state.counters["bare_MBps"] = 100.0 / MedianSeconds(bare);
    state.counters["ratio_vs_bare"] = MedianSeconds(bare) / MedianSeconds(up);
    // Printed only: CPU seconds of the whole process per 100 MB and the
    // thread sleeps (each a hand-over between threads) of each road.
    state.counters["upload_cpu_s"] = MedianCpu(up);
    state.counters["bare_cpu_s"] = MedianCpu(bare);
    state.counters["upload_sleeps"] = MedianSleeps(up);
    state.counters["bare_sleeps"] = MedianSleeps(bare);
}
BENCHMARK(BM_UploadVersusBareSession)->Iterations(9)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the design's hand-overs cost by themselves: the bare road against the
// same road with each session event queued, taken by a thread and handed to
// the Qt loop, as the transfer does. Interleaved; printed only.
void BM_BareThroughTheDesignsHops(benchmark::State& state) {
    Env& env = Shared();
    std::vector<Run> hops, bare;
    Interleaved(
        state, [&] { return env.BareThroughHops(); }, [&] { return env.Bare(); }, &hops, &bare);
    state.counters["hops_MBps"] = 100.0 / MedianSeconds(hops);
    state.counters["bare_MBps"] = 100.0 / MedianSeconds(bare);
    state.counters["ratio_vs_bare"] = MedianSeconds(bare) / MedianSeconds(hops);
    state.counters["hops_cpu_s"] = MedianCpu(hops);
    state.counters["bare_cpu_s"] = MedianCpu(bare);
}
BENCHMARK(BM_BareThroughTheDesignsHops)->Iterations(9)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same upload with the handlers run at once on the transfer's thread:
// what the hop to the event loop costs. Printed only.
void BM_UploadHandlersAtOnce(benchmark::State& state) {
    Env& env = Shared();
    env.reelplay->Init(env.sessions, [](MsgHandler* handler, void* param) { handler->HandleMessage(param); });
    std::vector<double> up;
    uint32_t n = 100;
    for (auto _ : state) {
        const double u = env.Upload(n++).seconds;
        if (u <= 0) {
            state.SkipWithError("the upload failed");
            break;
        }
        up.push_back(u);
    }
    env.reelplay->Init(env.sessions, &RunOnQtLoop);
    state.counters["upload_MBps"] = 100.0 / Median(up);
}
BENCHMARK(BM_UploadHandlersAtOnce)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CompressVersusGzwrite(benchmark::State& state) {
    Env& env = Shared();
    const std::string out = env.folder + "/out.gz";
    std::vector<double> job, bare;
    for (auto _ : state) {
        const Clock::time_point a = Clock::now();
        const uint32_t size = kvreelplay::compressFile(env.source.c_str(), out.c_str(), 1, nullptr);
        const Clock::time_point b = Clock::now();
        gzFile gz = gzopen(out.c_str(), "wb1");
        const int fd = ::open(env.source.c_str(), O_RDONLY);
        std::vector<char> block(0x8000);
        ssize_t r;
        while ((r = ::read(fd, block.data(), block.size())) > 0) gzwrite(gz, block.data(), static_cast<unsigned>(r));
        ::close(fd);
        gzclose(gz);
        const Clock::time_point c = Clock::now();
        if (size == 0) {
            state.SkipWithError("the job failed");
            break;
        }
        job.push_back(Seconds(a, b));
        bare.push_back(Seconds(b, c));
    }
    ::unlink(out.c_str());
    state.counters["job_s"] = Median(job);
    state.counters["gzwrite_s"] = Median(bare);
    state.counters["ratio_vs_gzwrite"] = Median(job) / Median(bare);
}
BENCHMARK(BM_CompressVersusGzwrite)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Download(benchmark::State& state) {
    Env& env = Shared();
    const GUID guid{0xD0D0, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
    {
        std::ifstream in(env.source, std::ios::binary);
        std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        env.peer->AddSet(guid, 2, "Big", {{"big.bin", data}});
    }
    const std::string folder = env.folder + "/down";
    const std::u16string path(folder.begin(), folder.end());
    std::vector<double> secs;
    for (auto _ : state) {
        std::filesystem::remove_all(folder);
        const GRAIN_NOTIFY record = MakeCallbackNotify(&OwnerProc, 1, 0);
        const int before = g_ended.load();
        const Clock::time_point start = Clock::now();
        const int id = env.reelplay->CreateReceiver(&guid, 1, 2, kFilesApp, env.peer->AddrLink().c_str(), path.c_str(),
                                                    nullptr, 0, &record, nullptr);
        if (!TransferEnded(id, before)) {
            state.SkipWithError("the download failed");
            break;
        }
        secs.push_back(Seconds(start, Clock::now()));
        env.reelplay->Destroy(id);
    }
    state.counters["download_MBps"] = 100.0 / Median(secs);
}
BENCHMARK(BM_Download)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

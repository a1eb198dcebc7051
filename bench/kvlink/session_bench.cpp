// Throughput of type-0 session data on loopback against raw TCP on loopback
// in the same run, and events per second through the manager.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "nexel32/host.h"
#include "sessionpeer.h"
#include "wsessionmanager.h"

namespace {

constexpr size_t kChunk = 60000;
double g_rawBytesPerSecond = 0;

// A connected loopback TCP pair with a reader that counts what arrives.
struct RawPair {
    int sender = -1;
    int receiver = -1;
    std::atomic<uint64_t> received{0};
    std::thread reader;

    RawPair() {
        const int listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof(a));
        listen(listener, 1);
        socklen_t len = sizeof(a);
        getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
        sender = socket(AF_INET, SOCK_STREAM, 0);
        connect(sender, reinterpret_cast<sockaddr*>(&a), sizeof(a));
        receiver = accept(listener, nullptr, nullptr);
        close(listener);
        reader = std::thread([this] {
            std::vector<char> buf(65536);
            for (;;) {
                const ssize_t r = recv(receiver, buf.data(), buf.size(), 0);
                if (r <= 0) break;
                received += static_cast<uint64_t>(r);
            }
        });
    }
    ~RawPair() {
        shutdown(sender, SHUT_RDWR);
        close(sender);
        reader.join();
        close(receiver);
    }
};

void BM_RawTcpLoopback(benchmark::State& state) {
    RawPair pair;
    const std::string chunk(kChunk, 'r');
    uint64_t sent = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        size_t off = 0;
        while (off < chunk.size()) {
            const ssize_t w = send(pair.sender, chunk.data() + off, chunk.size() - off, 0);
            if (w <= 0) break;
            off += static_cast<size_t>(w);
        }
        sent += chunk.size();
    }
    while (pair.received.load() < sent) std::this_thread::yield();
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    g_rawBytesPerSecond = static_cast<double>(sent) / secs;
    state.SetBytesProcessed(static_cast<int64_t>(sent));
    state.counters["MB_per_s"] = g_rawBytesPerSecond / 1e6;
}
BENCHMARK(BM_RawTcpLoopback)->UseRealTime()->MinTime(1.0);

// A sending manager connected to the test server, which counts what arrives.
// Each side has a host of its own, as two processes would: one host's
// network thread would otherwise carry both ends.
struct SessionPair {
    IComponentFactory* host = nullptr;
    IComponentFactory* clientHost = nullptr;
    std::unique_ptr<sessionpeer::SessionPeer> peer;
    FRAMEWORKSDK::INonDelegatingUnknown* object = nullptr;
    ISessionManager2* sm = nullptr;
    platform::Event wake{false, false};
    WORD id = 0;

    SessionPair() {
        nexel32::HostOptions options;
        nexel32::CreateComponentFactory(options, &host);
        nexel32::CreateComponentFactory(options, &clientHost);
        peer = std::make_unique<sessionpeer::SessionPeer>(host);
        peer->Start(sessionpeer::Options{});
        peer->SetMode(sessionpeer::Mode::Count);
        HRESULT hr;
        object = CWSessionManager::Create(nullptr, clientHost, &hr);
        object->NonDelegatingAddRef();
        sm = static_cast<ISessionManager2*>(static_cast<CWSessionManager*>(object));
        sm->Start(0);
        const GRAIN_NOTIFY n = MakeEventNotify(&wake);
        id = sm->CreateSession(peer->AddrLink().c_str(), 0, 7, &n);
        WaitFor(SESSION_EVENT_CREATED);
    }
    ~SessionPair() {
        sm->Stop();
        object->NonDelegatingRelease();
        peer.reset();
        clientHost->Release();
        host->Release();
    }
    // Takes the client's events until one of `kind` came.
    void WaitFor(DWORD kind) {
        for (;;) {
            while (SESSION_EVENT* e = sm->GetSessionEvent(id)) {
                const DWORD k = e->kind;
                sm->ReleaseSessionEvent(id, e);
                if (k == kind) return;
            }
            wake.Wait(5);
        }
    }
    void Send(const std::string& payload) {
        while (sm->SendData(id, reinterpret_cast<const BYTE*>(payload.data()), static_cast<DWORD>(payload.size())) ==
               E_PENDING)
            WaitFor(SESSION_EVENT_WRITABLE);
    }
};

// range(0): the acknowledgement-buffer limit in KiB (512 is the default).
void BM_SessionType0Loopback(benchmark::State& state) {
    SessionPair pair;
    const LONG limit = static_cast<LONG>(state.range(0) * 1024);
    pair.sm->SetSessionOption(pair.id, SESSION_OPT_ACKBUF_LIMIT, &limit, 4);
    const std::string chunk(kChunk, 's');
    uint64_t sent = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        pair.Send(chunk);
        sent += chunk.size();
    }
    pair.peer->WaitFor([&] { return pair.peer->ReceivedBytes() >= sent; }, 60000);
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double bps = static_cast<double>(sent) / secs;
    state.SetBytesProcessed(static_cast<int64_t>(sent));
    state.counters["MB_per_s"] = bps / 1e6;
    state.counters["raw_MB_per_s"] = g_rawBytesPerSecond / 1e6;
    if (g_rawBytesPerSecond > 0) state.counters["ratio_vs_raw"] = bps / g_rawBytesPerSecond;
}
BENCHMARK(BM_SessionType0Loopback)->Arg(512)->Arg(4096)->UseRealTime()->MinTime(1.0);

void BM_SessionEventsPerSecond(benchmark::State& state) {
    SessionPair pair;
    const std::string small(16, 'e');
    uint64_t sent = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        pair.Send(small);
        ++sent;
    }
    pair.peer->WaitFor([&] { return pair.peer->ReceivedCount() >= sent; }, 60000);
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetItemsProcessed(static_cast<int64_t>(sent));
    state.counters["events_per_s"] = static_cast<double>(sent) / secs;
}
BENCHMARK(BM_SessionEventsPerSecond)->UseRealTime()->MinTime(1.0);

}  // namespace

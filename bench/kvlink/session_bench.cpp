// Type-0 session data on loopback against what an application without the
// session layer would do: the same messages over raw loopback TCP, each with
// a 2-byte length prefix. Both run in one process, in interleaved repetitions
// (raw, session, raw, session...), and each row reports the median; the
// session rows carry the ratio of the two medians (ratio_vs_raw) and the
// messages per second through the managers (events_per_s). The "cpus" counter
// is the number of cores the process may run on (use taskset to vary it).
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "nexel32/grainnotify.h"
#include "nexel32/host.h"
#include "sessionpeer.h"
#include "wsessionmanager.h"

namespace {

// Odd, so a median is one measured value, the sixth of the 11 in order, and not a mean of two.
constexpr int kRepetitions = 11;
// The receiver registers this application number and the sender names it in CreateSession, so both
// must use the same one.
constexpr WORD kApp = 7;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// Sorts its own copy, so the caller's list keeps its order. An even count averages the middle two:
// {3, 1, 2, 10} gives (2 + 3) / 2 = 2.5. An empty list gives 0.
double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

int Cpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    // Gives 0 when the affinity mask can't be read.
    return sched_getaffinity(0, sizeof(set), &set) == 0 ? CPU_COUNT(&set) : 0;
}

// Spins briefly, then sleeps, until `done` holds (at most 60 s).
template <typename F>
void WaitUntil(F&& done) {
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    for (int spin = 0; !done() && Clock::now() < deadline; ++spin) {
        // The first 1000 checks only yield, which keeps the delay small when the data is nearly
        // there; later ones sleep 50 microseconds, so that the waiter leaves the core to the
        // threads it waits for.
        if (spin < 1000)
            std::this_thread::yield();
        else
            std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
}

// A connected loopback TCP pair; the reader splits the stream into
// length-prefixed messages and counts them.
struct RawPair {
    int sender = -1;
    int receiver = -1;
    // Written by the reader thread and polled by the measuring one. It only grows, so a burst is
    // awaited by comparing with a target.
    std::atomic<uint64_t> messages{0};
    std::thread reader;

    RawPair() {
        const int listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port in `a` is still 0, so the system picks a free one; getsockname then writes it
        // back into `a` for the connect below.
        bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof(a));
        listen(listener, 1);
        socklen_t len = sizeof(a);
        getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
        sender = socket(AF_INET, SOCK_STREAM, 0);
        const int one = 1;
        // Turns off Nagle's algorithm, so a small message isn't held back until earlier data is
        // acknowledged.
        setsockopt(sender, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
        // Connecting and accepting on one thread works because the kernel completes the handshake
        // from the listen backlog, before accept is called.
        connect(sender, reinterpret_cast<sockaddr*>(&a), sizeof(a));
        receiver = accept(listener, nullptr, nullptr);
        close(listener);
        // Started last, since Read uses `receiver` at once.
        reader = std::thread([this] { Read(); });
    }
    ~RawPair() {
        // The shutdown ends the stream, so the recv in Read returns 0 and the thread can be
        // joined. `receiver` is closed only after the join, because the thread reads from it until
        // then.
        shutdown(sender, SHUT_RDWR);
        close(sender);
        reader.join();
        close(receiver);
    }
    void Read() {
        // The longest message is 2 + 65535 bytes. The unfinished rest kept between reads is
        // shorter than that, so there is always room left and recv is never asked for 0 bytes.
        std::vector<uint8_t> buf(65536 + 2);
        size_t have = 0;
        for (;;) {
            const ssize_t r = recv(receiver, buf.data() + have, buf.size() - have, 0);
            if (r <= 0) break;
            have += static_cast<size_t>(r);
            size_t at = 0;
            uint64_t n = 0;
            // Takes every complete message out of what has arrived. One recv may bring many
            // messages or only part of one, even half of a prefix.
            while (have - at >= 2) {
                const size_t len = (static_cast<size_t>(buf[at]) << 8) | buf[at + 1];
                // The body isn't complete yet: `at` stays on the prefix, and the message is looked
                // at again after the next recv.
                if (have - at < 2 + len) break;
                at += 2 + len;
                ++n;
            }
            // Moves the unfinished rest to the front, so that the next recv appends to it.
            std::copy(buf.begin() + static_cast<long>(at), buf.begin() + static_cast<long>(have), buf.begin());
            have -= at;
            // One atomic update per recv, not per message, keeps the cost of counting low.
            if (n) messages.fetch_add(n, std::memory_order_release);
        }
    }
    void Send(const std::string& payload) {
        // High byte first, as Read expects: 60000 goes out as 0xEA, 0x60. Two bytes limit the
        // payload to 65535.
        const uint8_t prefix[2] = {static_cast<uint8_t>(payload.size() >> 8), static_cast<uint8_t>(payload.size())};
        // Prefix and payload go out in one writev, without copying the payload behind its prefix.
        iovec v[2] = {{const_cast<uint8_t*>(prefix), 2}, {const_cast<char*>(payload.data()), payload.size()}};
        size_t left = 2 + payload.size();
        iovec* cur = v;
        int count = 2;
        while (left > 0) {
            const ssize_t w = writev(sender, cur, count);
            if (w <= 0) return;
            left -= static_cast<size_t>(w);
            size_t done = static_cast<size_t>(w);
            // After a short write, skips the parts that are fully sent and moves the start of the
            // one cut in the middle. With a 512-byte payload and 100 bytes written, the prefix is
            // done and the payload goes on at byte 98 with 414 left.
            while (count > 0 && done >= cur->iov_len) {
                done -= cur->iov_len;
                ++cur;
                --count;
            }
            if (count > 0) {
                cur->iov_base = static_cast<char*>(cur->iov_base) + done;
                cur->iov_len -= done;
            }
        }
    }
};

struct Receiver;
// Receivers by the user word of their notify record (set up before any
// session exists, so read without a lock).
std::vector<Receiver*>& Receivers() {
    static std::vector<Receiver*> table;
    return table;
}

// The accepting manager's consumer: counts the data events of its sessions.
struct Receiver {
    // Holds the reference that keeps the manager alive; `sm` is the same object through another
    // interface and holds none of its own.
    FRAMEWORKSDK::INonDelegatingUnknown* object = nullptr;
    ISessionManager2* sm = nullptr;
    platform::Event wake{false, false};
    // 0 until a session is accepted. Consume takes no events before that, and SessionPair waits
    // for the change.
    std::atomic<WORD> session{0};
    std::atomic<uint64_t> messages{0};
    std::atomic<bool> stop{false};
    std::thread consumer;
    WORD port = 0;

    // Runs as the manager's notify callback, so it does little: it notes the id of an accepted
    // session and wakes the consumer, which takes the events itself.
    static HRESULT OnEvent(const void*, DWORD, WPARAM kind, LPARAM sessionId, DWORD, DWORD user) {
        Receiver* self = Receivers()[user];
        if (kind == SESSION_EVENT_ACCEPTED) self->session = static_cast<WORD>(sessionId);
        self->wake.Set();
        return S_OK;
    }

    explicit Receiver(IUnknown* host) {
        HRESULT hr;
        object = CWSessionManager::Create(nullptr, host, &hr);
        object->NonDelegatingAddRef();
        // Goes through the concrete class, so that the compiler can adjust the pointer from one
        // base interface to the other.
        sm = static_cast<ISessionManager2*>(static_cast<CWSessionManager*>(object));
        sm->Start(0);
        // The notify record's user word is 32 bits: the receiver is found
        // through a table instead of its address.
        const GRAIN_NOTIFY n = MakeCallbackNotify(&OnEvent, 1, Register(this));
        sm->RegisterApplication(kApp, &n, SESSION_SECURITY_NONE);
        // Port 0 leaves the choice to the system; the real port is then read from the listen link
        // and used by SessionPair to connect.
        sm->AddTcpListen(inet_addr("127.0.0.1"), 0, 1);
        char buf[512];
        DWORD length = sizeof(buf) - 1;
        if (SUCCEEDED(sm->GetListenAddrLink(buf, &length, 1, 0))) {
            const std::string links(buf, length);
            const size_t at = links.find("127.0.0.1:");
            if (at != std::string::npos) port = static_cast<WORD>(std::stoi(links.substr(at + 10)));
        }
        // Comes last, because Consume uses `sm` from its first round.
        consumer = std::thread([this] { Consume(); });
    }
    ~Receiver() {
        // The flag is set before the wake, so the woken consumer sees it and leaves its loop. The
        // join must come before Stop and the release, since Consume calls into the manager.
        stop = true;
        wake.Set();
        consumer.join();
        sm->Stop();
        object->NonDelegatingRelease();
    }
    void Consume() {
        while (!stop) {
            const WORD id = session;
            uint64_t n = 0;
            if (id != 0) {
                // Empties the session's queue, handing each event back whatever its kind; only
                // data events are counted.
                while (SESSION_EVENT* e = sm->GetSessionEvent(id)) {
                    if (e->kind == SESSION_EVENT_DATA) ++n;
                    sm->ReleaseSessionEvent(id, e);
                }
            }
            // Publishes the whole batch at once and looks again straight away; it waits only after
            // a round that found no data. The short wait also bounds the delay before a new
            // session id or the stop flag is noticed.
            if (n)
                messages.fetch_add(n, std::memory_order_release);
            else
                wake.Wait(5);
        }
    }
    static DWORD Register(Receiver* r) {
        Receivers().push_back(r);
        // The index of the entry just added, which is the user word that OnEvent gets back.
        return static_cast<DWORD>(Receivers().size() - 1);
    }
};

// A sending manager and an accepting one, each with a host of its own as two
// processes would have.
struct SessionPair {
    IComponentFactory* host = nullptr;
    IComponentFactory* clientHost = nullptr;
    std::unique_ptr<Receiver> receiver;
    FRAMEWORKSDK::INonDelegatingUnknown* object = nullptr;
    ISessionManager2* sm = nullptr;
    platform::Event wake{false, false};
    WORD id = 0;

    SessionPair() {
        nexel32::HostOptions options;
        nexel32::CreateComponentFactory(options, &host);
        nexel32::CreateComponentFactory(options, &clientHost);
        // The receiver comes first, because the sender's link needs the port it listens on.
        receiver = std::make_unique<Receiver>(host);
        HRESULT hr;
        object = CWSessionManager::Create(nullptr, clientHost, &hr);
        object->NonDelegatingAddRef();
        sm = static_cast<ISessionManager2*>(static_cast<CWSessionManager*>(object));
        sm->Start(0);
        const GRAIN_NOTIFY n = MakeEventNotify(&wake);
        const std::string link = "TCP:127.0.0.1:" + std::to_string(receiver->port);
        id = sm->CreateSession(link.c_str(), SESSION_TYPE_RELIABLE, kApp, &n);
        // Both ends must be ready before anything is timed: the sender has its created event, and
        // then the receiver knows the session id, without which it would count nothing.
        WaitFor(SESSION_EVENT_CREATED);
        ::WaitUntil([&] { return receiver->session.load() != 0; });
    }
    ~SessionPair() {
        // Takes things down in the reverse order: the sending manager, then the receiver with its
        // own, and the two hosts last, as the managers were created with them.
        sm->Stop();
        object->NonDelegatingRelease();
        receiver.reset();
        clientHost->Release();
        host->Release();
    }
    // Takes the sender's events until one of `kind` came.
    void WaitFor(DWORD kind) {
        // Events of other kinds are taken and dropped on the way. The queue is emptied before each
        // wait, so an event that came earlier is found without a new wake.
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
        // E_PENDING means the message wasn't taken, so the same payload is offered again once the
        // session reports that it is writable.
        while (sm->SendData(id, reinterpret_cast<const BYTE*>(payload.data()), static_cast<DWORD>(payload.size())) ==
               E_PENDING)
            WaitFor(SESSION_EVENT_WRITABLE);
    }
};

struct Figures {
    double rawSecs = 0;      // median seconds of one repetition
    double sessionSecs = 0;  // likewise
    double rawRate = 0;      // median bytes per second
    double sessionRate = 0;
    double messages = 0;  // messages per repetition
    double bytes = 0;     // payload bytes per repetition
};

// One repetition sends `bursts` times `count` messages of `size` bytes and
// waits after each burst until all of it arrived.
Figures Measure(size_t size, size_t count, size_t bursts) {
    // The raw and the session row of one size ask for the same key. Whichever runs first measures
    // both roads, and the other takes the stored figures, so the two rows and their ratio come
    // from the same interleaved runs.
    static std::map<std::tuple<size_t, size_t, size_t>, Figures> cache;
    const auto key = std::make_tuple(size, count, bursts);
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;

    RawPair raw;
    SessionPair session;
    const std::string payload(size, 'm');
    std::vector<double> rawSecs, sessionSecs, rawRate, sessionRate;
    const double bytes = static_cast<double>(size * count * bursts);
    // Alternating the two roads lets a slow spell of the machine fall on both and not on one
    // alone.
    for (int rep = 0; rep < kRepetitions; ++rep) {
        auto start = Clock::now();
        for (size_t b = 0; b < bursts; ++b) {
            // Everything sent before has been counted by now, so the target is exact: with 600
            // messages counted and a burst of 300, the wait ends at 900.
            const uint64_t target = raw.messages.load() + count;
            for (size_t i = 0; i < count; ++i) raw.Send(payload);
            // The time runs until the reader has counted the last message, not just until the
            // sender has handed it over.
            WaitUntil([&] { return raw.messages.load(std::memory_order_acquire) >= target; });
        }
        rawSecs.push_back(Seconds(start));
        rawRate.push_back(bytes / rawSecs.back());

        start = Clock::now();
        for (size_t b = 0; b < bursts; ++b) {
            const uint64_t target = session.receiver->messages.load() + count;
            for (size_t i = 0; i < count; ++i) session.Send(payload);
            WaitUntil([&] { return session.receiver->messages.load(std::memory_order_acquire) >= target; });
        }
        sessionSecs.push_back(Seconds(start));
        sessionRate.push_back(bytes / sessionSecs.back());
    }
    Figures f;
    f.rawSecs = Median(rawSecs);
    f.sessionSecs = Median(sessionSecs);
    // All repetitions send the same number of bytes and their count is odd, so this is the rate of
    // the repetition with the median time.
    f.rawRate = Median(rawRate);
    f.sessionRate = Median(sessionRate);
    f.messages = static_cast<double>(count * bursts);
    f.bytes = bytes;
    cache[key] = f;
    return f;
}

void Report(benchmark::State& state, const Figures& f, bool sessionRow) {
    const double secs = sessionRow ? f.sessionSecs : f.rawSecs;
    // The measuring is already done; the loop only hands the median over as the iteration's time.
    // This needs UseManualTime and Iterations(1) at the registration.
    for (auto _ : state) state.SetIterationTime(secs);
    // Decimal megabytes, 1e6 bytes, unlike the binary sizes in StreamCount.
    state.counters["MB_per_s"] = (sessionRow ? f.sessionRate : f.rawRate) / 1e6;
    state.counters["events_per_s"] = secs > 0 ? f.messages / secs : 0;
    state.counters["cpus"] = Cpus();
    if (sessionRow) {
        state.counters["raw_MB_per_s"] = f.rawRate / 1e6;
        if (f.rawRate > 0) state.counters["ratio_vs_raw"] = f.sessionRate / f.rawRate;
    }
}

// Streams of one message size: about 8 MB (512 bytes) or 32 MB a repetition.
size_t StreamCount(size_t size) { return (size <= 512 ? (8u << 20) : (32u << 20)) / size; }

// One burst holds the whole stream: 16384 messages of 512 bytes, 8192 of 4096, or 559 of 60000,
// the division rounding down.
void BM_RawTcpLoopback(benchmark::State& state) {
    const auto size = static_cast<size_t>(state.range(0));
    Report(state, Measure(size, StreamCount(size), 1), false);
}
void BM_SessionType0Loopback(benchmark::State& state) {
    const auto size = static_cast<size_t>(state.range(0));
    Report(state, Measure(size, StreamCount(size), 1), true);
}
BENCHMARK(BM_RawTcpLoopback)->Arg(512)->Arg(4096)->Arg(60000)->UseManualTime()->Iterations(1);
BENCHMARK(BM_SessionType0Loopback)->Arg(512)->Arg(4096)->Arg(60000)->UseManualTime()->Iterations(1);

// A large room's fan-out: bursts of 300 messages of 200 bytes, each burst
// waited for (40 bursts a repetition).
constexpr size_t kBursts = 40;
// range(0) is the number of messages in a burst and range(1) their size, the reverse of Measure's
// parameters. With {300, 200} a repetition sends 12000 messages, 2.4 MB.
void BM_RawTcpBurst(benchmark::State& state) {
    Report(state, Measure(static_cast<size_t>(state.range(1)), static_cast<size_t>(state.range(0)), kBursts), false);
}
void BM_SessionType0Burst(benchmark::State& state) {
    Report(state, Measure(static_cast<size_t>(state.range(1)), static_cast<size_t>(state.range(0)), kBursts), true);
}
BENCHMARK(BM_RawTcpBurst)->Args({300, 200})->UseManualTime()->Iterations(1);
BENCHMARK(BM_SessionType0Burst)->Args({300, 200})->UseManualTime()->Iterations(1);

// Small messages one at a time through the test server: events per second.
void BM_SessionEventsPerSecond(benchmark::State& state) {
    nexel32::HostOptions options;
    IComponentFactory* host = nullptr;
    IComponentFactory* clientHost = nullptr;
    nexel32::CreateComponentFactory(options, &host);
    nexel32::CreateComponentFactory(options, &clientHost);
    uint64_t sent = 0;
    double secs = 0;
    {
        // Lives in the inner block, so the peer is gone before its host is released below.
        auto peer = std::make_unique<sessionpeer::SessionPeer>(host);
        peer->Start(sessionpeer::Options{});
        peer->SetMode(sessionpeer::Mode::Count);
        HRESULT hr;
        auto* object = CWSessionManager::Create(nullptr, clientHost, &hr);
        object->NonDelegatingAddRef();
        auto* sm = static_cast<ISessionManager2*>(static_cast<CWSessionManager*>(object));
        sm->Start(0);
        platform::Event wake{false, false};
        const GRAIN_NOTIFY n = MakeEventNotify(&wake);
        const WORD id = sm->CreateSession(peer->AddrLink().c_str(), 0, kApp, &n);
        // Works as SessionPair::WaitFor does: takes and drops events until one of `kind` comes.
        auto waitFor = [&](DWORD kind) {
            for (;;) {
                while (SESSION_EVENT* e = sm->GetSessionEvent(id)) {
                    const DWORD k = e->kind;
                    sm->ReleaseSessionEvent(id, e);
                    if (k == kind) return;
                }
                wake.Wait(5);
            }
        };
        waitFor(SESSION_EVENT_CREATED);
        const std::string small(16, 'e');
        const auto start = Clock::now();
        for (auto _ : state) {
            while (sm->SendData(id, reinterpret_cast<const BYTE*>(small.data()), static_cast<DWORD>(small.size())) ==
                   E_PENDING)
                waitFor(SESSION_EVENT_WRITABLE);
            ++sent;
        }
        // Sending can run ahead of the peer, so the clock stops only once all sent messages have
        // been received, or after 60 seconds.
        peer->WaitFor([&] { return peer->ReceivedCount() >= sent; }, 60000);
        secs = Seconds(start);
        sm->Stop();
        object->NonDelegatingRelease();
    }
    clientHost->Release();
    host->Release();
    // The library divides this by the time of its own loop, whereas events_per_s uses `secs`,
    // which also includes the wait for the last messages.
    state.SetItemsProcessed(static_cast<int64_t>(sent));
    state.counters["events_per_s"] = static_cast<double>(sent) / secs;
    state.counters["cpus"] = Cpus();
}
// Uses wall-clock time, since much of the work happens on other threads and this thread's CPU time
// would miss it.
BENCHMARK(BM_SessionEventsPerSecond)->UseRealTime()->MinTime(1.0);

}  // namespace

// Web-service client figures against the local SOAP server: version round
// trips through the worker against the same call on the runtime alone (ratio
// of their rates, median over interleaved rounds, goal >= 0.8), memory after 10,000 calls against after 100
// (goal <= 1.1), and a 1000-room getRoominfo reply read by the binding in
// memory against TinyXML parsing the same bytes (goal <= 1.5x its time),
// with the context's bytes per room.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <tinyxml.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/xmlparse.h"
#include "soappeer.h"
#include "soapplServiceHttpBindingProxy.h"
#include "velmora_test_paths.h"
#include "webservice/soapmemoryreply.h"
#include "webservice/webservice.h"
#include "webservice/webservicecommands.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Peer {
    soappeer::SoapPeer peer;
    std::string endpoint;
    Peer() {
        soappeer::SoapPeerConfig config;
        std::string error;
        if (!config.Load(testpaths::DemoConfig(), &error) || !peer.Start(config, 0, 0, &error)) {
            std::fprintf(stderr, "soap peer: %s\n", error.c_str());
            std::abort();
        }
        endpoint = "http://127.0.0.1:" + std::to_string(peer.Port()) + "/ParlaneApi/plService";
    }
};

Peer& SharedPeer() {
    static Peer peer;
    return peer;
}

// The start-up query without a key code. The worker's clone sends an empty
// text as nil; a null one here gives every road that same envelope.
void FillVersion(CCMDGetClientVersion& cmd) {
    cmd.m_req.clientType = 0;
    cmd.m_req.language = const_cast<char*>("en");
    cmd.m_req.versionBuildNum = 5;
    cmd.m_req.keyCode = nullptr;
}

// Waits for one result at a time; notes when the last one was reported.
class Waiter : public IWebServiceCallback {
public:
    void OnRequestResult(uint32_t, int result, CCMDBase*) override {
        const Clock::time_point now = Clock::now();
        {
            std::lock_guard<std::mutex> lock(m_mu);
            m_reportedAt = now;
            m_failed = m_failed || result != 0;
            ++m_done;
        }
        // Woken after the lock is free, the caller does not block on it again.
        m_cv.notify_all();
    }
    bool Wait(int n) {
        std::unique_lock<std::mutex> lock(m_mu);
        m_cv.wait(lock, [&] { return m_done >= n; });
        return !m_failed;
    }
    Clock::time_point ReportedAt() {
        std::lock_guard<std::mutex> lock(m_mu);
        return m_reportedAt;
    }

private:
    std::mutex m_mu;
    std::condition_variable m_cv;
    Clock::time_point m_reportedAt;
    int m_done = 0;
    bool m_failed = false;
};

double Micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// When a call began to connect, through hooks in front of the proxies' own
// opens: the first open since the mark was cleared (a retried call opens
// again). Before it connects, the runtime writes the request once to count
// its length.
std::atomic<Clock::rep> g_connectAt{0};
int (*g_workerOpen)(struct soap*, const char*, const char*, int) = nullptr;
int (*g_runtimeOpen)(struct soap*, const char*, const char*, int) = nullptr;

void MarkConnect() {
    Clock::rep unset = 0;
    g_connectAt.compare_exchange_strong(unset, Clock::now().time_since_epoch().count(), std::memory_order_relaxed);
}

Clock::time_point ConnectedAt() {
    return Clock::time_point{Clock::duration{g_connectAt.load(std::memory_order_relaxed)}};
}

int NoteWorkerConnect(struct soap* soap, const char* endpoint, const char* host, int port) {
    MarkConnect();
    return g_workerOpen(soap, endpoint, host, port);
}

int NoteRuntimeConnect(struct soap* soap, const char* endpoint, const char* host, int port) {
    MarkConnect();
    return g_runtimeOpen(soap, endpoint, host, port);
}

// Where a worker call's time goes: from the post until the worker connects
// (queue, wake-up and the length pass), from there until the callback runs on
// the worker thread (the exchange), and from there until the waiting caller
// runs again. The runtime's call is split at its connect too; its end
// includes closing the socket, which the worker leaves until after the
// callback.
struct CallSplit {
    std::vector<double> postToConnect;
    std::vector<double> connectToResult;
    std::vector<double> resultToCaller;
    std::vector<double> runtimeBeforeConnect;
    std::vector<double> runtimeConnectToEnd;
};

double WorkerCalls(CWebService& ws, Waiter& waiter, int& posted, int n, CallSplit* split = nullptr) {
    const auto start = Clock::now();
    for (int i = 0; i < n; ++i) {
        CCMDGetClientVersion cmd;
        FillVersion(cmd);
        g_connectAt.store(0, std::memory_order_relaxed);
        const auto postedAt = Clock::now();
        ws.AsyncRequest(&cmd, &waiter);
        if (!waiter.Wait(++posted)) std::abort();
        if (split != nullptr) {
            const auto back = Clock::now();
            const auto reported = waiter.ReportedAt();
            const auto connected = ConnectedAt();
            split->postToConnect.push_back(Micros(connected - postedAt));
            split->connectToResult.push_back(Micros(reported - connected));
            split->resultToCaller.push_back(Micros(back - reported));
        }
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double RuntimeCalls(plServiceHttpBindingProxy& proxy, int n, CallSplit* split = nullptr) {
    const auto start = Clock::now();
    for (int i = 0; i < n; ++i) {
        CCMDGetClientVersion cmd;
        FillVersion(cmd);
        g_connectAt.store(0, std::memory_order_relaxed);
        const auto began = Clock::now();
        if (cmd.SendReq(&proxy) != 0) std::abort();
        if (split != nullptr) {
            const auto ended = Clock::now();
            const auto connected = ConnectedAt();
            split->runtimeBeforeConnect.push_back(Micros(connected - began));
            split->runtimeConnectToEnd.push_back(Micros(ended - connected));
        }
        proxy.destroy();
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double InPlaceCalls(CWebService& ws, int n) {
    const auto start = Clock::now();
    for (int i = 0; i < n; ++i) {
        CCMDGetClientVersion cmd;
        FillVersion(cmd);
        if (ws.SyncRequest(&cmd) != 0) std::abort();
        ws.GetServiceHttpBindingProxy()->destroy();
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The roads in one run, in short rounds whose order turns each time, so that
// load changes and the server's state (sockets waiting to close) hit all
// alike; each round gives one ratio, and the median of the rounds is taken.
// The worker's own proxy on the caller's thread shows what the queue and the
// thread hand-over add; the split of a worker call shows which hand-over.
void BM_VersionRoundTrip(benchmark::State& state) {
    Peer& peer = SharedPeer();
    CWebService ws;
    ws.Init(peer.endpoint);
    CWebService inPlace;
    inPlace.Init(peer.endpoint);
    Waiter waiter;
    int posted = 0;
    // The worker's transport settings: the same time-outs.
    plServiceHttpBindingProxy proxy(peer.endpoint.c_str(), SOAP_C_UTFSTRING);
    proxy.connect_timeout = proxy.send_timeout = proxy.recv_timeout = CWebService::kTimeoutSeconds;
    // Fair only if both roads put the same bytes on the wire.
    {
        WorkerCalls(ws, waiter, posted, 1);
        const std::string workerBytes = peer.peer.LastRequest();
        RuntimeCalls(proxy, 1);
        if (workerBytes.empty() || workerBytes != peer.peer.LastRequest()) {
            std::fprintf(stderr, "the roads send different requests:\n%s\n----\n%s\n", workerBytes.c_str(),
                         peer.peer.LastRequest().c_str());
            std::abort();
        }
    }
    CallSplit split;
    g_workerOpen = ws.GetServiceHttpBindingProxy()->fopen;
    ws.GetServiceHttpBindingProxy()->fopen = &NoteWorkerConnect;
    g_runtimeOpen = proxy.fopen;
    proxy.fopen = &NoteRuntimeConnect;
    constexpr int kRound = 20;
    std::vector<double> workerRatios;
    std::vector<double> inPlaceRatios;
    std::vector<double> workerMicros;
    std::vector<double> inPlaceMicros;
    std::vector<double> runtimeMicros;
    for (auto _ : state) {
        double worker = 0;
        double place = 0;
        double runtime = 0;
        switch (workerRatios.size() % 3) {
            case 0:
                worker = WorkerCalls(ws, waiter, posted, kRound, &split);
                place = InPlaceCalls(inPlace, kRound);
                runtime = RuntimeCalls(proxy, kRound, &split);
                break;
            case 1:
                runtime = RuntimeCalls(proxy, kRound, &split);
                worker = WorkerCalls(ws, waiter, posted, kRound, &split);
                place = InPlaceCalls(inPlace, kRound);
                break;
            default:
                place = InPlaceCalls(inPlace, kRound);
                runtime = RuntimeCalls(proxy, kRound, &split);
                worker = WorkerCalls(ws, waiter, posted, kRound, &split);
                break;
        }
        workerRatios.push_back(runtime / worker);
        inPlaceRatios.push_back(runtime / place);
        workerMicros.push_back(worker * 1e6 / kRound);
        inPlaceMicros.push_back(place * 1e6 / kRound);
        runtimeMicros.push_back(runtime * 1e6 / kRound);
    }
    state.counters["worker_us"] = Median(workerMicros);
    state.counters["worker_post_to_connect_us"] = Median(split.postToConnect);
    state.counters["worker_connect_to_result_us"] = Median(split.connectToResult);
    state.counters["worker_result_to_caller_us"] = Median(split.resultToCaller);
    state.counters["runtime_before_connect_us"] = Median(split.runtimeBeforeConnect);
    state.counters["runtime_connect_to_end_us"] = Median(split.runtimeConnectToEnd);
    state.counters["inplace_us"] = Median(inPlaceMicros);
    state.counters["runtime_us"] = Median(runtimeMicros);
    state.counters["inplace_vs_runtime"] = Median(inPlaceRatios);
    state.counters["worker_vs_runtime"] = Median(workerRatios);  // goal >= 0.8
}
BENCHMARK(BM_VersionRoundTrip)->Unit(benchmark::kMillisecond)->MinTime(3.0);

long ResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, 6, "VmRSS:") == 0) return std::stol(line.substr(6));
    }
    return 0;
}

void BM_MemoryAfterManyCalls(benchmark::State& state) {
    Peer& peer = SharedPeer();
    for (auto _ : state) {
        CWebService ws;
        ws.Init(peer.endpoint);
        Waiter waiter;
        int posted = 0;
        WorkerCalls(ws, waiter, posted, 100);
        malloc_trim(0);
        const long after100 = ResidentKiB();
        WorkerCalls(ws, waiter, posted, 9900);
        malloc_trim(0);
        const long after10000 = ResidentKiB();
        state.counters["rss_kib_after_100"] = static_cast<double>(after100);
        state.counters["rss_kib_after_10000"] = static_cast<double>(after10000);
        state.counters["rss_ratio"] = static_cast<double>(after10000) / static_cast<double>(after100);  // <= 1.1
    }
}
BENCHMARK(BM_MemoryAfterManyCalls)->Unit(benchmark::kMillisecond)->Iterations(1);

std::string RoomsReply(int rooms) {
    std::string body;
    for (int i = 0; i < rooms; ++i) {
        const std::string n = std::to_string(i);
        body += "<ns3:RoominfoVO><ns3:attendURL>https://meet.demo.velmora.test/j/" + n +
                "</ns3:attendURL><ns3:attendUserCount>3</ns3:attendUserCount><ns3:curUserCount>1</ns3:curUserCount>"
                "<ns3:hopeEndTime>2024-05-01 11:00</ns3:hopeEndTime><ns3:hopeStartTime>2024-05-01 10:00"
                "</ns3:hopeStartTime><ns3:loginRoomNo>" +
                std::to_string(100000 + i) +
                "</ns3:loginRoomNo><ns3:maxUserCount>25</ns3:maxUserCount><ns3:roomDesc>Room number " + n +
                "</ns3:roomDesc><ns3:roomId>" + n + "</ns3:roomId><ns3:roomName>Room " + n +
                "</ns3:roomName><ns3:roomType>1</ns3:roomType><ns3:status>0</ns3:status>"
                "<ns3:timeZoneCode>UTC</ns3:timeZoneCode></ns3:RoominfoVO>";
    }
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><SOAP-ENV:Envelope "
        "xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
        "xmlns:ns1=\"http://ws.velmora.test/plservice\" xmlns:ns2=\"http://ws.velmora.test/plservice/response\" "
        "xmlns:ns3=\"http://ws.velmora.test/plservice/bean\"><SOAP-ENV:Body><ns1:getRoominfoResponse><ns1:out>"
        "<ns2:code>0</ns2:code><ns2:page><ns3:pageCount>1</ns3:pageCount><ns3:tatolCount>" +
        std::to_string(rooms) + "</ns3:tatolCount></ns2:page><ns2:rooms>" + body +
        "</ns2:rooms></ns1:out></ns1:getRoominfoResponse></SOAP-ENV:Body></SOAP-ENV:Envelope>";
    return "HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: " + std::to_string(xml.size()) +
           "\r\nConnection: close\r\n\r\n" + xml;
}

constexpr int kRooms = 1000;

void BM_RoomsReplyBinding(benchmark::State& state) {
    const std::string reply = RoomsReply(kRooms);
    plServiceHttpBindingProxy proxy("http://127.0.0.1:1/ParlaneApi/plService", SOAP_C_UTFSTRING);
    CSoapMemoryReply memory(&proxy);
    double bytesPerRoom = 0;
    for (auto _ : state) {
        memory.Set(reply.data(), reply.size());
        CCMDGetRoomInfo cmd;
        if (cmd.SendReq(&proxy) != 0 || cmd.m_rsp.out == nullptr || cmd.m_rsp.out->rooms == nullptr ||
            cmd.m_rsp.out->rooms->__sizeRoominfoVO != kRooms)
            std::abort();
        state.PauseTiming();
        const size_t held = mallinfo2().uordblks;
        proxy.destroy();
        bytesPerRoom = static_cast<double>(held - mallinfo2().uordblks) / kRooms;
        state.ResumeTiming();
    }
    state.counters["context_bytes_per_room"] = bytesPerRoom;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * reply.size()));
}
BENCHMARK(BM_RoomsReplyBinding)->Unit(benchmark::kMicrosecond);

void BM_RoomsReplyTinyXml(benchmark::State& state) {
    const std::string reply = RoomsReply(kRooms);
    const std::string xml = reply.substr(reply.find("\r\n\r\n") + 4);
    for (auto _ : state) {
        TiXmlDocument doc;
        if (!XmlParseDocument(doc, xml.data(), xml.size())) std::abort();
        benchmark::DoNotOptimize(doc.RootElement());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * xml.size()));
}
BENCHMARK(BM_RoomsReplyTinyXml)->Unit(benchmark::kMicrosecond);

}  // namespace

// Feeds what a new TCP connection sends first to the session manager as the
// host would: records of a socket that is not bound to a session yet, then,
// once a session request bound it, records carrying the session's id. The
// same stream is given to two managers, once as one record and once cut as
// the input chooses; both must answer the same bytes, close or keep the
// connection alike and report the same session events.
//
// Input: one byte per cut length (0 ends the cut list), then the stream.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "cutinput.h"
#include "kvlink/heapmsgbuffer.h"
#include "nexel32/iwtimer.h"
#include "sessionpacket.h"
#include "wsessionmanager.h"

namespace {

constexpr DWORD kPeerIp = 0x0100007F;  // 127.0.0.1, network order
constexpr WORD kPeerPort = 40000;
constexpr WORD kListenPort = 1089;

// The host's network service as far as the receive dispatch uses it: what is
// sent, closed and bound per socket.
class RecordingNetwork final : public IWNetwork {
public:
    struct Socket {
        std::string sent;
        bool closed = false;
        DWORD userData = 0;
    };

    Socket Get(DWORD socket) {
        std::lock_guard<std::mutex> lk(m_mu);
        return m_sockets[socket];
    }
    void Forget(DWORD socket) {
        std::lock_guard<std::mutex> lk(m_mu);
        m_sockets.erase(socket);
    }

    HRESULT QueryInterface(REFIID, void** out) override {
        if (out != nullptr) *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }

    DWORD TcpSend(DWORD socket, const void* data, DWORD length) override {
        if (data == nullptr || length == 0) return WNET_SEND_INVALID;
        std::lock_guard<std::mutex> lk(m_mu);
        Socket& s = m_sockets[socket];
        if (s.closed) return WNET_SEND_ERROR;
        s.sent.append(static_cast<const char*>(data), length);
        return WNET_SEND_OK;
    }
    HRESULT CloseTcp(DWORD socket) override {
        std::lock_guard<std::mutex> lk(m_mu);
        m_sockets[socket].closed = true;
        return S_OK;
    }
    HRESULT SetSockUserData(DWORD socket, DWORD userData) override {
        std::lock_guard<std::mutex> lk(m_mu);
        m_sockets[socket].userData = userData;
        return S_OK;
    }
    HRESULT SetSockNotify(DWORD, const GRAIN_NOTIFY*) override { return S_OK; }
    HRESULT PauseRead(DWORD, DWORD) override { return S_OK; }
    HRESULT ReleaseTcpMessage(DWORD, GRAIN_MSG*) override { return S_OK; }
    HRESULT ReleaseUdpMessage(DWORD, GRAIN_MSG*) override { return S_OK; }

    HRESULT SetProxy(const WNET_PROXY_PARAM*) override { return E_NOTIMPL; }
    DWORD TcpListen(DWORD, WORD, const GRAIN_NOTIFY*) override { return 0; }
    HRESULT CloseTcpListen(DWORD) override { return S_OK; }
    DWORD TcpConnect(DWORD, WORD, const GRAIN_NOTIFY*, DWORD) override { return 0; }
    GRAIN_MSG* GetTcpMessage(DWORD) override { return nullptr; }
    HRESULT SetTcpOption(DWORD, DWORD, const void*, DWORD*) override { return E_NOTIMPL; }
    HRESULT GetTcpOption(DWORD, DWORD, void*, DWORD*) override { return E_NOTIMPL; }
    DWORD CreateUdp(DWORD, WORD, DWORD, const GRAIN_NOTIFY*) override { return 0; }
    HRESULT SetUdpNotify(DWORD, const GRAIN_NOTIFY*) override { return S_OK; }
    DWORD UdpSend(DWORD, const void*, DWORD, DWORD, WORD) override { return WNET_SEND_ERROR; }
    GRAIN_MSG* GetUdpMessage(DWORD) override { return nullptr; }
    HRESULT SetUdpOption(DWORD, DWORD, const void*, DWORD*) override { return E_NOTIMPL; }
    HRESULT GetUdpOption(DWORD, DWORD, void*, DWORD*) override { return E_NOTIMPL; }
    HRESULT CloseUdp(DWORD) override { return S_OK; }
    HRESULT StartPing(DWORD, const GRAIN_NOTIFY*) override { return E_FAIL; }
    HRESULT GetPingResult(DWORD, DWORD*, DWORD*, DWORD* ms) override {
        if (ms != nullptr) *ms = 0xFFFFFFFF;
        return E_FAIL;
    }
    HRESULT StopPing(DWORD, const GRAIN_NOTIFY*) override { return S_OK; }
    HRESULT GetMode(DWORD* mode) override {
        if (mode != nullptr) *mode = 0;
        return S_OK;
    }

private:
    std::mutex m_mu;
    std::map<DWORD, Socket> m_sockets;
};

class NoTimers final : public IWTimerService {
public:
    HRESULT QueryInterface(REFIID, void** out) override {
        if (out != nullptr) *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
};

// The host object: hands out the three services the manager needs.
class Host final : public IUnknown {
public:
    RecordingNetwork network;
    HeapMsgBufferAllocator allocator;
    NoTimers timers;

    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (out == nullptr) return E_POINTER;
        *out = nullptr;
        if (iid == IID_IWNetwork) *out = static_cast<IWNetwork*>(&network);
        if (iid == IID_IWMsgBufferAllocator) *out = static_cast<IWMsgBufferAllocator*>(&allocator);
        if (iid == IID_IWTimerService) *out = static_cast<IWTimerService*>(&timers);
        return *out != nullptr ? S_OK : E_NOINTERFACE;
    }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
};

// A manager in accepting mode: application 7 without a cipher, application 8
// with AES. Its time stands still. It is started once and kept across inputs
// (a start and stop costs far more than an input); an input that used a
// session id gets it restarted, so that every input sees the first session id
// 1 and a finding replays alone as it ran.
struct Side {
    Host host;
    FRAMEWORKSDK::INonDelegatingUnknown* object = nullptr;
    CWSessionManager* manager = nullptr;
    platform::Event event{true, false};

    Side() {
        HRESULT hr = E_FAIL;
        object = CWSessionManager::Create(nullptr, &host, &hr);
        if (object == nullptr) abort();
        object->NonDelegatingAddRef();
        manager = static_cast<CWSessionManager*>(object);
        manager->SetClock([] { return DWORD{100000}; });
        // A new manager's first id follows the tick count; after a stop, ids start at 1.
        if (FAILED(manager->Start(0)) || FAILED(manager->Stop())) abort();
        Start();
    }
    ~Side() {
        manager->Stop();
        object->NonDelegatingRelease();
    }
    void Start() {
        if (FAILED(manager->Start(0))) abort();
        const GRAIN_NOTIFY notify = MakeEventNotify(&event);
        manager->RegisterApplication(7, &notify, 0);
        manager->RegisterApplication(8, &notify, 2);
    }
    // Back to the state of a fresh start when the last input changed it.
    void Reset() {
        if (manager->PeekNextSessionId() == 1 && manager->SessionCount() == 0) return;
        if (FAILED(manager->Stop())) abort();
        Start();
    }
};

struct Outcome {
    std::string sent;
    bool closedByManager = false;
    std::vector<DWORD> kinds;
    std::vector<std::string> data;

    bool operator==(const Outcome& o) const {
        return WithoutAcks(sent) == WithoutAcks(o.sent) && closedByManager == o.closedByManager && kinds == o.kinds &&
               data == o.data;
    }

    // Acknowledgements go out per received read, so whether and how many
    // there are follows the cut; every other packet must be the same.
    static std::string WithoutAcks(const std::string& bytes) {
        std::string other;
        size_t at = 0;
        while (at + kSessionHeadSize <= bytes.size()) {
            const size_t size = (static_cast<uint8_t>(bytes[at]) << 8) | static_cast<uint8_t>(bytes[at + 1]);
            if (size < kSessionHeadSize || at + size > bytes.size()) break;
            const std::string packet = bytes.substr(at, size);
            if ((static_cast<uint8_t>(bytes[at + 4]) >> 4) != kPacketAck) other += packet;
            at += size;
        }
        return other + bytes.substr(at);
    }
};

Outcome Feed(Side& side, DWORD socket, const std::vector<std::vector<BYTE>>& records) {
    RecordingNetwork& net = side.host.network;
    auto deliver = [&](DWORD kind, const std::vector<BYTE>& bytes) {
        // Exactly sized, so that reading past the record is caught.
        std::vector<BYTE> copy(bytes);
        GRAIN_MSG msg{};
        msg.kind = kind;
        msg.socket = socket;
        msg.data = copy.empty() ? nullptr : copy.data();
        msg.length = static_cast<DWORD>(copy.size());
        msg.remoteIp = kPeerIp;
        msg.localIp = kPeerIp;
        msg.remotePort = kPeerPort;
        msg.localPort = kListenPort;
        msg.userData = net.Get(socket).userData;
        int release = 1;
        side.manager->OnTcpRecvComplete(socket, &msg, &release);
        if (release != 1) abort();  // nothing may keep a record it does not own
    };
    deliver(WNET_TCP_ACCEPTED, {});
    for (const auto& r : records) {
        if (net.Get(socket).closed) break;
        deliver(WNET_TCP_DATA, r);
    }
    Outcome out;
    const RecordingNetwork::Socket s = net.Get(socket);
    out.closedByManager = s.closed;
    if (!s.closed) deliver(WNET_TCP_CLOSED, {});
    out.sent = net.Get(socket).sent;
    const DWORD id = net.Get(socket).userData;
    if (id != 0) {
        if (id > 65535) abort();  // no raw application is registered
        while (SESSION_EVENT* e = side.manager->GetSessionEvent(static_cast<WORD>(id))) {
            out.kinds.push_back(e->kind);
            if (e->kind == SESSION_EVENT_DATA) out.data.emplace_back(reinterpret_cast<const char*>(e->data), e->length);
            side.manager->ReleaseSessionEvent(static_cast<WORD>(id), e);
        }
        side.manager->CloseSession(static_cast<WORD>(id));
    }
    net.Forget(socket);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Side whole;
    static Side cut;
    static DWORD nextSocket = 1;

    const CutInput in = SplitCutInput(data, size);
    const std::vector<BYTE>& stream = in.stream;
    const DWORD socket = nextSocket++;
    const Outcome a =
        Feed(whole, socket, stream.empty() ? std::vector<std::vector<BYTE>>{} : std::vector<std::vector<BYTE>>{stream});
    const Outcome b = Feed(cut, socket, in.pieces);
    whole.Reset();
    cut.Reset();
    if (!(a == b)) {
        // Say what differed before stopping, so a finding can be read.
        std::fprintf(stderr, "whole: sent %zu closed %d events %zu data %zu\n", a.sent.size(), a.closedByManager,
                     a.kinds.size(), a.data.size());
        std::fprintf(stderr, "cut:   sent %zu closed %d events %zu data %zu\n", b.sent.size(), b.closedByManager,
                     b.kinds.size(), b.data.size());
        for (const Outcome* o : {&a, &b}) {
            for (unsigned char c : o->sent) std::fprintf(stderr, "%02x", c);
            std::fprintf(stderr, "\n");
        }
        for (DWORD k : a.kinds) std::fprintf(stderr, "whole kind %u\n", static_cast<unsigned>(k));
        for (DWORD k : b.kinds) std::fprintf(stderr, "cut kind %u\n", static_cast<unsigned>(k));
        abort();
    }
    return 0;
}

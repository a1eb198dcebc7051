// A whole sending or receiving transfer fed by a session manager that plays
// the server: any events, with any bytes, on any of its sessions, in any
// order, handled at once on the transfer's thread. Input: a first byte
// choosing the transfer (bit 0: receiver; bit 1: compress or resume; bit 2:
// every other send refused with E_PENDING), then records of a session byte
// (session 1 + b % 4), an event byte (4096 + b % 8) and a 16-bit
// little-endian length with that many bytes of data (for data events). Every
// file the receiver writes must stay inside its folder.
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../../tests/kvlink/heapmsgbuffer.h"
#include "filereceiver.h"
#include "filesender.h"

using namespace kvreelplay;

namespace {

std::string g_dir;

// Runs the handler on the calling thread, before the call returns, so no message waits in a queue.
void AtOnce(MsgHandler* handler, void* param) { handler->HandleMessage(param); }

class ServerSessions : public ISessionManager {
public:
    bool pending = false;

    // Hands out ids 1 to 4, the same range the input's session byte can name, then 0 once they are
    // used up. The notify record is copied because Deliver needs it long after this call.
    WORD CreateSession(const char*, DWORD, WORD, const GRAIN_NOTIFY* notify) override {
        std::lock_guard<std::mutex> lk(m_mu);
        if (m_next > 4 || !notify) return 0;
        m_notify[m_next] = *notify;
        return m_next++;
    }
    HRESULT SendData(WORD, const BYTE* data, DWORD length) override {
        if (!data || length == 0) __builtin_trap();
        std::lock_guard<std::mutex> lk(m_mu);
        // The counter moves only while pending is set, and then the first, third and fifth sends
        // are refused.
        return pending && (++m_sends % 2) ? E_PENDING : S_OK;
    }
    // Moves the event from its session's queue to m_out, where it stays until ReleaseSessionEvent
    // deletes it. The caller gets a pointer into the Held block, which is also the key that finds
    // the block again.
    SESSION_EVENT* GetSessionEvent(WORD id) override {
        std::lock_guard<std::mutex> lk(m_mu);
        auto& q = m_events[id];
        if (q.empty()) return nullptr;
        Held* h = q.front();
        q.pop_front();
        m_out[&h->event] = h;
        return &h->event;
    }
    HRESULT ReleaseSessionEvent(WORD, SESSION_EVENT* e) override {
        std::lock_guard<std::mutex> lk(m_mu);
        auto it = m_out.find(e);
        if (it == m_out.end()) __builtin_trap();  // given back twice, or never handed out
        delete it->second;
        m_out.erase(it);
        ++m_released;
        return S_OK;
    }
    // Queues one event and tells its session's record; waits (bounded) until
    // the transfer took it.
    void Deliver(WORD id, DWORD kind, const uint8_t* data, size_t n) {
        GRAIN_NOTIFY notify{};
        size_t target = 0;
        {
            std::lock_guard<std::mutex> lk(m_mu);
            auto it = m_notify.find(id);
            // Events for a session the transfer has not created are dropped.
            if (it == m_notify.end()) return;
            notify = it->second;
            Held* h = new Held;
            // The bytes are copied before the event is filled in, since the event points into this
            // vector, which must not grow afterwards.
            h->bytes.assign(data, data + n);
            h->event = SESSION_EVENT{
                kind, id, h->bytes.empty() ? nullptr : h->bytes.data(), static_cast<DWORD>(h->bytes.size()), id, 0};
            m_events[id].push_back(h);
            target = ++m_delivered;
        }
        // Called without the lock: the transfer may answer by calling GetSessionEvent or SendData,
        // which take the same non-recursive mutex and would deadlock. That is why the notify
        // record was copied out above.
        GrainNotify(notify, kind, id);
        for (int i = 0; i < 20000; ++i) {
            {
                std::lock_guard<std::mutex> lk(m_mu);
                // Either sign is enough: as many releases as deliveries so far, or an empty queue
                // for this session. In the second case the event may still be in the transfer's
                // hands.
                if (m_released >= target || m_events[id].empty()) return;
            }
            std::this_thread::yield();
        }
    }
    ~ServerSessions() {
        // An event is in a queue or in m_out, never in both, so nothing is deleted twice. The
        // transfer must be gone by now, as it may hold pointers to these events.
        for (auto& q : m_events)
            for (Held* h : q.second) delete h;
        for (auto& o : m_out) delete o.second;
    }

    HRESULT QueryInterface(REFIID, void** out) override {
        if (out) *out = nullptr;
        return E_NOINTERFACE;
    }
    // The counts are constant because the object lives on the stack of the fuzz function, and
    // Release must not delete it.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT Start(DWORD) override { return S_OK; }
    HRESULT Stop() override { return S_OK; }
    DWORD AddUdpListen(DWORD, WORD) override { return 0; }
    HRESULT RemoveUdpListen(DWORD) override { return S_OK; }
    DWORD AddTcpListen(DWORD, WORD) override { return 0; }
    HRESULT RemoveTcpListen(DWORD) override { return S_OK; }
    HRESULT GetListenAddrLink(char*, DWORD*, DWORD, DWORD) override { return E_NOTIMPL; }
    HRESULT RegisterApplication(WORD, const GRAIN_NOTIFY*, BYTE) override { return S_OK; }
    HRESULT UnregisterApplication(WORD) override { return S_OK; }
    HRESULT GetSessionInfo(WORD, SESSION_INFO*) override { return E_NOTIMPL; }
    HRESULT SetSessionNotify(WORD, const GRAIN_NOTIFY*) override { return S_OK; }
    HRESULT SetSessionUserData(WORD, DWORD, DWORD) override { return S_OK; }
    HRESULT SetSessionTimeout(WORD, DWORD) override { return S_OK; }
    HRESULT CloseSession(WORD) override { return S_OK; }

private:
    // Keeps an event and the bytes it points to in one heap block, so both live until the event is
    // given back.
    struct Held {
        SESSION_EVENT event;
        std::vector<uint8_t> bytes;
    };
    std::mutex m_mu;
    WORD m_next = 1;
    std::map<WORD, GRAIN_NOTIFY> m_notify;
    std::map<WORD, std::deque<Held*>> m_events;
    std::map<SESSION_EVENT*, Held*> m_out;
    size_t m_delivered = 0;
    size_t m_released = 0;
    uint32_t m_sends = 0;
};

// Every path below the folder is a plain file or folder inside it.
void CheckInside(const std::string& folder) {
    std::error_code ec;
    // Resolves links in the folder's own path too, so that the prefix compared below has the same
    // form as the resolved entries.
    const auto root = std::filesystem::weakly_canonical(folder, ec);
    // If the receiver created no folder, the iterator's constructor sets the error and the loop is
    // skipped.
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        // The iterator lists a link without entering it; resolving it here shows where it leads.
        // An entry that cannot be resolved gives an empty path, which also traps.
        const auto p = std::filesystem::weakly_canonical(it->path(), ec);
        const std::string a = root.string(), b = p.string();
        if (b.compare(0, a.size(), a) != 0) __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* tmp = getenv("TMPDIR");
    std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/transfersessionXXXXXX";
    if (!mkdtemp(&templ[0])) __builtin_trap();
    g_dir = templ;
    std::filesystem::create_directories(g_dir + "/src/sub");
    for (const char* name : {"/src/a.txt", "/src/b.bin", "/src/sub/c.txt"}) {
        FILE* f = std::fopen((g_dir + name).c_str(), "wb");
        if (!f) __builtin_trap();
        // The content cycles through 0 to 250, so byte 251 is 0 again.
        for (int i = 0; i < 70000; ++i) std::fputc(i % 251, f);
        std::fclose(f);
    }
    atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(g_dir, ec);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (g_dir.empty()) LLVMFuzzerInitialize(nullptr, nullptr);
    if (size < 1 || size > 200000) return 0;
    std::error_code ec;
    const std::string dst = g_dir + "/dst";
    // Clears what the previous input left, so the check at the end sees only this run's files.
    std::filesystem::remove_all(dst, ec);
    ServerSessions sessions;
    sessions.pending = (data[0] & 4) != 0;
    HeapMsgBufferAllocator buffers;
    const GUID guid{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    const GRAIN_NOTIFY owner{};
    {
        // The inner block destroys the transfer before the session manager and the allocator it
        // was bound to, and before the folder is checked.
        std::unique_ptr<CFileTransfer> transfer;
        if (data[0] & 1) {
            auto* r = new CFileReceiver;
            // The unique_ptr owns the object from here on; the raw pointer stays for calls the
            // base class may not have.
            transfer.reset(r);
            if (!r->Bind(&sessions, &buffers, &AtOnce)) __builtin_trap();
            // The first byte 3, for example, selects a receiver with this flag set: (3 >> 1) & 1
            // is 1.
            if (FAILED(r->StartReceive(guid, 1, 2, 3, 31, "TCP:127.0.0.1:1", dst, u"", (data[0] >> 1) & 1, owner)))
                __builtin_trap();
        } else {
            auto* s = new CFileSender;
            transfer.reset(s);
            if (!s->Bind(&sessions, &buffers, &AtOnce)) __builtin_trap();
            if (FAILED(
                    s->StartSend(guid, 1, 2, 3, 31, "TCP:127.0.0.1:1", (data[0] >> 1) & 1, g_dir + "/src", u"", owner)))
                __builtin_trap();
        }
        size_t at = 1;
        // A record needs its four header bytes; a shorter tail is ignored.
        while (at + 4 <= size) {
            const WORD id = static_cast<WORD>(1 + data[at] % 4);
            const DWORD kind = 4096 + data[at + 1] % 8;
            // The length is cut to what is left: bytes 05 01 mean 261, but with 10 bytes remaining
            // n is 10. This keeps the read inside the input and leaves "at" no further than size.
            const size_t n = std::min<size_t>(data[at + 2] | (data[at + 3] << 8), size - at - 4);
            // Other events are delivered without data, yet their n bytes are still skipped below,
            // so the next record starts in the same place whatever the kind.
            sessions.Deliver(id, kind, data + at + 4, kind == SESSION_EVENT_DATA ? n : 0);
            at += 4 + n;
        }
        // Both calls come while the session manager still exists, since the transfer may use it as
        // it shuts down.
        transfer->Retire();
        transfer->Stop();
    }
    CheckInside(dst);
    return 0;
}

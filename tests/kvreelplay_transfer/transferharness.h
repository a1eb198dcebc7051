// A file-transfer road for the tests: the real host with Kvlink32 and
// Kvreelplay loaded, a session manager, the local transfer server in-process
// on a loopback port, and an owner record that keeps every event. Handlers run
// either on this thread's Qt event loop (as the client's user-interface
// thread runs them) or at once on the transfer's thread.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "eventwait.h"
#include "kvlink/isessionmanager.h"
#include "kvreelplay/ikvreelplay2.h"
#include "nexel32/host.h"
#include "nexel32/icomponentfactory.h"
#include "nexel32/imsgbuffer.h"
#include "transferpeer.h"
#include "velmora_test_paths.h"

namespace reeltest {

// Gives a test all it needs to run file transfers and see how they ended. Road builds the host,
// session manager, transfer component and peer server in that order; a test checks Ready() before
// Upload or Download, because these use the component pointer directly. Both pass the record of
// Road's Owner, whose callback finds the Owner by key and appends the event under a lock, and
// WaitEnded waits on those events. The Marshal value picks how handlers run: queued on the Qt
// loop, or directly on the calling thread.
enum class Marshal { QtLoop, AtOnce };

// The call is queued even when made from the application's own thread, so HandleMessage does not
// run inside it. Both pointers are captured bare and must stay valid until the loop reaches them.
inline void RunOnQtLoop(MsgHandler* handler, void* param) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [handler, param] { handler->HandleMessage(param); }, Qt::QueuedConnection);
}
inline void RunAtOnce(MsgHandler* handler, void* param) { handler->HandleMessage(param); }

struct Event {
    DWORD event;
    int id;
    uint16_t index;
};

// The owner's record of kind 5: every event kept in order.
class Owner {
public:
    // The record carries this key and not the object's address, so an event that comes after the
    // Owner is gone finds no entry instead of a dead pointer.
    Owner() {
        std::lock_guard<std::mutex> lk(Mu());
        m_key = NextKey()++;
        All()[m_key] = this;
    }
    ~Owner() {
        std::lock_guard<std::mutex> lk(Mu());
        All().erase(m_key);
    }
    GRAIN_NOTIFY Record() const { return MakeCallbackNotify(&Owner::Proc, 7000, m_key); }
    std::vector<Event> Events() {
        std::lock_guard<std::mutex> lk(m_mu);
        return m_events;
    }
    // An id of 0 matches any transfer. The count runs over a copy, so m_mu is not held during it.
    size_t Count(DWORD event, int id = 0) {
        size_t n = 0;
        for (const Event& e : Events())
            if (e.event == event && (id == 0 || e.id == id)) ++n;
        return n;
    }
    // True after a failure as well as a success. Events are not removed, so once true it stays
    // true.
    bool Ended(int id) { return Count(TRANSFER_COMPLETE, id) + Count(TRANSFER_FAILED, id) > 0; }

private:
    static std::mutex& Mu() {
        static std::mutex mu;
        return mu;
    }
    static std::map<DWORD, Owner*>& All() {
        static std::map<DWORD, Owner*> all;
        return all;
    }
    static DWORD& NextKey() {
        static DWORD key = 1;
        return key;
    }
    // The registry lock is held to the end, so ~Owner, which needs it, cannot finish while an
    // event is being appended. The lock order is registry first, then m_mu; code taking them the
    // other way round could deadlock.
    static HRESULT Proc(const void*, DWORD, WPARAM event, LPARAM id, DWORD index, DWORD userData) {
        std::lock_guard<std::mutex> lk(Mu());
        auto it = All().find(userData);
        if (it == All().end()) return E_FAIL;
        std::lock_guard<std::mutex> lk2(it->second->m_mu);
        it->second->m_events.push_back({static_cast<DWORD>(event), static_cast<int>(id), static_cast<uint16_t>(index)});
        return S_OK;
    }

    DWORD m_key = 0;
    std::mutex m_mu;
    std::vector<Event> m_events;
};

// The same seed gives the same bytes, so a test can rebuild the expected content. The compressible
// form cycles through a 13-character text and changes it per 4096-byte block: with seed 0, byte
// 4096 picks index 1, 'e', and block 1 turns it into 'd'.
inline std::string Bytes(size_t n, unsigned seed, bool compressible = false) {
    std::string s(n, '\0');
    std::mt19937 rng(seed);
    for (size_t i = 0; i < n; ++i)
        s[i] = compressible ? static_cast<char>("velmora file "[(i + seed) % 13] ^ ((i / 4096) & 3))
                            : static_cast<char>(rng());
    return s;
}

// The temporary stream dies at the end of its statement, so the file is closed before the function
// returns.
inline void WriteFile(const std::string& path, const std::string& data) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << data;
}

// A file that cannot be opened reads as an empty string, just like an empty file.
inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A private folder of the test, removed at the end.
class TempDir {
public:
    TempDir() {
        const char* tmp = getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kvreel-test-XXXXXX";
        // mkdtemp writes the chosen name over the X characters, so it needs a writable buffer with
        // a closing zero. On failure m_path stays empty.
        std::vector<char> b(pattern.begin(), pattern.end());
        b.push_back('\0');
        if (mkdtemp(b.data())) m_path = b.data();
    }
    ~TempDir() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    const std::string& path() const { return m_path; }
    std::string operator/(const std::string& tail) const { return m_path + "/" + tail; }

private:
    std::string m_path;
};

class Road {
public:
    // A failed step leaves its pointer null or peerUp false, and Ready() shows it. The session
    // manager is started before Init hands it to the transfer component.
    explicit Road(Marshal marshal) : m_marshal(marshal) {
        nexel32::HostOptions options;
        options.pluginFolders = {testpaths::BinDir()};
        if (FAILED(nexel32::CreateComponentFactory(options, &factory))) return;
        factory->CreateComponent(CLSID_SessionManager2, IID_ISessionManager2, nullptr,
                                 reinterpret_cast<void**>(&sessions));
        if (sessions) sessions->Start(0);
        factory->CreateComponent(CLSID_Kvreelplay, IID_IKvreelplay2, nullptr, reinterpret_cast<void**>(&reelplay));
        if (reelplay && sessions) reelplay->Init(sessions, marshal == Marshal::QtLoop ? &RunOnQtLoop : &RunAtOnce);
        std::filesystem::create_directories(store / "sets");
        peer = std::make_unique<transferpeer::TransferPeer>(factory);
        transferpeer::Options po;
        po.storeFolder = store / "sets";
        peerUp = peer->Start(po);
        address = peer->AddrLink();
    }
    // The transfer component goes first, while the peer and the sessions are still up. The factory
    // goes last, since the peer was given it and the other components came from it.
    ~Road() {
        if (reelplay) reelplay->Release();
        // Handlers still queued on the loop find no transfer.
        testsupport::FlushDeferredDeletes();
        if (peer) peer->Stop();
        peer.reset();
        if (sessions) {
            sessions->Stop();
            sessions->Release();
        }
        if (factory) factory->Release();
    }
    bool Ready() const { return factory && sessions && reelplay && peerUp; }

    int Upload(const GUID& guid, const std::string& source, bool compress, const std::u16string& mainName = u"") {
        const std::u16string src = U16(source);
        const GRAIN_NOTIFY record = owner.Record();
        return reelplay->CreateSender(&guid, 1001, kCheck, 31, address.c_str(), compress ? 1 : 0, src.c_str(),
                                      mainName.empty() ? nullptr : mainName.c_str(), &record, nullptr);
    }
    int Download(const GUID& guid, const std::string& folder, uint32_t resume = 0, const std::u16string& saveAs = u"") {
        const std::u16string dst = U16(folder);
        const GRAIN_NOTIFY record = owner.Record();
        return reelplay->CreateReceiver(&guid, 1002, kCheck, 31, address.c_str(), dst.c_str(),
                                        saveAs.empty() ? nullptr : saveAs.c_str(), resume, &record, nullptr);
    }
    // Returns true for a failed transfer too, so check for TRANSFER_COMPLETE separately. An id of
    // 0 would accept the end of any transfer.
    bool WaitEnded(int id) {
        return testsupport::WaitUntil([&] { return owner.Ended(id); });
    }

    // Widens byte by byte without decoding UTF-8, so it suits ASCII paths.
    static std::u16string U16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

    static constexpr uint32_t kCheck = 0x01020304;
    Marshal m_marshal;
    IComponentFactory* factory = nullptr;
    ISessionManager2* sessions = nullptr;
    IKvreelplay2* reelplay = nullptr;
    TempDir store;
    std::unique_ptr<transferpeer::TransferPeer> peer;
    bool peerUp = false;
    std::string address;
    Owner owner;
};

inline GUID MakeGuid(uint32_t n) { return GUID{n, 0x4455, 0x6677, {0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF}}; }

}  // namespace reeltest

// The file manager on a test bench: made directly (not through the module)
// on a stand-in host whose only component is a recording transfer component,
// with the real Kvlink32 session manager and the local file-list server on
// loopback. Sink and owners record what they hear.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "cfilemanager.h"
#include "eventwait.h"
#include "fakereelplay.h"
#include "filepeer.h"
#include "kvlink/isessionmanager.h"
#include "nexel32/host.h"
#include "nexel32/icomponentfactory.h"
#include "velmora_test_paths.h"

namespace kvdoctest {

// Builds a file manager whose surroundings a test controls, and records what it reports. Bench
// takes a real session manager from a real host, starts the list server, then creates the manager
// on FakeHost, with ManualTicks as its clock. Results come back through callbacks into Sink and
// Owner, which lock their records so that the test thread can poll them. A test calls InitManager,
// then LoginAs, then waits with LoggedIn or Until.
inline std::string U8(const std::u16string& s) { return QString::fromStdU16String(s).toStdString(); }

// The host the file manager is made on: it offers the transfer component only.
class FakeHost : public IComponentFactory {
public:
    FakeReelplay reelplay;
    // Set to a failure code, this makes each component request fail with that code, which lets a
    // test see how Init passes it on.
    HRESULT createResult = S_OK;
    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (iid == IID_IComponentFactory || iid == IID_IUnknown) {
            *out = static_cast<IComponentFactory*>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // Nothing is counted: the host is a member of the fixture and lives until after TearDown has
    // dropped the manager.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT CreateComponent(REFCLSID clsid, REFIID, IUnknown*, void** out) override {
        *out = nullptr;
        // The forced failure is checked before the class id, so it wins even for the transfer
        // component.
        if (FAILED(createResult)) return createResult;
        if (!(clsid == CLSID_Kvreelplay)) return REGDB_E_CLASSNOTREG;
        *out = static_cast<IKvreelplay2*>(&reelplay);
        return S_OK;
    }
};

// The core's list callback: every call as a line.
class Sink : public IFileListNotify {
public:
    // Guards calls and added. It is not recursive, so a test that locks it to read added must not
    // call Calls, Count or LastLogin meanwhile.
    std::mutex mu;
    std::vector<std::string> calls;
    std::vector<WFILELISTITEM> added;

    void Note(const std::string& line) {
        std::lock_guard<std::mutex> lk(mu);
        calls.push_back(line);
    }
    long OnAddFile(const WFILELISTITEM* i) override {
        {
            // The inner block releases the lock before Note takes it again. The item is stored
            // before its line, so once Count("AddFile") is 1, added[0] is there.
            std::lock_guard<std::mutex> lk(mu);
            added.push_back(*i);
        }
        Note("AddFile " + U8(i->FileDisplayName));
        return 0;
    }
    long OnDelFile(const GUID*) override {
        Note("DelFile");
        return 0;
    }
    long OnAddDir(const WFILELISTITEM* i) override {
        Note("AddDir " + U8(i->FileDisplayName));
        return 0;
    }
    long OnDelDir(const GUID*) override {
        Note("DelDir");
        return 0;
    }
    // The result is written in decimal: 0x2002 appears as "Rename Gone 8194".
    long OnRenameRep(const GUID&, const char16_t* n, WORD r) override {
        Note("Rename " + U8(n) + " " + std::to_string(r));
        return 0;
    }
    long OnMoveFileRep(const GUID&, const GUID&, WORD r) override {
        Note("Move " + std::to_string(r));
        return 0;
    }
    long OnLoginResult(DWORD u, BYTE right, int e, DWORD r) override {
        // The result code comes last, as in "Login 1001 1 1 0"; LoggedIn relies on that position.
        Note("Login " + std::to_string(u) + " " + std::to_string(right) + " " + std::to_string(e) + " " +
             std::to_string(r));
        return 0;
    }
    std::vector<std::string> Calls() {
        std::lock_guard<std::mutex> lk(mu);
        return calls;
    }
    size_t Count(const std::string& prefix) {
        size_t n = 0;
        // Calls returns a copy, so the loop runs without the lock. Only the start of a line is
        // compared: "Add" would count both AddFile and AddDir lines.
        for (const std::string& c : Calls()) n += c.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }
    std::string LastLogin() {
        std::string last;
        for (const std::string& c : Calls())
            if (c.rfind("Login", 0) == 0) last = c;
        return last;
    }
};

// A task owner of kind 5: every event (event, task id, param, message, extra value).
struct OwnerEvent {
    DWORD event, task, param, message, extra;
};
// An event carries a DWORD rather than a pointer, so each owner registers itself under a number
// that Proc looks up.
class Owner {
public:
    Owner() {
        std::lock_guard<std::mutex> lk(Mu());
        // Keys count up from 1 and are not handed out again when an owner goes, so a late event
        // cannot reach a newer owner by mistake.
        m_key = ++Next();
        All()[m_key] = this;
    }
    ~Owner() {
        std::lock_guard<std::mutex> lk(Mu());
        All().erase(m_key);
    }
    GRAIN_NOTIFY Record() const { return MakeCallbackNotify(&Owner::Proc, 7007, m_key); }
    std::vector<OwnerEvent> Events() {
        std::lock_guard<std::mutex> lk(m_mu);
        return m_events;
    }
    std::vector<DWORD> Codes() {
        std::vector<DWORD> out;
        for (const auto& e : Events()) out.push_back(e.event);
        return out;
    }
    bool Has(DWORD event) {
        for (const auto& e : Events())
            if (e.event == event) return true;
        return false;
    }
    // Runs in the callback, on the component thread.
    std::function<void(const OwnerEvent&)> onEvent;

private:
    // Function-local statics give all owners one registry, created on first use without a separate
    // source file.
    static std::mutex& Mu() {
        static std::mutex m;
        return m;
    }
    static std::map<DWORD, Owner*>& All() {
        static std::map<DWORD, Owner*> a;
        return a;
    }
    static DWORD& Next() {
        static DWORD n = 0;
        return n;
    }
    static HRESULT Proc(const void*, DWORD message, WPARAM event, LPARAM task, DWORD param, DWORD extra) {
        Owner* self = nullptr;
        {
            std::lock_guard<std::mutex> lk(Mu());
            auto it = All().find(extra);
            // An event for an owner already destroyed is refused and not recorded.
            if (it == All().end()) return E_FAIL;
            self = it->second;
        }
        const OwnerEvent e{static_cast<DWORD>(event), static_cast<DWORD>(task), param, message, extra};
        {
            std::lock_guard<std::mutex> lk(self->m_mu);
            self->m_events.push_back(e);
        }
        // Called with both locks released, so the handler may itself use Events, Codes or Has.
        if (self->onEvent) self->onEvent(e);
        return S_OK;
    }
    DWORD m_key = 0;
    std::mutex m_mu;
    std::vector<OwnerEvent> m_events;
};

// A clock the test moves.
struct ManualTicks {
    // Atomic because the test moves it while the component thread may be reading it.
    std::atomic<DWORD> now{1000};
    std::function<DWORD()> Clock() {
        // Captures this, so the ticks object must outlive the manager holding the clock.
        return [this] { return now.load(); };
    }
};

class Bench : public ::testing::Test {
protected:
    // A failed ASSERT ends SetUp early, yet TearDown still runs; that is why TearDown checks its
    // pointers.
    void SetUp() override {
        nexel32::HostOptions options;
        options.pluginFolders = {testpaths::BinDir()};
        ASSERT_TRUE(SUCCEEDED(nexel32::CreateComponentFactory(options, &m_realHost)));
        ASSERT_TRUE(SUCCEEDED(m_realHost->CreateComponent(CLSID_SessionManager2, IID_ISessionManager2, nullptr,
                                                          reinterpret_cast<void**>(&m_sessions))));
        ASSERT_TRUE(SUCCEEDED(m_sessions->Start(0)));
        std::string error;
        ASSERT_TRUE(m_config.Load(testpaths::DemoConfig(), &error)) << error;
        m_peer = std::make_unique<filepeer::FilePeer>(m_realHost, m_config);
        filepeer::Options po;
        po.transferAddr = "TCP:127.0.0.1:9";
        po.transferAppId = 31;
        ASSERT_TRUE(m_peer->Start(po));
        MakeManager();
    }
    void TearDown() override {
        // The manager goes first, since it uses the sessions and the peer; the real host that
        // supplied them is released last.
        DropManager();
        if (m_peer) m_peer->Stop();
        m_peer.reset();
        if (m_sessions) {
            m_sessions->Stop();
            m_sessions->Release();
        }
        if (m_realHost) m_realHost->Release();
    }
    void MakeManager() {
        HRESULT hr = E_FAIL;
        m_object = CFileManager::Create(nullptr, &m_host, &hr);
        ASSERT_TRUE(m_object);
        // This is the bench's own reference, given back in DropManager.
        m_object->NonDelegatingAddRef();
        void* p = nullptr;
        ASSERT_EQ(S_OK, m_object->NonDelegatingQueryInterface(IID_IFileManager, &p));
        // The void pointer must first become the interface type it was queried as; only then can
        // the cast down adjust the address correctly.
        fm = static_cast<CFileManager*>(static_cast<IFileManager*>(p));
        // Gives back the reference the query added. From here fm is a borrowed pointer, valid as
        // long as m_object is held.
        fm->Release();
        fm->SetClock(ticks.Clock());
    }
    void DropManager() {
        // Clearing both pointers makes a second call harmless, so a test may drop the manager
        // before TearDown does.
        if (m_object) m_object->NonDelegatingRelease();
        m_object = nullptr;
        fm = nullptr;
    }
    // Left out of SetUp so that tests can also try calls on a manager not yet initialised.
    HRESULT InitManager() { return fm->Init(m_sessions, nullptr, 0, 0); }
    std::string Addr() const { return m_peer->AddrLink(); }
    // Logs in to room 5001 as a guest (or an account) and waits for the answer.
    HRESULT LoginAs(const char* name, DWORD type, const char* password = nullptr, const char* roomPassword = nullptr,
                    DWORD room = 5001) {
        const std::u16string wide = QString::fromUtf8(name).toStdU16String();
        // The return value covers only the start of the login; the outcome reaches sink later.
        return fm->Login(m_peer->AppId(), Addr().c_str(), "1", room, type, "node-1", wide.c_str(), password,
                         roomPassword, &sink);
    }
    bool LoggedIn() {
        // Compares the last two characters, space included, so a result of 10 does not pass as 0.
        // An earlier Login line already satisfies the wait, so for a repeated login wait for the
        // exact line with Until.
        return testsupport::WaitUntil([&] { return sink.Count("Login") > 0; }, 10000) && sink.LastLogin().size() > 2 &&
               sink.LastLogin().substr(sink.LastLogin().size() - 2) == " 0";
    }
    bool Until(const std::function<bool()>& pred) { return testsupport::WaitUntil(pred, 10000); }
    // Waits until the component thread has looked at the time again.
    void AdvanceAndLook(DWORD ms) {
        // Time moves before the check is requested. Advancing by the time-out minus 1 and then by
        // 1 tests the exact limit without real waiting.
        ticks.now += ms;
        fm->CheckTimeNow();
    }

    FakeHost m_host;
    IComponentFactory* m_realHost = nullptr;
    ISessionManager2* m_sessions = nullptr;
    conferencepeer::ConferencePeerConfig m_config;
    std::unique_ptr<filepeer::FilePeer> m_peer;
    FRAMEWORKSDK::INonDelegatingUnknown* m_object = nullptr;
    CFileManager* fm = nullptr;
    Sink sink;
    ManualTicks ticks;
};

}  // namespace kvdoctest

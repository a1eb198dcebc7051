// Any frame from the file server through unframing, parsing and dispatch
// into a logged-in file manager that has uploads and downloads under way.
// Whatever the frame, every entry the core is given has its texts
// terminated within their fields, a rename's name fits its buffer, and no
// trace line carries a password.
#include <stdlib.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>

#include "cfilemanager.h"
#include "kvdocstore/fakereelplay.h"
#include "kvdocstore/fakesessions.h"
#include "nexel32/icomponentfactory.h"
#include "nexel32/ilogservice.h"
#include "sdk/tracelog.h"

namespace {

const char kPassword[] = "fuzz-user-secret";
const char kRoomPassword[] = "fuzz-room-secret";

// The host: a stand-in transfer component, and trace lines checked.
class Host : public IComponentFactory, public ILogService, public ILogger, public ILogRecord {
public:
    // Held from CreateRecord to Finish, so the pieces of two threads' records cannot mix in text.
    std::mutex mu;
    std::string text;
    kvdoctest::FakeReelplay reelplay;

    // Each interface is reached through an explicit cast, because the bases lie at different
    // addresses within the object and a bare this would be the wrong pointer for some of them.
    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (iid == IID_ILogService) {
            *out = static_cast<ILogService*>(this);
            return S_OK;
        }
        if (iid == IID_IComponentFactory || iid == IID_IUnknown) {
            *out = static_cast<IComponentFactory*>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The counts are constant because the host is a global object that no Release may destroy.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT CreateComponent(REFCLSID clsid, REFIID, IUnknown*, void** out) override {
        *out = nullptr;
        // Only the transfer component can be created, and each request gets the same member
        // object, which lives as long as the host.
        if (!(clsid == CLSID_Kvreelplay)) return REGDB_E_CLASSNOTREG;
        *out = static_cast<IKvreelplay2*>(&reelplay);
        return S_OK;
    }
    ILogger* GetLogger() override { return this; }
    HRESULT SetModuleLevel(const char*, int) override { return S_OK; }
    int GetModuleLevel(const char*) override { return LOG_LEVEL_DEBUG; }
    DWORD RegisterModule(const char*) override { return 1; }
    void UnregisterModule(DWORD) override {}
    int GetLevel(DWORD) override { return LOG_LEVEL_DEBUG; }
    // Locks the mutex that Finish unlocks. A record that is never finished would block the next
    // one.
    ILogRecord* CreateRecord(DWORD, int, const char*, int) override {
        mu.lock();
        return this;
    }
    // Pieces are appended, so a password spread over several calls is still found. Each piece is
    // cut at 2047 characters.
    void FormatV(const char* format, va_list args) override {
        char line[2048];
        std::vsnprintf(line, sizeof(line), format, args);
        text += line;
    }
    // The search must come before the clear, and both before the unlock, after which another
    // thread may start its record.
    void Finish() override {
        if (text.find(kPassword) != std::string::npos || text.find(kRoomPassword) != std::string::npos)
            __builtin_trap();
        text.clear();
        mu.unlock();
    }
};

// The array's size is deduced from its type, so the scan stays inside the field and a plain
// pointer does not compile.
template <size_t N>
void Terminated(const char16_t (&field)[N]) {
    for (size_t i = 0; i < N; ++i)
        if (field[i] == 0) return;
    __builtin_trap();
}

class Sink : public IFileListNotify {
public:
    long OnAddFile(const WFILELISTITEM* i) override { return Check(i); }
    long OnDelFile(const GUID* id) override { return id ? 0 : Trap(); }
    long OnAddDir(const WFILELISTITEM* i) override { return Check(i); }
    long OnDelDir(const GUID* id) override { return id ? 0 : Trap(); }
    long OnRenameRep(const GUID&, const char16_t* name, WORD) override {
        if (!name) return Trap();
        // The name arrives without a size, so it is counted up to its terminator: 255 units pass,
        // 256 trap.
        size_t n = 0;
        while (name[n]) ++n;
        return n <= 255 ? 0 : Trap();
    }
    long OnMoveFileRep(const GUID&, const GUID&, WORD) override { return 0; }
    long OnLoginResult(DWORD, BYTE, int, DWORD) override { return 0; }

private:
    // Never returns; the long return type lets it stand in the callbacks' return expressions.
    static long Trap() { __builtin_trap(); }
    static long Check(const WFILELISTITEM* i) {
        if (!i) return Trap();
        Terminated(i->FileDisplayName);
        Terminated(i->FileName);
        Terminated(i->FileExName);
        Terminated(i->FileUrl);
        // Searched as bytes, since Terminated takes only char16_t arrays.
        if (std::memchr(i->ServerAddrLink, 0, sizeof(i->ServerAddrLink)) == nullptr) return Trap();
        return 0;
    }
};

Host g_host;
Sink g_sink;
kvdoctest::FakeSessions g_sessions;
CFileManager* g_manager = nullptr;
CFileMgrMsgProcessor* g_processor = nullptr;

// Only the first field varies, so distinct numbers give distinct ids that an input can name.
GUID Guid(uint32_t n) { return GUID{n, 0x1234, 0x4567, {0x89, 0xAB, 0xCD, 0xEF, 0x01, 0x23, 0x45, 0x67}}; }

HRESULT Ignore(const void*, DWORD, WPARAM, LPARAM, DWORD, DWORD) { return S_OK; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Makes a second call harmless to the state built by the first.
    if (g_manager) return 0;
    IUnknown* host = static_cast<IComponentFactory*>(&g_host);
    // Bound before the manager is created, so that traces from its creation and login can already
    // reach the host's check.
    FRAMEWORKSDK::BindTraceLogger(host, "Kvdocstore", 0);
    HRESULT hr = E_FAIL;
    FRAMEWORKSDK::INonDelegatingUnknown* object = CFileManager::Create(nullptr, host, &hr);
    if (!object) __builtin_trap();
    object->NonDelegatingAddRef();  // kept for the process's life
    g_manager = static_cast<CFileManager*>(object);
    g_manager->SetClock([] { return DWORD(1000); });  // no time-out ever falls due
    g_sessions.nextSession = 7;
    if (g_manager->Init(&g_sessions, nullptr, 0, 0) != S_OK) __builtin_trap();
    // These are the two passwords that Host::Finish searches for in each record.
    if (g_manager->Login(32, "TCP:127.0.0.1:1", "1", 5001, 1, "node", u"alice", kPassword, kRoomPassword, &g_sink) != 0)
        __builtin_trap();
    g_manager->OnLoginRep(1001, 0, 1, 1);
    // Tasks the messages may name: uploads and downloads waiting for answers.
    const char* tmp = getenv("TMPDIR");
    const std::string file = std::string(tmp && *tmp ? tmp : "/tmp") + "/filelist_msg_fuzz.pdf";
    // The temporary stream closes at the end of this statement, so the content is written before
    // SaveFile is given the path.
    std::ofstream(file) << "some bytes";
    // Each byte becomes one char16_t, which is right for an ASCII path.
    const std::u16string path(file.begin(), file.end());
    const GRAIN_NOTIFY owner = MakeCallbackNotify(&Ignore, 1, 0);
    for (uint32_t n = 1; n <= 3; ++n) {
        const GUID up = Guid(n);
        // Uploads get ids 1 to 3 and downloads 17 to 19, so the two sets never overlap.
        const GUID down = Guid(n + 16);
        WFILELISTITEM record{};
        record.Guid = up;
        g_manager->SaveFile(&record, path.c_str(), nullptr, &owner);
        g_manager->RecvFile(&down, 5, 31, "TCP:127.0.0.1:1", u"/nonexistent", nullptr, 0, &owner);
    }
    g_processor = new CFileMgrMsgProcessor;
    g_processor->Init(&g_sessions, g_manager);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // For a driver that does not call the initializer itself.
    if (!g_manager) LLVMFuzzerInitialize(nullptr, nullptr);
    // The manager and its tasks persist between inputs, so a result can depend on the frames
    // processed before.
    g_processor->ProcessMsg(data, static_cast<DWORD>(size));
    return 0;
}

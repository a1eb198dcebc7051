// The Kvreelplay module through the real host: the class table, creation,
// Init's checks, the numbering of transfers and the neutral answers for
// numbers it does not know; and how an owner's record receives an event.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "kvlink/isessionmanager.h"
#include "kvreelplay/ikvreelplay2.h"
#include "nexel32/host.h"
#include "nexel32/icomponentfactory.h"
#include "nexel32/kvpluginentry.h"
#include "platform/threadmsg.h"
#include "velmora_test_paths.h"

// None of the transfer parts' names are used here; the folder's other sources
// read them through this directive, and with the same one this source compiles
// as one object with them.
namespace kvreelplay {}
using namespace kvreelplay;

namespace {

// Each test gets both components the way a host makes them, through a factory that looks for
// plugins in the test binary folder. If an ASSERT in SetUp fails, the test body is skipped but
// TearDown still runs, so the pointers start as null and are checked before Release.
class ReelplayThroughHost : public ::testing::Test {
protected:
    void SetUp() override {
        nexel32::HostOptions options;
        options.pluginFolders = {testpaths::BinDir()};
        ASSERT_EQ(S_OK, nexel32::CreateComponentFactory(options, &factory));
        ASSERT_EQ(S_OK, factory->CreateComponent(CLSID_Kvreelplay, IID_IKvreelplay2, nullptr,
                                                 reinterpret_cast<void**>(&reelplay)));
        ASSERT_EQ(S_OK, factory->CreateComponent(CLSID_SessionManager2, IID_ISessionManager2, nullptr,
                                                 reinterpret_cast<void**>(&sessions)));
    }
    void TearDown() override {
        // The components go before the factory that made them.
        if (reelplay) reelplay->Release();
        if (sessions) sessions->Release();
        if (factory) factory->Release();
    }

    IComponentFactory* factory = nullptr;
    IKvreelplay2* reelplay = nullptr;
    ISessionManager2* sessions = nullptr;
};

// Stands for an object that is not a session manager. It lives on the test's stack, so AddRef and
// Release return a fixed count and nothing ever deletes it.
struct NoInterfaces : IUnknown {
    HRESULT QueryInterface(REFIID, void** out) override {
        if (out) *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
};

// The value does not matter, only that the pointer to it is not null.
const GUID kAnyGuid = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};

}  // namespace

TEST(ReelplayModule, EntryGivesOneClassAndTheVersion) {
    // RTLD_NOW resolves the functions at load, so an undefined one fails here and not at a later
    // call.
    void* module = dlopen(testpaths::BinDir("/Kvreelplay.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    auto kvDll = reinterpret_cast<HRESULT (*)(KvPluginEntry*)>(dlsym(module, "KvDll"));
    ASSERT_NE(kvDll, nullptr);
    KvPluginEntry entry{};
    // The size is filled in before the call. The rest of the entry is zero, so the functions used
    // below can only come from KvDll.
    entry.cbSize = sizeof(KvPluginEntry);
    ASSERT_EQ(kvDll(&entry), S_OK);
    const KvClassEntry* table = nullptr;
    DWORD count = 0;
    ASSERT_EQ(entry.GetClassTable(&table, &count), S_OK);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(std::u16string(table[0].name), u"Kvreelplay");
    EXPECT_EQ(*table[0].clsid, CLSID_Kvreelplay);
    // The 9 proves that GetVersion writes the third value, as a 0 is expected afterwards.
    DWORD version = 0, revision = 0, reserved = 9;
    entry.GetVersion(&version, &revision, &reserved);
    EXPECT_EQ(version, 0x01000001u);
    EXPECT_EQ(revision, 1u);
    EXPECT_EQ(reserved, 0u);
    // Without a host object nothing is made.
    void* out = nullptr;
    EXPECT_TRUE(FAILED(entry.CreateInstance(&CLSID_Kvreelplay, &IID_IKvreelplay2, nullptr, nullptr, &out)));
    EXPECT_EQ(out, nullptr);
    // S_OK means that the failed creation left no object behind. The entry's functions and the
    // class table belong to the module, so neither may be used after dlclose.
    EXPECT_EQ(entry.CanUnloadNow(), S_OK);
    dlclose(module);
}

TEST_F(ReelplayThroughHost, InitTakesTheSessionManagerOnly) {
    NoInterfaces other;
    EXPECT_EQ(reelplay->Init(nullptr, nullptr), E_POINTER);
    EXPECT_EQ(reelplay->Init(&other, nullptr), E_NOINTERFACE);
    EXPECT_EQ(reelplay->Init(sessions, nullptr), S_OK);
    void* again = nullptr;
    ASSERT_EQ(reelplay->QueryInterface(IID_IKvreelplay2, &again), S_OK);
    EXPECT_EQ(again, reelplay);
    // Gives back the reference that QueryInterface added; the fixture's own one is left for
    // TearDown.
    reelplay->Release();
    EXPECT_EQ(reelplay->QueryInterface(IID_IKvreelplay2, nullptr), E_POINTER);
}

TEST_F(ReelplayThroughHost, NullArgumentsConsumeNoNumberAndUnknownNumbersAreNeutral) {
    ASSERT_EQ(reelplay->Init(sessions, nullptr), S_OK);
    const GRAIN_NOTIFY owner = MakeThreadNotify(platform::CurrentThreadId(), 1125);
    // This call passes null where the next one gives the TCP string, and the next one passes null
    // for the GUID.
    EXPECT_EQ(reelplay->CreateSender(&kAnyGuid, 1, 2, 3, nullptr, 0, u"/tmp/x", u"x", &owner, nullptr), E_POINTER);
    EXPECT_EQ(reelplay->CreateSender(nullptr, 1, 2, 3, "TCP:127.0.0.1:1", 0, u"/tmp/x", u"x", &owner, nullptr),
              E_POINTER);
    EXPECT_EQ(reelplay->CreateReceiver(&kAnyGuid, 1, 2, 3, "TCP:127.0.0.1:1", u"/tmp", nullptr, 0, nullptr, nullptr),
              E_POINTER);
    TransferFileInfo info{};
    uint32_t total = 1, done = 1;
    char16_t name[8] = {u'z'};
    // Number 1 is looked up after the three refused calls, so a transfer they had left under it
    // would be found. 65536 is the first value that does not fit 16 bits.
    const struct { int id; } ids[] = {{0}, {1}, {-1}, {65536}};
    for (const auto& c : ids) {
        EXPECT_EQ(reelplay->GetFileCount(c.id), 0) << c.id;
        EXPECT_EQ(reelplay->GetStatus(c.id), 0u) << c.id;
        EXPECT_EQ(reelplay->GetFileInfo(c.id, 0, &info), E_FAIL) << c.id;
        // The same unknown number gives E_FAIL with a valid pointer and E_POINTER with null, so
        // the null check wins over the lookup.
        EXPECT_EQ(reelplay->GetFileInfo(c.id, 0, nullptr), E_POINTER) << c.id;
        EXPECT_EQ(reelplay->SetFocus(c.id, 0, 0, 0), E_FAIL) << c.id;
        EXPECT_EQ(reelplay->GetProgress(c.id, &total, &done), E_FAIL) << c.id;
        EXPECT_EQ(reelplay->GetName(c.id, name, 8), E_FAIL) << c.id;
        EXPECT_EQ(reelplay->Destroy(c.id), 0) << c.id;
    }
    // A failed GetName leaves the caller's buffer as it was.
    EXPECT_EQ(name[0], u'z');
}

TEST(ReelplayOwnerEvents, EachKindReceivesTheEventAsItsRecordSays) {
    // A kind-2 record: TRANSFER_FILE_DONE of file 3 of transfer 7.
    platform::EnsureThreadQueue();
    // The record names this thread, whose message queue has to exist before anything is posted to
    // it.
    const GRAIN_NOTIFY thread = MakeThreadNotify(platform::CurrentThreadId(), 1125);
    ASSERT_TRUE(NotifyTransferOwner(thread, TRANSFER_FILE_DONE, 7, 3));
    MSG msg{};
    ASSERT_TRUE(platform::PeekMessage(&msg, true));
    EXPECT_EQ(msg.message, 1125u);
    EXPECT_EQ(msg.wParam, static_cast<WPARAM>(4099));
    // File index 3 is in the high 16 bits and transfer 7 in the low 16 bits.
    EXPECT_EQ(msg.lParam, static_cast<LPARAM>(0x00030007));
    // Only the low 16 bits of the id travel.
    EXPECT_EQ(TransferNotifyLParam(0x12345, 0xFFFF), static_cast<LPARAM>(0xFFFF2345u));

    // A kind-5 record: (message, event, id, file index, user word).
    static DWORD got[5];
    // The lambda captures nothing, which lets it convert to a plain function pointer; it can still
    // write to got because that array is static.
    const GRAIN_NOTIFY call = MakeCallbackNotify(
        [](const void*, DWORD message, WPARAM wParam, LPARAM lParam, DWORD reserved, DWORD user) -> HRESULT {
            got[0] = message;
            got[1] = static_cast<DWORD>(wParam);
            got[2] = static_cast<DWORD>(lParam);
            got[3] = reserved;
            got[4] = user;
            return S_OK;
        },
        1124, 0xCAFE);
    // 70000 needs more than 16 bits and arrives whole, because a callback gets the id and the file
    // index as separate arguments.
    ASSERT_TRUE(NotifyTransferOwner(call, TRANSFER_PROGRESS, 70000, 5));
    EXPECT_EQ(got[0], 1124u);
    EXPECT_EQ(got[1], TRANSFER_PROGRESS);
    EXPECT_EQ(got[2], 70000u);
    EXPECT_EQ(got[3], 5u);
    EXPECT_EQ(got[4], 0xCAFEu);

    // Kind 1 sets the event; unknown kinds do nothing.
    platform::Event event;
    ASSERT_TRUE(NotifyTransferOwner(MakeEventNotify(&event), TRANSFER_COMPLETE, 7, 0));
    EXPECT_TRUE(event.IsSet());
    GRAIN_NOTIFY none{};
    none.kind = 4;
    EXPECT_FALSE(NotifyTransferOwner(none, TRANSFER_FAILED, 7, 0));
    // The kind-2 message was taken off the queue earlier, so zero shows that the callback, the
    // event and the unknown kind posted nothing.
    EXPECT_EQ(platform::PendingMessageCount(), 0u);
}

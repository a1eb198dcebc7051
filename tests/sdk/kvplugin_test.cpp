// The plug-in entry points: record checks, class lookup, results, live-object
// count and the trace binding they make and drop.
#include "sdk/kvplugin.h"

#include <gtest/gtest.h>

#include <cstring>

#include "nexel32/ilogservice.h"
#include "nexel32/testhost.h"
#include "sdk/plugin/testplugin.h"
#include "sdk/tracelog.h"

namespace {

// {11111111-2222-3333-4444-555555555555}
constexpr CLSID CLSID_Widget = {0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}};
// This and CLSID_Refused differ from CLSID_Widget only in the last byte, so the lookup has to
// compare the whole identifier to reach the right row.
constexpr CLSID CLSID_NullObject = {0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x56}};
constexpr CLSID CLSID_Refused = {0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x57}};
constexpr CLSID CLSID_Unknown = {0x99999999, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}};
constexpr IID IID_IWidget = {0xABCDEF01, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}};

struct IWidget : public IUnknown {
    virtual int Answer() = 0;
};

// Reports a null host as E_POINTER through hr, although the object has been constructed by then.
// Whoever called the create function therefore has to look at hr as well as at the pointer, and
// get rid of the object on failure.
class CWidget final : public IWidget, public FRAMEWORKSDK::CFrameUnknown {
public:
    CWidget(IUnknown* outer, IUnknown* host, HRESULT* hr) : CFrameUnknown(u"Widget", outer, host) {
        *hr = host != nullptr ? S_OK : E_POINTER;
    }
    FRAME_DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** out) override {
        if (out != nullptr && iid == IID_IWidget) return GetInterface(static_cast<IWidget*>(this), out);
        return CFrameUnknown::NonDelegatingQueryInterface(iid, out);
    }
    int Answer() override { return 42; }
};

FRAMEWORKSDK::INonDelegatingUnknown* CreateWidget(IUnknown* outer, IUnknown* host, HRESULT* hr) {
    return new CWidget(outer, host, hr);
}
// Claims success without an object; CreateInstance is expected to turn this into E_OUTOFMEMORY.
FRAMEWORKSDK::INonDelegatingUnknown* CreateNothing(IUnknown*, IUnknown*, HRESULT* hr) {
    *hr = S_OK;
    return nullptr;
}
// Fails without an object; its own code, E_ACCESSDENIED, has to reach the caller unchanged.
FRAMEWORKSDK::INonDelegatingUnknown* CreateRefused(IUnknown*, IUnknown*, HRESULT* hr) {
    *hr = E_ACCESSDENIED;
    return nullptr;
}
// Belongs to the row with a null identifier, so a lookup that does not skip that row fails the
// test.
FRAMEWORKSDK::INonDelegatingUnknown* CreateNeverCalled(IUnknown*, IUnknown*, HRESULT*) {
    ADD_FAILURE() << "a row without identifier was used";
    return nullptr;
}

// Rows without identifier or create function come first and must be skipped.
const KvClassEntry kClasses[] = {
    {u"NoId", nullptr, nullptr, &CreateNeverCalled},       {u"NoCreate", &CLSID_Widget, nullptr, nullptr},
    {u"Widget", &CLSID_Widget, nullptr, &CreateWidget},    {u"NullObject", &CLSID_NullObject, nullptr, &CreateNothing},
    {u"Refused", &CLSID_Refused, nullptr, &CreateRefused},
};
// The 5 has to match the rows of kClasses, including the two that the lookup skips. The version
// string at the end fills the %s of the creation line.
const FRAMEWORKSDK::KvModuleInfo kModule = {
    kClasses,     5, "Kvlink", "sessionmanager/sessionmanager", "Create SessionManager Component,Version = %s.\n",
    "03.08.05.03"};

// The creation line with the version filled in and without the final newline, as the host's log
// keeps it.
const char kCreateLine[] = "Create SessionManager Component,Version = 03.08.05.03.";

class EntryTest : public ::testing::Test {
protected:
    // The entry points used by the tests take no module argument, so KvDll has to be given kModule
    // first. The baseline is read last, and later checks compare against it instead of assuming 0.
    void SetUp() override {
        KvPluginEntry e{};
        e.cbSize = sizeof e;
        ASSERT_EQ(S_OK, FRAMEWORKSDK::KvDll(&e, &kModule));
        FRAMEWORKSDK::UnbindTraceLogger();
        m_baseline = FRAMEWORKSDK::LiveObjectCount();
    }
    // Runs before the members are destroyed, so the binding is dropped while m_host still exists.
    // A test that leaves an object alive fails here.
    void TearDown() override {
        EXPECT_EQ(m_baseline, FRAMEWORKSDK::LiveObjectCount());
        FRAMEWORKSDK::UnbindTraceLogger();
    }
    LONG m_baseline = 0;
    TestHost m_host;
};

TEST_F(EntryTest, KvDllChecksTheRecord) {
    EXPECT_EQ(E_POINTER, FRAMEWORKSDK::KvDll(nullptr, &kModule));

    // A record of another size (as a 32-bit host would send) is refused untouched.
    for (DWORD size : {DWORD{20}, DWORD{sizeof(KvPluginEntry) + 4}, DWORD{0}}) {
        KvPluginEntry e;
        // The 0xAB filling makes a write to a refused record show up in the comparison below.
        std::memset(&e, 0xAB, sizeof e);
        e.cbSize = size;
        KvPluginEntry before = e;
        EXPECT_EQ(E_FAIL, FRAMEWORKSDK::KvDll(&e, &kModule)) << size;
        EXPECT_EQ(0, std::memcmp(&before, &e, sizeof e)) << size;
    }

    KvPluginEntry e{};
    e.cbSize = sizeof e;
    ASSERT_EQ(S_OK, FRAMEWORKSDK::KvDll(&e, &kModule));
    EXPECT_EQ(&FRAMEWORKSDK::GetVersion, e.GetVersion);
    EXPECT_EQ(&FRAMEWORKSDK::GetClassTable, e.GetClassTable);
    EXPECT_EQ(&FRAMEWORKSDK::CanUnloadNow, e.CanUnloadNow);
    EXPECT_EQ(&FRAMEWORKSDK::CreateInstance, e.CreateInstance);
}

TEST_F(EntryTest, VersionAndClassTable) {
    // Each output is optional: a null pointer is skipped and the call still succeeds.
    EXPECT_EQ(S_OK, FRAMEWORKSDK::GetVersion(nullptr, nullptr, nullptr));
    // reserved starts at 7 to show that the call really writes 0 into it.
    DWORD version = 0, revision = 0, reserved = 7;
    EXPECT_EQ(S_OK, FRAMEWORKSDK::GetVersion(&version, &revision, &reserved));
    EXPECT_EQ(0x01000001u, version);
    EXPECT_EQ(1u, revision);
    EXPECT_EQ(0u, reserved);

    EXPECT_EQ(S_OK, FRAMEWORKSDK::GetClassTable(nullptr, nullptr));
    const KvClassEntry* table = nullptr;
    DWORD count = 0;
    EXPECT_EQ(S_OK, FRAMEWORKSDK::GetClassTable(&table, &count));
    EXPECT_EQ(kClasses, table);
    // The table is handed out whole, so the count includes the rows without identifier or create
    // function.
    EXPECT_EQ(5u, count);
}

TEST_F(EntryTest, CreateInstanceResults) {
    IUnknown* host = m_host.factory();
    struct Case {
        const char* name;
        const CLSID* clsid;
        const IID* iid;
        IUnknown* host;
        bool nullOut;
        HRESULT expected;
    } cases[] = {
        {"unknown class", &CLSID_Unknown, &IID_IWidget, host, false, E_FAIL},
        {"null out", &CLSID_Widget, &IID_IWidget, host, true, E_POINTER},
        {"null host refused by the class", &CLSID_Widget, &IID_IWidget, nullptr, false, E_POINTER},
        {"interface not offered", &CLSID_Widget, &IID_ITraceLoggerManager, host, false, E_NOINTERFACE},
        {"no object, no failure", &CLSID_NullObject, &IID_IWidget, host, false, E_OUTOFMEMORY},
        {"no object, failure", &CLSID_Refused, &IID_IWidget, host, false, E_ACCESSDENIED},
        {"null class id", nullptr, &IID_IWidget, host, false, E_POINTER},
    };
    for (const Case& c : cases) {
        void* out = reinterpret_cast<void*>(1);
        HRESULT hr = FRAMEWORKSDK::CreateInstance(c.clsid, c.iid, nullptr, c.host, c.nullOut ? nullptr : &out);
        EXPECT_EQ(c.expected, hr) << c.name;
        // A failure must leave no object behind. With "interface not offered", for example, the
        // widget has to exist before it can refuse the query, and must be gone again afterwards.
        EXPECT_EQ(m_baseline, FRAMEWORKSDK::LiveObjectCount()) << c.name;
    }

    void* out = nullptr;
    ASSERT_EQ(S_OK, FRAMEWORKSDK::CreateInstance(&CLSID_Widget, &IID_IWidget, nullptr, host, &out));
    auto* widget = static_cast<IWidget*>(out);
    EXPECT_EQ(42, widget->Answer());
    EXPECT_EQ(m_baseline + 1, FRAMEWORKSDK::LiveObjectCount());
    // The query's reference is the only one.
    EXPECT_EQ(0u, widget->Release());
}

TEST_F(EntryTest, CreationRecordIsWrittenBeforeTheLookup) {
    IUnknown* host = m_host.factory();
    void* out = nullptr;
    // Neither call can deliver an object: the first names an unknown class, the second has no out
    // pointer. Two lines in the log therefore show that the record does not depend on either
    // check.
    FRAMEWORKSDK::CreateInstance(&CLSID_Unknown, &IID_IWidget, nullptr, host, &out);
    FRAMEWORKSDK::CreateInstance(&CLSID_Widget, &IID_IWidget, nullptr, host, nullptr);
    auto lines = m_host.Find(kCreateLine);
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ(2, lines[0].level);
    EXPECT_EQ("sessionmanager/sessionmanager", lines[0].source);
    // Bound under the module file's name, not the default.
    EXPECT_EQ("test_sdk", lines[0].module);

    // A module level above 2 silences it.
    ILogService* log = m_host.Query<ILogService>(IID_ILogService);
    ASSERT_NE(nullptr, log);
    // The creation record has level 2, so a module level of 3 drops it: the third attempt below
    // leaves the count at 2.
    log->SetModuleLevel("test_sdk", 3);
    FRAMEWORKSDK::CreateInstance(&CLSID_Unknown, &IID_IWidget, nullptr, host, &out);
    EXPECT_EQ(2u, m_host.Find(kCreateLine).size());
    log->Release();
}

TEST_F(EntryTest, CanUnloadNowFollowsLiveObjectsAndDropsTheBinding) {
    IUnknown* host = m_host.factory();
    void* out = nullptr;
    ASSERT_EQ(S_OK, FRAMEWORKSDK::CreateInstance(&CLSID_Widget, &IID_IWidget, nullptr, host, &out));
    EXPECT_TRUE(FRAMEWORKSDK::IsTraceLoggerBound());
    // While the widget lives the answer is S_FALSE and the binding stays, so the object can go on
    // tracing.
    EXPECT_EQ(S_FALSE, FRAMEWORKSDK::CanUnloadNow());
    EXPECT_TRUE(FRAMEWORKSDK::IsTraceLoggerBound());

    static_cast<IWidget*>(out)->Release();
    // Asking has a side effect: with no live objects left, the call that answers S_OK also drops
    // the trace binding.
    EXPECT_EQ(S_OK, FRAMEWORKSDK::CanUnloadNow());
    EXPECT_FALSE(FRAMEWORKSDK::IsTraceLoggerBound());

    // The next creation binds again and writes its record.
    m_host.Clear();
    ASSERT_EQ(S_OK, FRAMEWORKSDK::CreateInstance(&CLSID_Widget, &IID_IWidget, nullptr, host, &out));
    EXPECT_TRUE(FRAMEWORKSDK::IsTraceLoggerBound());
    EXPECT_EQ(1u, m_host.Find(kCreateLine).size());
    static_cast<IWidget*>(out)->Release();
}

TEST_F(EntryTest, ModuleNameComesFromTheModuleFile) {
    char name[MAX_PATH];
    FRAMEWORKSDK::GetModuleName(name);
    // The name has neither folder nor extension. It is the same name under which the creation
    // records above are logged.
    EXPECT_STREQ("test_sdk", name);
}

// The tiny plug-in module, loaded and used through the host.
TEST(PluginModuleTest, HostLoadsThePluginAndCreatesItsClass) {
    TestHost host({TestPluginFolder()});
    void* out = nullptr;
    ASSERT_EQ(S_OK, host.factory()->CreateComponent(CLSID_TestCounter, IID_ITestCounter, nullptr, &out));
    auto* counter = static_cast<ITestCounter*>(out);
    // The counter starts at 0 and returns the value after the increment, so two calls give 1 and
    // 2.
    EXPECT_EQ(1, counter->Increment());
    EXPECT_EQ(2, counter->Increment());
    // The plug-in counts its own objects, apart from this program's.
    EXPECT_EQ(1, counter->ModuleLiveObjects());

    auto created = host.Find("Create TestCounter Component,Version = 01.02.03.04.");
    ASSERT_EQ(1u, created.size());
    // The plug-in's module record says KvTest, yet the line is logged under another name: the
    // binding uses the module file's name here too.
    EXPECT_EQ("KvSdkTestPlugin", created[0].module);
    EXPECT_EQ("testplugin/testplugin", created[0].source);
    // This line is traced inside the constructor, so it can only appear if the binding was made
    // before the object.
    EXPECT_EQ(1u, host.Find("TestCounter Construction.").size());
    EXPECT_EQ(0u, counter->Release());

    // out still holds the released counter at this point, so the null check that follows shows
    // that a failed creation clears it.
    EXPECT_EQ(REGDB_E_CLASSNOTREG, host.factory()->CreateComponent(CLSID_Unknown, IID_IUnknown, nullptr, &out));
    EXPECT_EQ(nullptr, out);
}

}  // namespace

// The host object's services, plug-in creation, the host module's entry and
// the address list.
#include <arpa/inet.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "nexel32/iipconfig.h"
#include "nexel32/imsgbuffer.h"
#include "nexel32/itracelogger.h"
#include "nexel32/iwnetwork.h"
#include "nexel32/iwtimer.h"
#include "nexel32/testhost.h"
#include "sdk/plugin/testplugin.h"
#include "support/scratchpath.h"
#include "velmora_test_paths.h"

namespace {

// These tests drive the host object through its factory: they query its services, have it load a
// plug-in and create a component, and read its address list. Three of them use a TestHost, which
// builds the factory in this process and keeps the log in memory, so loading can be checked from
// log lines. The last one loads the host module itself and follows its life: the entry fills a
// record with functions, init names the folders, start hands out the factory and uninit ends it.
// References are counted by hand and dropped before the host goes.
TEST(ComponentFactoryTest, HandsOutItsServices) {
    TestHost host;
    for (const IID* iid : {&IID_IUnknown, &IID_IComponentFactory, &IID_IWNetwork, &IID_IWMsgBufferAllocator,
                           &IID_IWTimerService, &IID_IIPConfig, &IID_ILogService, &IID_ITraceLoggerManager}) {
        IUnknown* p = nullptr;
        ASSERT_EQ(S_OK, host.factory()->QueryInterface(*iid, reinterpret_cast<void**>(&p))) << iid->Data1;
        ASSERT_NE(nullptr, p);
        p->Release();
    }
    // One network service per host.
    IWNetwork* a = host.Query<IWNetwork>(IID_IWNetwork);
    IWNetwork* b = host.Query<IWNetwork>(IID_IWNetwork);
    EXPECT_EQ(a, b);
    a->Release();
    b->Release();

    const IID other = {0x12345678, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
    // Starts as a non-null mark, so that the null found afterwards must have been written by the
    // failing query.
    void* p = reinterpret_cast<void*>(1);
    EXPECT_EQ(E_NOINTERFACE, host.factory()->QueryInterface(other, &p));
    EXPECT_EQ(nullptr, p);
    EXPECT_EQ(E_POINTER, host.factory()->QueryInterface(IID_IWNetwork, nullptr));
}

TEST(ComponentFactoryTest, CreatesComponentsOfPluginsInItsFolders) {
    // The first folder does not exist; ordinary libraries are not plug-ins.
    TestHost host({"/nonexistent/folder", TestPluginFolder(), testpaths::BinDir()});
    void* out = nullptr;
    EXPECT_EQ(E_POINTER, host.factory()->CreateComponent(CLSID_TestCounter, IID_ITestCounter, nullptr, nullptr));
    ASSERT_EQ(S_OK, host.factory()->CreateComponent(CLSID_TestCounter, IID_ITestCounter, nullptr, &out));
    static_cast<ITestCounter*>(out)->Release();

    // One made-up id serves twice: as an interface of a known class it gives E_NOINTERFACE, as a
    // class it gives REGDB_E_CLASSNOTREG.
    const IID other = {0x12345678, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
    out = reinterpret_cast<void*>(1);
    EXPECT_EQ(E_NOINTERFACE, host.factory()->CreateComponent(CLSID_TestCounter, other, nullptr, &out));
    EXPECT_EQ(REGDB_E_CLASSNOTREG, host.factory()->CreateComponent(other, IID_IUnknown, nullptr, &out));
    // Loaded once; neither the host module nor ordinary libraries are taken
    // for plug-ins.
    EXPECT_EQ(1u, host.Find("/KvSdkTestPlugin.so,").size());
    for (const auto& line : host.Find("Loaded plug-in ")) {
        // The file's own name: the checkout's folders may hold "/lib" too.
        const std::string path = line.text.substr(0, line.text.find(','));
        // For "Loaded plug-in /a/lib/X.so, ..." the cut at the comma leaves "Loaded plug-in
        // /a/lib/X.so", and the part after the last slash is "X.so".
        const std::string name = path.substr(path.rfind('/') + 1);
        // With start position 0, rfind can match only at the very front, so 0 means "begins with
        // lib" and a "lib" further on does not count.
        EXPECT_NE(0u, name.rfind("lib", 0)) << line.text;
        EXPECT_NE("Nexel32.so", name) << line.text;
    }
}

TEST(ComponentFactoryTest, AddressListHoldsWholeEntries) {
    TestHost host;
    IIPConfig* ip = host.Query<IIPConfig>(IID_IIPConfig);
    ASSERT_NE(nullptr, ip);
    EXPECT_EQ(E_POINTER, ip->GetIPList(nullptr, 256));
    char buf[256];
    EXPECT_EQ(E_INVALIDARG, ip->GetIPList(buf, 0));
    // One byte has room for the terminator alone, so the call succeeds with an empty list instead
    // of a cut entry.
    ASSERT_EQ(S_OK, ip->GetIPList(buf, 1));
    EXPECT_STREQ("", buf);
    ASSERT_EQ(S_OK, ip->GetIPList(buf, sizeof buf));
    std::string list(buf);
    size_t start = 0;
    // With "ab;cd" the first round takes 0 to 2 and moves start to 3; the second finds no
    // separator, takes the rest up to 5 and moves start to 6, which ends the loop. A separator at
    // the very end adds no empty entry.
    while (start < list.size()) {
        size_t end = list.find(';', start);
        if (end == std::string::npos) end = list.size();
        std::string entry = list.substr(start, end - start);
        EXPECT_NE(INADDR_NONE, inet_addr(entry.c_str())) << entry;
        // Position 0 means the entry begins with "127.", so loopback must be left out of the list,
        // while the same digits later in an entry are fine.
        EXPECT_NE(0u, entry.find("127.")) << entry;
        start = end + 1;
    }
    ip->Release();
}

class HostModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string path = testpaths::BinDir("/") + NEXEL32_FILE_NAME;
        // RTLD_NOW makes an unresolved symbol fail here, with a message from dlerror, rather than
        // at some later call. RTLD_LOCAL keeps the module's symbols from serving libraries loaded
        // afterwards.
        m_module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(nullptr, m_module) << dlerror();
        m_entry = reinterpret_cast<NEXEL32_ENTRY_PROC>(dlsym(m_module, NEXEL32_ENTRY_NAME));
        ASSERT_NE(nullptr, m_entry);
    }
    void TearDown() override {
        // TearDown also runs when SetUp stopped at a failed assertion, so the handle may still be
        // null.
        if (m_module != nullptr) dlclose(m_module);
    }
    void* m_module = nullptr;
    NEXEL32_ENTRY_PROC m_entry = nullptr;
};

TEST_F(HostModuleTest, EntryInitStartUninit) {
    EXPECT_EQ(E_POINTER, m_entry(nullptr));
    KvDllRecord record;
    // The fill pattern makes a stray write show up: the record is copied after cbSize is set, and
    // a refused call must leave each byte equal to that copy.
    std::memset(&record, 0x5A, sizeof record);
    record.cbSize = 32;  // the 32-bit layout
    KvDllRecord before = record;
    EXPECT_EQ(E_FAIL, m_entry(&record));
    EXPECT_EQ(0, std::memcmp(&before, &record, sizeof record));

    std::memset(&record, 0, sizeof record);
    // The caller states the layout through cbSize before the call; the entry reads it to decide
    // whether it may fill the record.
    record.cbSize = sizeof record;
    ASSERT_EQ(S_OK, m_entry(&record));
    ASSERT_NE(nullptr, record.init);
    ASSERT_NE(nullptr, record.uninit);
    ASSERT_NE(nullptr, record.start);

    IComponentFactory* factory = nullptr;
    // Before init has succeeded there is no host to hand out, so even the right id is refused.
    EXPECT_EQ(E_UNEXPECTED, record.start(&NEXEL32_START_ID, &factory));

    const std::string dir = testsupport::MakeScratchDir("nexel32host");
    ASSERT_FALSE(dir.empty());
    std::string plugins = TestPluginFolder();
    // Each byte of the path becomes one UTF-16 unit, which is right only for ASCII paths. The
    // missing folder in front and the empty piece after the last semicolon must not make init
    // fail.
    std::u16string searchPath = u"/nonexistent;" + std::u16string(plugins.begin(), plugins.end()) + u";";
    std::u16string data(dir.begin(), dir.end());
    // A refused init leaves the module as it was, so the call after it can still succeed.
    EXPECT_EQ(E_INVALIDARG, record.init(0, nullptr, data.c_str()));
    ASSERT_EQ(S_OK, record.init(0, searchPath.c_str(), data.c_str()));

    const GUID wrong = {0xF9C9B576, 0xDE20, 0x47F0, {0xAE, 0xC1, 0x22, 0x17, 0xF2, 0x48, 0x3A, 0x26}};
    EXPECT_EQ(E_INVALIDARG, record.start(&wrong, &factory));
    EXPECT_EQ(nullptr, factory);
    ASSERT_EQ(S_OK, record.start(&NEXEL32_START_ID, &factory));
    ASSERT_NE(nullptr, factory);
    IComponentFactory* again = nullptr;
    // A second start gives the same object with a reference of its own, which is why both pointers
    // are released.
    ASSERT_EQ(S_OK, record.start(&NEXEL32_START_ID, &again));
    EXPECT_EQ(factory, again);
    again->Release();

    void* out = nullptr;
    ASSERT_EQ(S_OK, factory->CreateComponent(CLSID_TestCounter, IID_ITestCounter, nullptr, &out));
    static_cast<ITestCounter*>(out)->Release();
    factory->Release();
    record.uninit();
    // A repeated uninit must do no harm.
    record.uninit();

    // The log went to the data folder.
    std::string log = dir + "/Log/Nexel32.log";
    struct stat st {};
    ASSERT_EQ(0, stat(log.c_str(), &st));
    EXPECT_GT(st.st_size, 0);
    // rmdir removes only empty folders, so the order is file, Log folder, then scratch folder.
    unlink(log.c_str());
    rmdir((dir + "/Log").c_str());
    rmdir(dir.c_str());
}

}  // namespace

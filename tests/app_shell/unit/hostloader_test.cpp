// Loading the framework host: a table of broken hosts, the search order and
// the second call. Each fake host sits in its own folder as Nexel32.so.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QString>
#include <string>

#include "shell/frameworkhostloader.h"
#include "velmora_test_paths.h"

namespace {

// Drives the framework host loader against fake host libraries, each in a folder named after the
// way it behaves. Folder builds such a path, the loader gets it alone or in a list separated by
// semicolons, and ReadFake then asks the library in memory what its init received and how often
// init and uninit ran. A loaded host is state of the whole process, so the fixture unloads it
// after each test.
std::u16string Folder(const char* mode) {
    return (QString::fromStdString(testpaths::FakeHostsDir()) + "/" + mode).toStdU16String();
}

struct FakeState {
    std::u16string search;
    std::u16string data;
    int inits = 0;
    int uninits = 0;
};

// What the fake host of `mode` recorded; it must be loaded (by the loader or
// still mapped) for this to answer.
bool ReadFake(const char* mode, FakeState& out) {
    const QByteArray path =
        QString(QString::fromStdString(testpaths::FakeHostsDir()) + "/" + mode + "/Nexel32.so").toUtf8();
    // RTLD_NOLOAD gives a handle, with one more reference, just when the library is already in the
    // process. Without it this probe would load the host itself and spoil the checks for what the
    // loader tried or left behind.
    void* h = dlopen(path.constData(), RTLD_NOW | RTLD_NOLOAD);
    if (!h) return false;
    using Fn = void (*)(const char16_t**, const char16_t**, int*, int*);
    auto fn = reinterpret_cast<Fn>(dlsym(h, "FakeHostState"));
    const char16_t* s = nullptr;
    const char16_t* d = nullptr;
    if (fn) fn(&s, &d, &out.inits, &out.uninits);
    // Copied before dlclose, as a pointer handed out by a library need not outlive it. A null
    // pointer leaves the field as it was.
    if (s) out.search = s;
    if (d) out.data = d;
    dlclose(h);
    return fn != nullptr;
}

class HostLoader : public ::testing::Test {
protected:
    // GoogleTest runs this even when a failed ASSERT has left the test early, so the unload is not
    // skipped then.
    void TearDown() override { uninitFrameworkHost(); }
};

}  // namespace

struct BrokenHostCase {
    const char* mode;
    HRESULT expected;
};

// WithParamInterface adds the parameter to the existing fixture, so the broken hosts get the same
// TearDown.
class BrokenHost : public HostLoader, public ::testing::WithParamInterface<BrokenHostCase> {};

TEST_P(BrokenHost, FailsAndLeavesNothingLoaded) {
    const BrokenHostCase c = GetParam();
    const std::u16string folder = Folder(c.mode);
    // A marker address that is compared but not dereferenced. Starting from null could not tell a
    // loader that wrote null from one that left the pointer alone.
    IComponentFactory* factory = reinterpret_cast<IComponentFactory*>(0x1);
    EXPECT_EQ(c.expected, loadFrameworkHostFromPath(0, folder.c_str(), u"", &factory)) << c.mode;
    EXPECT_FALSE(isFrameworkHostStarted());
    EXPECT_EQ(reinterpret_cast<IComponentFactory*>(0x1), factory) << "no factory handed out on failure";
    const QByteArray path = QString::fromStdU16String(folder + u"/Nexel32.so").toUtf8();
    // A handle here means that the failing path kept a reference to the library. The reference
    // this probe takes is then given back below.
    void* still = dlopen(path.constData(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_EQ(nullptr, still) << c.mode << " stays mapped";
    if (still) dlclose(still);
}

INSTANTIATE_TEST_SUITE_P(Table, BrokenHost,
                         ::testing::Values(BrokenHostCase{"missing", E_FAIL}, BrokenHostCase{"noentry", E_NOINTERFACE},
                                           BrokenHostCase{"initfail", E_FAIL}, BrokenHostCase{"startfail", E_ABORT},
                                           BrokenHostCase{"noinit", E_NOINTERFACE},
                                           BrokenHostCase{"nullfactory", E_POINTER}),
                         [](const auto& info) { return std::string(info.param.mode); });

TEST_F(HostLoader, FirstWorkingFolderWinsAndLaterOnesAreNotTried) {
    // The list is walked from the left: two folders that fail, an empty entry between the double
    // semicolons, then ok, which wins. The last folder must not be reached.
    const std::u16string path =
        Folder("missing") + u";" + Folder("initfail") + u";;" + Folder("ok") + u";" + Folder("startfail");
    IComponentFactory* factory = nullptr;
    ASSERT_EQ(S_OK, loadFrameworkHostFromPath(0, path.c_str(), nullptr, &factory));
    ASSERT_NE(nullptr, factory);
    EXPECT_TRUE(isFrameworkHostStarted());
    FakeState ok;
    ASSERT_TRUE(ReadFake("ok", ok));
    EXPECT_EQ(1, ok.inits);
    EXPECT_EQ(path, ok.search);  // the whole search path goes to init
    EXPECT_EQ(u"", ok.data);     // no data folder: ""
    FakeState later;
    EXPECT_FALSE(ReadFake("startfail", later)) << "a folder after the winner was loaded";

    // A second call gets the running factory, with a reference of its own.
    IComponentFactory* second = nullptr;
    // The folder given here would fail if it were tried, so S_OK shows that the running host is
    // handed out without a new search.
    EXPECT_EQ(S_OK, loadFrameworkHostFromPath(0, Folder("initfail").c_str(), nullptr, &second));
    EXPECT_EQ(factory, second);
    ASSERT_TRUE(ReadFake("ok", ok));
    EXPECT_EQ(1, ok.inits);
    // Both references go back before the unload, since a Release afterwards could call into code
    // that is no longer mapped.
    second->Release();
    factory->Release();
    EXPECT_EQ(0, uninitFrameworkHost());
    EXPECT_FALSE(isFrameworkHostStarted());
    EXPECT_EQ(0, uninitFrameworkHost());  // nothing loaded: nothing done
}

TEST_F(HostLoader, MissingDataFolderReachesInitAsEmpty) {
    const std::u16string ok = Folder("ok");
    IComponentFactory* factory = nullptr;
    ASSERT_EQ(S_OK, initFrameworkHost(0, ok.c_str(), u"/no/such/folder/velmora", &factory));
    FakeState state;
    ASSERT_TRUE(ReadFake("ok", state));
    EXPECT_EQ(u"", state.data);
    // The program's own folder comes first, then the extra path.
    EXPECT_EQ(QString(QCoreApplication::applicationDirPath() + "/;").toStdU16String() + ok, state.search);
    factory->Release();
    uninitFrameworkHost();
}

TEST_F(HostLoader, RelativeAndEmptyFoldersAreNeverTried) {
    IComponentFactory* factory = nullptr;
    // A relative folder would depend on the current directory, so it is refused as a bad argument,
    // and so is an empty one.
    EXPECT_EQ(E_INVALIDARG, loadFrameworkHostFromDir(0, u"x", u"hosts/ok", nullptr, &factory));
    EXPECT_EQ(E_INVALIDARG, loadFrameworkHostFromDir(0, u"x", u"", nullptr, &factory));
    // A lone semicolon is a valid list with two empty entries, so the search runs out and ends in
    // E_FAIL. A null list is a bad argument instead.
    EXPECT_EQ(E_FAIL, loadFrameworkHostFromPath(0, u";", nullptr, &factory));
    EXPECT_EQ(E_INVALIDARG, loadFrameworkHostFromPath(0, nullptr, nullptr, &factory));
    EXPECT_EQ(nullptr, factory);
}

TEST_F(HostLoader, TraceLoggerNeedsAFactory) {
    EXPECT_EQ(E_FAIL, bindTraceLogger(nullptr, u"x", 3, 2));
    EXPECT_EQ(nullptr, traceLogger());
    traceLog("dropped %d\n", 1);  // no logger: nothing happens
    EXPECT_EQ(0, releaseTraceLogger());
}

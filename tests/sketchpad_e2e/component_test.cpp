// The module entry and the whiteboard component's facade: the class table,
// creation, Init's checks, and the codes, widths and colours it translates.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QWidget>
#include <memory>

#include "csketchpad.h"
#include "nexel32/kvpluginentry.h"
#include "nohost.h"
#include "velmora_test_paths.h"

using namespace velmora;

namespace {

// Linux lists one directory for each thread of the process under /proc/self/task, so the number of
// entries is the thread count.
int ThreadCount() {
    return static_cast<int>(QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// Holds one reference for the life of the test. The release runs in the destructor body, before
// the members are destroyed, so the host is still there while the component shuts down.
struct Component {
    Component() {
        // Starts as a failure, so a Create that never writes its result is caught.
        HRESULT hr = E_FAIL;
        object = static_cast<CSketchpad*>(CSketchpad::Create(nullptr, &host, &hr));
        EXPECT_EQ(hr, S_OK);
        object->NonDelegatingAddRef();
    }
    ~Component() { object->NonDelegatingRelease(); }
    NoHost host;
    CSketchpad* object = nullptr;
};

}  // namespace

// The module is loaded at run time, and threads and widgets are counted before and after, because
// loading it must not start either.
TEST(SketchpadModule, EntryClassTableAndLoadingMakesNothing) {
    const int threads = ThreadCount();
    const int widgets = QApplication::allWidgets().size();
    // RTLD_NOW resolves all functions at load time, so an unresolved one fails here and not in the
    // middle of the test.
    void* module = dlopen(testpaths::BinDir("/Sketchpad.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    EXPECT_EQ(ThreadCount(), threads);
    EXPECT_EQ(QApplication::allWidgets().size(), widgets);
    auto kvDll = reinterpret_cast<HRESULT (*)(KvPluginEntry*)>(dlsym(module, "KvDll"));
    ASSERT_NE(kvDll, nullptr);
    EXPECT_EQ(kvDll(nullptr), E_POINTER);
    KvPluginEntry entry{};
    // Too small for the entry record: the call must fail and leave the function pointers unset.
    entry.cbSize = 24;
    EXPECT_EQ(kvDll(&entry), E_FAIL);
    EXPECT_EQ(entry.GetClassTable, nullptr);
    entry.cbSize = sizeof(KvPluginEntry);
    ASSERT_EQ(kvDll(&entry), S_OK);
    const KvClassEntry* table = nullptr;
    DWORD count = 0;
    ASSERT_EQ(entry.GetClassTable(&table, &count), S_OK);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(std::u16string(table[0].name), u"Sketchpad");
    EXPECT_EQ(*table[0].clsid, CLSID_WSketchpad);
    EXPECT_EQ(std::u16string(table[1].name), u"ScreenPaint");
    DWORD version = 0, revision = 0;
    entry.GetVersion(&version, &revision, nullptr);
    EXPECT_EQ(version, 0x01000001u);
    EXPECT_EQ(revision, 1u);
    // The screen-paint class asked for the whiteboard's interface: refused.
    NoHost host;
    // Starts non-null so the check below proves that a failed creation clears the pointer.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_TRUE(FAILED(entry.CreateInstance(&CLSID_ScreenPaint, &IID_IWSketchpad, nullptr, &host, &out)));
    EXPECT_EQ(out, nullptr);
    // The failed creation must not leave an object counted as alive, or the module would report
    // that it cannot be unloaded.
    EXPECT_EQ(entry.CanUnloadNow(), S_OK);
    EXPECT_EQ(ThreadCount(), threads);
    dlclose(module);
}

// The notify record is checked before either service is queried, which the count of zero proves.
// Null services are accepted, but then Attach has no session to work with and the state stays at
// none.
TEST(SketchpadComponent, InitChecksTheNotifyRecordFirst) {
    Component c;
    struct Counting : NoHost {
        HRESULT QueryInterface(REFIID, void** out) override {
            ++asked;
            if (out) *out = nullptr;
            return E_NOINTERFACE;
        }
        int asked = 0;
    } sessions, files;
    EXPECT_EQ(c.object->Init(&sessions, &files, nullptr, nullptr), E_POINTER);
    EXPECT_EQ(sessions.asked + files.asked, 0);
    const GRAIN_NOTIFY notify{};
    EXPECT_EQ(c.object->Init(&sessions, &files, &notify, nullptr), E_NOINTERFACE);
    EXPECT_EQ(c.object->Init(nullptr, nullptr, &notify, nullptr), S_OK);
    EXPECT_EQ(c.object->Attach(nullptr, 2, nullptr, 1, 2, 3, "TCP:127.0.0.1:1"), E_FAIL);
    EXPECT_EQ(c.object->GetState(), WB_STATE_NONE);
}

// The ids passed to the setters and getters differ and belong to no open board, so tool, width and
// colour are held for the whole model. Codes without a tool, such as 3, read back as 0.
TEST(SketchpadComponent, CodesWidthsAndColoursTranslate) {
    Component c;
    IWSketchpad* wb = c.object;
    struct {
        DWORD code;
        int model;
        DWORD back;
    } tools[] = {{7, WBTool_Pen, 7},   {8, WBTool_Marker, 8}, {1, WBTool_Select, 1}, {19, WBTool_Drag, 19},
                 {2, WBTool_Erase, 2}, {3, WBTool_None, 0},   {0, WBTool_None, 0}};
    for (auto& t : tools) {
        wb->SetTool(12345, t.code);
        EXPECT_EQ(c.object->Model().GetTool(), t.model) << t.code;
        EXPECT_EQ(wb->GetTool(99), t.back) << t.code;
    }
    wb->SetLineWidth(7, 3);
    // The model holds twice the outside width: 3 goes in as 6 and is halved on the way back.
    EXPECT_EQ(c.object->Model().GetLineWidth(), 6);
    EXPECT_EQ(wb->GetLineWidth(7), 3);
    wb->SetColor(7, 0x0000FF);
    EXPECT_EQ(static_cast<uint32_t>(c.object->Model().GetPenColor()), 0xFF0000FFu);
    EXPECT_EQ(wb->GetColor(7), 0x0000FFu);
    // The facade has red in the lowest byte, the model in the highest with alpha at the end. So
    // 0x00332211 is red 11, green 22, blue 33 and becomes 0x112233FF.
    wb->SetColor(7, 0x00332211);
    EXPECT_EQ(static_cast<uint32_t>(c.object->Model().GetPenColor()), 0x112233FFu);
    EXPECT_EQ(wb->GetColor(7), 0x00332211u);
    EXPECT_EQ(wb->GetZoom(4242), -1);
    EXPECT_EQ(wb->NewBoard(0), 0);  // not logged in
    EXPECT_EQ(wb->SaveBoard(4242, 3, u"/tmp/x.tiff"), E_FAIL);
    // This call reports failure as 0, while SaveBoard returns an error code.
    EXPECT_EQ(wb->SaveBoardFile(4242, u"/tmp/x.tiff"), 0);
    EXPECT_EQ(wb->Reserved17(0), 1);
}

TEST(SketchpadComponent, BoardIdsCarryTheUserOverACounter) {
    Component c;
    QWidget parent;
    parent.resize(300, 200);
    const GRAIN_NOTIFY notify{};
    c.object->Init(nullptr, nullptr, &notify, nullptr);
    // No session: the attach fails but the model is ready.
    EXPECT_EQ(c.object->Attach(&parent, 2, nullptr, 0x12345678, 1, 30, "TCP:127.0.0.1:1"), E_FAIL);
    const int first = c.object->NewId();
    const int second = c.object->NewId();
    EXPECT_EQ(static_cast<uint32_t>(first) >> 16, 0x5678u);
    // The counter runs from 1 to 10000 and then starts again at 1, so the lower half is never 0.
    EXPECT_EQ((static_cast<uint32_t>(second) & 0xFFFF), (static_cast<uint32_t>(first) & 0xFFFF) % 10000 + 1);
    const int board = c.object->Model().NewBoard();
    ASSERT_GT(board, 0);
    EXPECT_EQ(c.object->Model().GetBoard(board)->GetDoc()->GetPage(0)->GetPageWidth(), 800);
}

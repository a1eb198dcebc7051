// The whiteboard host widget: it hands itself to the container, keeps every
// "WBContainerView" below it at its own size, and sets the save folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QResizeEvent>

#include "conference/containerstub.h"
#include "sketchpad/iwsketchpad.h"
#include "tools/csketchpadui.h"
#include "top/velmoraapp.h"

namespace {

// Records the save folder; every other operation does nothing.
struct RecordingWhiteboard : IWSketchpad {
    // The reference count is a constant 1 and Release deletes nothing, so this object can live on
    // a test's stack whatever the order of AddRef and Release calls.
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT Init(IUnknown*, IUnknown*, const GRAIN_NOTIFY*, SketchpadMarshal) override { return S_OK; }
    HRESULT Attach(QWidget*, int, const GUID*, uint32_t, uint32_t, uint16_t, const char*) override { return S_OK; }
    HRESULT Reset() override { return S_OK; }
    HRESULT Reserved6(int) override { return S_OK; }
    HRESULT ClearBoards() override { return S_OK; }
    HRESULT Reserved8(int) override { return S_OK; }
    int NewBoard(int) override { return 0; }
    HRESULT SaveBoard(int, int, const char16_t*) override { return S_OK; }
    HRESULT CloseBoard(int) override { return S_OK; }
    HRESULT Reserved12() override { return S_OK; }
    HRESULT SetPermission(int) override { return S_OK; }
    HRESULT Reserved14(int) override { return S_OK; }
    HRESULT Reserved15(int) override { return S_OK; }
    HRESULT Reserved16() override { return S_OK; }
    HRESULT Reserved17(int) override { return 1; }
    HRESULT Reserved18(int) override { return S_OK; }
    // Copies the UTF-16 text into a QString, so the test can read the folder after the caller's
    // buffer is gone. The text must be null-terminated.
    HRESULT SetSavePath(const char16_t* folder) override {
        savePath = QString::fromStdU16String(folder);
        return S_OK;
    }
    HRESULT SetTool(int, DWORD) override { return S_OK; }
    DWORD GetTool(int) override { return 0; }
    HRESULT SetLineWidth(int, int) override { return S_OK; }
    int GetLineWidth(int) override { return 0; }
    HRESULT SetLineStyle(int, int) override { return S_OK; }
    int GetLineStyle(int) override { return 0; }
    HRESULT SetColor(int, DWORD) override { return S_OK; }
    DWORD GetColor(int) override { return 0; }
    int SaveBoardFile(int, const char16_t*) override { return 0; }
    HRESULT SetZoom(int, int) override { return S_OK; }
    int GetZoom(int) override { return -1; }
    int GetCurBoard() override { return 0; }
    HRESULT SetCurBoard(int) override { return S_OK; }
    HRESULT SetEventCallback(WBEventCallback) override { return S_OK; }
    int GetState() override { return 0; }
    QString savePath;
};

// Keeps the arguments of the last CreateWhiteBoard call and returns the pointer the test has set,
// null by default. It does not own that whiteboard.
struct RecordingContainer : ContainerStub {
    IWSketchpad* CreateWhiteBoard(QWidget* p, int second) override {
        parent = p;
        unused = second;
        return whiteboard;
    }
    QWidget* parent = nullptr;
    // Starts at -1 so that the 0 expected later can only come from a call.
    int unused = -1;
    IWSketchpad* whiteboard = nullptr;
};

}  // namespace

TEST(SketchpadHost, ViewsBelowItFollowItsSize) {
    CSketchpadUI host;
    host.resize(300, 200);  // nothing below it yet: nothing to do
    QWidget other(&host);
    other.setObjectName("Other");
    other.resize(10, 10);
    QWidget view(&host);
    view.setObjectName("WBContainerView");
    // An unnamed widget in between: the view inside it is a grandchild of the host, so a search of
    // direct children alone would miss it.
    QWidget holder(&host);
    QWidget deeper(&holder);
    deeper.setObjectName("WBContainerView");
    // A position away from the origin shows that only the size is changed, not the place.
    deeper.move(5, 7);
    for (const QSize size : {QSize(640, 480), QSize(320, 100)}) {
        // Built before the resize, while host.size() is still the old size: 300x200 in the first
        // pass, 640x480 in the second.
        QResizeEvent event(size, host.size());
        host.resize(size);
        // The host is never shown, and Qt holds back the resize event of a hidden widget until it
        // is shown, so the event is sent by hand.
        QCoreApplication::sendEvent(&host, &event);
        EXPECT_EQ(view.size(), size);
        EXPECT_EQ(deeper.size(), size);
        EXPECT_EQ(deeper.pos(), QPoint(5, 7));
        EXPECT_EQ(other.size(), QSize(10, 10));
    }
    host.onLanguageChanged();
    EXPECT_EQ(view.size(), QSize(320, 100));
}

TEST(SketchpadHost, CreateHandsOverItselfAndSetsTheSaveFolder) {
    CSketchpadUI host;
    RecordingContainer container;
    // The container returns null here, yet it has already recorded the host and the 0 checked
    // below.
    host.createWhiteBoard(&container);  // no whiteboard: nothing else
    EXPECT_EQ(container.parent, &host);
    EXPECT_EQ(container.unused, 0);
    RecordingWhiteboard whiteboard;
    container.whiteboard = &whiteboard;
    host.createWhiteBoard(&container);
    EXPECT_EQ(whiteboard.savePath, VelmoraApp::dataDirectory() + "/WB");
    EXPECT_TRUE(QDir(whiteboard.savePath).exists());
    // A null container must be accepted; the test passes if this call simply returns.
    host.createWhiteBoard(nullptr);
}

// The share and annotation toolbars stay above the windows they float over,
// in a real X server (xvfb-run), without a window manager and with one
// (openbox, when VELMORA_TEST_WM=openbox): over the whiteboard window of a
// whiteboard share once it has the focus after a stroke, and over the screen
// annotation's full-screen window, which shows a still picture of the screen
// as it was. Real clicks (XTEST) reach the toolbars' buttons. Skipped
// offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <cstdlib>
#include <memory>

#include "devices/meetingstator.h"
#include "eventwait.h"
#include "meetingui/fakewhiteboard.h"
#include "panels/floatingwindow.h"
#include "panels/tabwhiteboardform.h"
#include "screenpaintimp.h"
#include "screenshotview.h"
#include "sketchpad_e2e/nohost.h"
#include "tools/marktoolbar.h"
#include "widgets/vlpushbutton.h"
#include "widgets/vlsnapframe.h"
#include "xstack.h"

namespace {

constexpr DWORD kLocal = 7;
constexpr DWORD kOther = 8;
const QColor kDesktop(10, 200, 30);

bool onX() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

QString wantedWindowManager() { return QString::fromLocal8Bit(qgetenv("VELMORA_TEST_WM")); }

// Starts the window manager the environment names, for the whole program.
class WindowManager : public ::testing::Environment {
public:
    void SetUp() override {
        if (!onX() || wantedWindowManager().isEmpty() || !xstack::open()) return;
        m_process.start(wantedWindowManager(), {QStringLiteral("--sm-disable")});
        ASSERT_TRUE(m_process.waitForStarted()) << wantedWindowManager().toStdString() << " does not start";
        ASSERT_TRUE(testsupport::WaitUntil([] { return xstack::windowManagerRuns(); }))
            << wantedWindowManager().toStdString() << " did not take the screen";
    }
    void TearDown() override {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(5000)) m_process.kill();
            m_process.waitForFinished();
        }
        xstack::close();
    }

private:
    QProcess m_process;
};
::testing::Environment* const g_windowManager = ::testing::AddGlobalTestEnvironment(new WindowManager);

// The meeting's container with a whiteboard that logs and the real
// screen-paint component, started as the core starts it with a screen share.
struct Container : MeetingContainer {
    Container() {
        HRESULT hr = E_FAIL;
        paint = static_cast<ScreenPaintImp*>(ScreenPaintImp::Create(nullptr, &host, &hr));
        paint->NonDelegatingAddRef();
        paint->Start(nullptr);
        paint->Show(0, -1);
    }
    ~Container() {
        paint->Stop();
        paint->NonDelegatingRelease();
    }
    IWSketchpad* GetWhiteBoard() override { return &board; }
    IScreenPaint* GetScreenPaint() override { return paint; }
    NoHost host;  // the screen-paint component only needs one to exist
    FakeBoard board;
    ScreenPaintImp* paint = nullptr;
};

QPoint centreOf(const QWidget* w) { return w->mapToGlobal(w->rect().center()); }

// Notes the first mouse release any object of the program receives.
struct ReleaseSeen : QObject {
    bool seen = false;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::MouseButtonRelease) seen = true;
        return false;
    }
};

class OverlayStackTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!onX()) GTEST_SKIP() << "needs an X display (xvfb-run)";
        ASSERT_TRUE(xstack::open());
        ASSERT_EQ(xstack::windowManagerRuns(), !wantedWindowManager().isEmpty());
        MeetingStator::getInstance()->reset();
        container.room.LoginRoomNo = 12345678;
        container.addUser(kLocal, 3, 2, true);
        container.users.SetLocalHostID(kLocal);
        container.addUser(kOther, 2, 0);
        // The desktop: one known colour under everything. Named a desktop for
        // the window manager: an undecorated screen-sized window otherwise
        // goes to its full-screen layer, above the toolbars, whenever it has
        // the focus or nothing has.
        desktop.setWindowFlags(Qt::FramelessWindowHint);
        xstack::markDesktop(&desktop);
        QPalette palette;
        palette.setColor(QPalette::Window, kDesktop);
        desktop.setPalette(palette);
        desktop.setAutoFillBackground(true);
        desktop.setGeometry(screen()->geometry());
        desktop.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&desktop));
        ASSERT_TRUE(testsupport::WaitUntil([this] { return seen(screen()->geometry().center()) == kDesktop; }));

        bar = std::make_unique<FloatingWindow>();
        bar->setDataContainer(&container);
        bar->setMarkToolBar(&marks);
        bar->initChildWidget(nullptr);
        bar->getSnapframe()->setScreenIndex(0);
    }
    void TearDown() override { bar.reset(); }

    static QScreen* screen() { return QGuiApplication::primaryScreen(); }
    // What the screen shows at p.
    static QColor seen(const QPoint& p) {
        return QColor(screen()->grabWindow(0, p.x(), p.y(), 1, 1).toImage().pixel(0, 0));
    }

    // As the meeting controller enters share mode: hidden, at the top centre.
    void enterShare(bool whiteBoard) {
        bar->hideAll();
        const QRect area = screen()->availableGeometry();
        bar->move(area.x() + (area.width() - bar->width()) / 2, area.y());
        bar->enterShare(whiteBoard);
    }

    // Both toolbars take the clicks at their buttons; waits for the window
    // manager to settle, then names what is there instead.
    void expectToolbarsOnTop(const char* when, const QWidget* below) {
        SCOPED_TRACE(when);
        const QWidget* buttons[] = {bar->stopShareBtn(), marks.toolButton(WB_TOOL_PEN)};
        for (const QWidget* button : buttons) {
            const QWidget* toolbar = button->window();
            const bool onTop = testsupport::WaitUntil(
                [&] { return toolbar->isVisible() && xstack::contains(xstack::topAt(centreOf(button)), toolbar); });
            EXPECT_TRUE(onTop) << toolbar->metaObject()->className() << " is under "
                               << xstack::nameAt(centreOf(button), {below, bar.get(), &marks, &desktop}).toStdString();
        }
    }

    // A real stroke, then the window asks for the focus (as the components
    // do on a tool change). The request goes out once the stroke's last event
    // arrived here: one stamped before the stroke is refused by a window
    // manager that guards focus.
    static void strokeThenActivate(QWidget* window, const QPoint& from, const QPoint& to) {
        ReleaseSeen release;
        qApp->installEventFilter(&release);
        const bool dragged = xstack::drag(from, to);
        const bool arrived = dragged && testsupport::WaitUntil([&] { return release.seen; });
        qApp->removeEventFilter(&release);
        ASSERT_TRUE(dragged);
        ASSERT_TRUE(arrived) << "the stroke's release did not arrive";
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window, testsupport::kRoadWaitMs));
    }

    // A real click on the pen button reaches the annotation toolbar.
    void expectPenClickReachesTheToolbar() {
        QSignalSpy chosen(&marks, &MarkToolBar::on_markTool_clicked);
        ASSERT_TRUE(xstack::click(centreOf(marks.toolButton(WB_TOOL_PEN))));
        EXPECT_TRUE(testsupport::WaitUntil([&] { return chosen.count() == 1; }));
    }

    QWidget desktop;
    Container container;
    MarkToolBar marks;
    std::unique_ptr<FloatingWindow> bar;
};

// The board covers the screen; a stroke gives it the focus (the whiteboard
// activates its window on a tool change and the click focuses it), which
// lifts an undecorated screen-sized window into the window manager's
// full-screen layer. The toolbars stay above it.
TEST_F(OverlayStackTest, ToolbarsStayAboveTheWhiteboardAfterAStroke) {
    enterShare(true);
    TabWhiteBoardForm* board = bar->whiteBoardTabs();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(board));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&marks));
    expectToolbarsOnTop("shown", board);

    const QRect area = board->geometry();
    ASSERT_NO_FATAL_FAILURE(strokeThenActivate(board, area.center(), area.center() + QPoint(120, 40)));
    expectToolbarsOnTop("after a stroke", board);
    expectPenClickReachesTheToolbar();
    expectToolbarsOnTop("after a click on the toolbar", board);
}

// Annotating a shared screen: the full-screen window shows the screen as it
// was (not black), the toolbars stay above it, also after a stroke, and a
// click on the pen reaches the toolbar.
TEST_F(OverlayStackTest, ToolbarsStayAboveTheScreenAnnotation) {
    enterShare(false);
    ASSERT_TRUE(bar->isVisible());
    bar->switchMark();
    ASSERT_TRUE(bar->isMarking());
    ScreenshotView* overlay = container.paint->GetView();
    ASSERT_TRUE(overlay && overlay->isVisible());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(overlay));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&marks));

    const QPoint middle = screen()->geometry().center();
    EXPECT_EQ(QColor(overlay->GetScreenshot().toImage().pixel(middle)), kDesktop);
    EXPECT_TRUE(testsupport::WaitUntil([&] { return seen(middle) == kDesktop; }))
        << "the screen shows " << seen(middle).name().toStdString();
    expectToolbarsOnTop("shown", overlay);

    ASSERT_NO_FATAL_FAILURE(strokeThenActivate(overlay, middle, middle + QPoint(150, 60)));
    expectToolbarsOnTop("after a stroke", overlay);
    expectPenClickReachesTheToolbar();
    expectToolbarsOnTop("after a click on the toolbar", overlay);

    bar->switchMark();
    EXPECT_FALSE(overlay->isVisible());
}

}  // namespace

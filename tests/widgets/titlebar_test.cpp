// VlMovable, VlShaderDelegate and the title bars: items, hover, handlers,
// maximise and restore, dragging.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QMouseEvent>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include "widgets/vllabel.h"
#include "widgets/vlmovable.h"
#include "widgets/vlpushbutton.h"
#include "widgets/vlshaderdelegate.h"
#include "widgets/vltitlebar.h"
#include "widgets/welcometitlebar.h"
#include "widgets/whiteboardtitlebar.h"

namespace {

// Drives the title bars with synthetic Qt events sent straight to the widgets and checks button
// states, handler calls, stored settings and window geometry. A templated window fixture builds a
// bar of the wanted type, shows the window and plays drags on it, so the same steps serve several
// bar types. The tests share the user's persistent settings, where a window's normal geometry is
// kept under a key that differs with its object name. A fixture therefore needs its own name and
// clears its key before it shows.
QSettings settingsStore() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Velmora"),
                     QStringLiteral("VelmoraDesktop"));
}

// Delivery is synchronous, so a test can check the result on the next line. The global position is
// computed from where the widget is at the time of the call. A move passes no button but still
// lists the left one as held, while a release names the button and lists none as held.
void sendMouse(QWidget* w, QEvent::Type type, const QPoint& local, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent event(type, local, w->mapToGlobal(local), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

// Entering needs a real QEnterEvent, while leaving is a plain event with only a type. The cursor
// itself does not move, and the three (1, 1) points are not mapped to the screen, so only code
// that reacts to the event type can be tested this way.
void hover(QWidget* w, bool enter) {
    if (enter) {
        QEnterEvent event(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QApplication::sendEvent(w, &event);
    } else {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(w, &event);
    }
}

// A shown window of the given name and geometry with a title bar along its top.
template <class Bar>
struct BarWindow {
    // The object name has to be set before geometryKey() is read, because the key contains it.
    // Removing the key drops a value left by an earlier run, which a restore could otherwise pick
    // up. Waiting for exposure makes sure that the window is really on screen before a test sends
    // events.
    explicit BarWindow(const QString& name, const QRect& geometry = QRect(100, 100, 400, 300)) {
        window.setObjectName(name);
        bar = new Bar(&window);
        bar->setGeometry(0, 0, geometry.width(), 40);
        window.setGeometry(geometry);
        settingsStore().remove(bar->geometryKey());
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // The outline is a window of its own yet still a QObject descendant of the bar, so findChild
    // reaches it. The `template` keyword is required because the type of `bar` depends on the
    // template parameter.
    VlShaderDelegate* frame() const { return bar->template findChild<VlShaderDelegate*>(); }
    // Presses the bar at (20, 10), moves by `delta` in two steps, releases.
    void drag(const QPoint& delta, bool release = true) {
        // Positions are local to the bar. Since the window stays put until the release, a local
        // shift of `delta` is also a global shift of `delta`. With (50, 30) the moves go to (45,
        // 25) and then (70, 40).
        const QPoint at(20, 10);
        sendMouse(bar, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        sendMouse(bar, QEvent::MouseMove, at + delta / 2, Qt::NoButton, Qt::LeftButton);
        sendMouse(bar, QEvent::MouseMove, at + delta, Qt::NoButton, Qt::LeftButton);
        // Passing false leaves the drag open, so that a test can look at the outline in mid-drag
        // and send the release itself.
        if (release) sendMouse(bar, QEvent::MouseButtonRelease, at + delta, Qt::LeftButton, Qt::NoButton);
    }

    // Held by value: its destruction also deletes the bar, which is its child. The pointer below
    // does not own anything.
    QWidget window;
    Bar* bar = nullptr;
};

}  // namespace

TEST(VlTitleBar, BuildsNamedItemsAndAFramelessParent) {
    BarWindow<VlTitleBar> w(QStringLiteral("namedItems"));
    // The window type bits are masked off, so the comparison covers the hints alone and fails if
    // any hint besides the frameless one is set.
    EXPECT_EQ(w.window.windowFlags() & ~Qt::WindowType_Mask, Qt::FramelessWindowHint);
    VlTitleBar* bar = w.bar;
    const struct {
        QWidget* item;
        const char* name;
        bool shown;
        QSize fixed;
    } items[] = {
        {bar->minButton(), "minBtn", true, {30, 30}},
        {bar->maxButton(), "maxBtn", false, {30, 30}},
        {bar->restoreButton(), "restoreBtn", false, {30, 30}},
        {bar->exitButton(), "exitBtn", true, {30, 30}},
        {bar->back1Button(), "back1Btn", false, {30, 30}},
        {bar->back2Button(), "back2Btn", false, {30, 30}},
        {bar->back3Button(), "back3Btn", false, {30, 30}},
        {bar->logoBack1Button(), "logoBack1Btn", false, {30, 30}},
        {bar->logoLabel(), "logoLabel", false, {}},
        {bar->titleLabel(), "title", true, {}},
        {bar->findChild<VLLabel*>(QStringLiteral("logo")), "logo", true, {35, 35}},
        {bar->findChild<QWidget*>(QStringLiteral("container")), "container", true, {}},
    };
    for (const auto& i : items) {
        ASSERT_NE(i.item, nullptr) << i.name;
        EXPECT_EQ(i.item->objectName(), QLatin1String(i.name));
        EXPECT_EQ(!i.item->isHidden(), i.shown) << i.name;
        // A default QSize is (-1, -1) and so invalid. Rows that leave the size empty skip the
        // check for a fixed size, which holds when minimum and maximum are equal.
        if (i.fixed.isValid()) {
            EXPECT_EQ(i.item->minimumSize(), i.fixed) << i.name;
            EXPECT_EQ(i.item->maximumSize(), i.fixed) << i.name;
        }
        // Labels and the container are not push buttons, so the cast gives null for them and only
        // the buttons are checked for state 0.
        if (auto* button = qobject_cast<VLPushButton*>(i.item)) {
            EXPECT_EQ(button->qssState(), 0) << i.name;
        }
    }
    EXPECT_TRUE(bar->minButton()->styleSheet().endsWith(QLatin1String(";border:none;")));
    EXPECT_FALSE(bar->back1Button()->styleSheet().contains(QLatin1String("border")));
}

// Mask 19 = logo, title, exit; restore and logoBack1 are outside the mask.
TEST(VlTitleBar, VisibleItemsMask) {
    BarWindow<VlTitleBar> w(QStringLiteral("mask"));
    VlTitleBar* bar = w.bar;
    // Both are hidden by default. Showing them first means that their staying visible at the end
    // proves that setVisibleItems leaves them alone.
    bar->restoreButton()->show();
    bar->logoBack1Button()->show();
    // 0x1FF sets nine bits, one for each item the mask governs. With everything switched on first,
    // the next call, 19 = 16 + 2 + 1, has to hide six items actively instead of finding them
    // hidden already.
    bar->setVisibleItems(0x1FF);
    bar->setVisibleItems(19);
    const QWidget* logo = bar->findChild<VLLabel*>(QStringLiteral("logo"));
    const struct {
        const QWidget* item;
        bool shown;
    } expected[] = {
        {logo, true},
        {bar->titleLabel(), true},
        {bar->exitButton(), true},
        {bar->minButton(), false},
        {bar->maxButton(), false},
        {bar->logoLabel(), false},
        {bar->back1Button(), false},
        {bar->back2Button(), false},
        {bar->back3Button(), false},
        {bar->restoreButton(), true},
        {bar->logoBack1Button(), true},
    };
    for (const auto& e : expected) EXPECT_EQ(!e.item->isHidden(), e.shown) << e.item->objectName().toStdString();
}

// Entering any window button highlights every visible one; leaving and a
// click reset them, the click before its handler runs.
TEST(VlTitleBar, HoverHighlightsVisibleWindowButtons) {
    BarWindow<VlTitleBar> w(QStringLiteral("hover"));
    VlTitleBar* bar = w.bar;
    // Maximize is left out, so that button is hidden and has to keep state 0 while the other two
    // are highlighted.
    bar->setVisibleItems(VlTitleBar::Minimize | VlTitleBar::Exit | VlTitleBar::Title);
    hover(bar->exitButton(), true);
    EXPECT_EQ(bar->exitButton()->qssState(), 1);
    EXPECT_EQ(bar->minButton()->qssState(), 1);
    EXPECT_EQ(bar->maxButton()->qssState(), 0);  // hidden
    hover(bar->exitButton(), false);
    EXPECT_EQ(bar->exitButton()->qssState(), 0);
    EXPECT_EQ(bar->minButton()->qssState(), 0);

    hover(bar->minButton(), true);
    // Starting at -1 separates a handler that never ran from one that ran and saw state 0.
    int minAtCall = -1, exitAtCall = -1;
    bar->setExitHandler([&] {
        minAtCall = bar->minButton()->qssState();
        exitAtCall = bar->exitButton()->qssState();
        return true;
    });
    bar->exitButton()->click();
    EXPECT_EQ(minAtCall, 0);
    EXPECT_EQ(exitAtCall, 0);
}

// clearHandlers empties all but logoBack1's; an empty handler makes a click
// do nothing (and not fail).
TEST(VlTitleBar, ClearHandlersKeepsLogoBack1) {
    BarWindow<VlTitleBar> w(QStringLiteral("handlers"));
    VlTitleBar* bar = w.bar;
    int calls[8] = {};
    bar->setMinHandler([&] { ++calls[0]; });
    bar->setMaxHandler([&] { ++calls[1]; });
    bar->setRestoreHandler([&] { ++calls[2]; });
    // The exit handler is the one that returns a value. The count is already raised when it is
    // compared, so the result is true, and the window is still visible at the end of the test.
    bar->setExitHandler([&] { return ++calls[3] > 0; });
    bar->setBack1Handler([&] { ++calls[4]; });
    bar->setBack2Handler([&] { ++calls[5]; });
    bar->setBack3Handler([&] { ++calls[6]; });
    bar->setLogoBack1Handler([&] { ++calls[7]; });
    VLPushButton* buttons[] = {bar->minButton(),   bar->maxButton(),   bar->restoreButton(), bar->exitButton(),
                               bar->back1Button(), bar->back2Button(), bar->back3Button(),   bar->logoBack1Button()};
    // click() also works on hidden buttons, so they need not be shown first. The array has the
    // same order as the counters: button i raises calls[i].
    for (VLPushButton* b : buttons) b->click();
    for (int i = 0; i < 8; ++i) EXPECT_EQ(calls[i], 1) << i;

    bar->clearHandlers();
    // In this second round the first seven counters have to stay at 1 and only the last goes to 2.
    // The window checks that follow show that emptied exit and minimise handlers do not fall back
    // to closing or minimising.
    for (VLPushButton* b : buttons) b->click();
    for (int i = 0; i < 7; ++i) EXPECT_EQ(calls[i], 1) << i;
    EXPECT_EQ(calls[7], 2);
    EXPECT_TRUE(w.window.isVisible());
    EXPECT_FALSE(w.window.isMinimized());

    // Passing nullptr empties the one handler that clearHandlers keeps, so a further click leaves
    // its counter at 2.
    bar->setLogoBack1Handler(nullptr);
    bar->logoBack1Button()->click();
    EXPECT_EQ(calls[7], 2);
}

TEST(VlTitleBar, ExitClosesTheWindow) {
    BarWindow<VlTitleBar> w(QStringLiteral("exit"));
    // No handler has been set here, so this click runs what the bar does by default.
    w.bar->exitButton()->click();
    EXPECT_FALSE(w.window.isVisible());
}

namespace {
// Pixels between the restore and exit buttons once laid out.
template <class Bar>
int exitGap() {
    BarWindow<Bar> w(QStringLiteral("gap"));
    // A layout gives hidden widgets no space, and this button starts hidden, so without show() its
    // geometry would say nothing about the gap.
    w.bar->restoreButton()->show();
    // The outer layout has to run first because it sizes the container; only then can the
    // container's own layout place the buttons within its final rectangle.
    w.bar->layout()->activate();
    w.bar->template findChild<QWidget*>(QStringLiteral("container"))->layout()->activate();
    // QRect::right() is the last column inside the rectangle, hence the + 1. A 30-pixel button at
    // x = 300 has right() 329, so an exit button at 330 gives 0 and one at 340 gives 10.
    return w.bar->exitButton()->x() - (w.bar->restoreButton()->geometry().right() + 1);
}
}  // namespace

TEST(VlTitleBar, ExitSpacingOnlyOnTheWelcomeBar) {
    EXPECT_EQ(exitGap<VlTitleBar>(), 0);
    EXPECT_EQ(exitGap<WhiteBoardTitlebar>(), 0);
    EXPECT_EQ(exitGap<WelcomeTitlebar>(), 10);
}

// The outline follows the pointer; the window moves once, at release.
TEST(VlMovable, WindowMovesOnceAtRelease) {
    BarWindow<VlTitleBar> w(QStringLiteral("drag"));
    const QRect start = w.window.geometry();
    VlShaderDelegate* frame = w.frame();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isWindow());
    // The spy has to be connected before the drag starts, so that an end signal sent too early,
    // during the moves, would be counted as well.
    QSignalSpy ended(frame, &VlShaderDelegate::moveEndSend);

    w.drag(QPoint(50, 30), false);
    EXPECT_TRUE(frame->isVisible());
    // The outline is a top-level window, so its geometry is in screen coordinates and can be
    // compared directly with that of the moved window. From (100, 100) it goes to (150, 130) at
    // the same size.
    EXPECT_EQ(frame->geometry(), start.translated(50, 30));
    EXPECT_EQ(w.window.geometry(), start);

    // (70, 40) is the press point (20, 10) plus the delta (50, 30), the same place as the last
    // move, so the release adds no further shift.
    sendMouse(w.bar, QEvent::MouseButtonRelease, QPoint(70, 40), Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(ended.count(), 1);
    EXPECT_EQ(ended.at(0).at(0).toPoint(), start.topLeft() + QPoint(50, 30));
    EXPECT_FALSE(frame->isVisible());
    EXPECT_EQ(w.window.geometry(), start.translated(50, 30));
}

// A press on an excluded button starts no drag until the bar is pressed.
TEST(VlMovable, ExcludedButtonPressBlocksTheDrag) {
    BarWindow<VlTitleBar> w(QStringLiteral("excluded"));
    const QRect start = w.window.geometry();
    auto* sibling = new QPushButton(&w.window);
    w.bar->excludeSiblingButtons();
    // Emitting the signal directly stands for a press on the sibling. The bar gets no press event
    // of its own, only the move and release that follow, and these have to be ignored.
    emit sibling->pressed();
    sendMouse(w.bar, QEvent::MouseMove, QPoint(60, 30), Qt::NoButton, Qt::LeftButton);
    sendMouse(w.bar, QEvent::MouseButtonRelease, QPoint(60, 30), Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(w.frame()->isVisible());
    EXPECT_EQ(w.window.geometry(), start);

    w.drag(QPoint(10, 10));
    EXPECT_EQ(w.window.geometry(), start.translated(10, 10));
}

TEST(VlMovable, NoMoveWidgetDoesNothing) {
    // With a null widget to move, a full press, move and release still has to run through without
    // a crash. The outline object exists even then, as the last check dereferences it.
    VlMovable strip(nullptr);
    strip.resize(100, 20);
    sendMouse(&strip, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton, Qt::LeftButton);
    sendMouse(&strip, QEvent::MouseMove, QPoint(50, 5), Qt::NoButton, Qt::LeftButton);
    sendMouse(&strip, QEvent::MouseButtonRelease, QPoint(50, 5), Qt::LeftButton, Qt::NoButton);
    strip.excludeSiblingButtons();
    EXPECT_FALSE(strip.findChild<VlShaderDelegate*>()->isVisible());
}

// Maximised: restore shown, window on its screen's available area, no drag.
// Restored: the geometry from before, dragging again.
TEST(VlTitleBar, MaximiseRestoreAndDragging) {
    BarWindow<VlTitleBar> w(QStringLiteral("maximise"));
    VlTitleBar* bar = w.bar;
    bar->setVisibleItems(VlTitleBar::Minimize | VlTitleBar::Maximize | VlTitleBar::Exit);
    const QRect normal = w.window.geometry();

    bar->maxButton()->click();
    EXPECT_TRUE(bar->maxButton()->isHidden());
    EXPECT_FALSE(bar->restoreButton()->isHidden());
    const QRect available = w.window.screen()->availableGeometry();
    EXPECT_EQ(w.window.geometry(), available);
    // The fixture's window name forms the last part of the key. The value has to be the geometry
    // from before the click, since the window already fills the available area by now.
    EXPECT_EQ(settingsStore().value(QStringLiteral("qr_titlebar_layout_geometry/maximise")).toRect(), normal);

    w.drag(QPoint(40, 40));
    EXPECT_FALSE(w.frame()->isVisible());
    EXPECT_EQ(w.window.geometry(), available);

    bar->restoreButton()->click();
    EXPECT_FALSE(bar->maxButton()->isHidden());
    EXPECT_TRUE(bar->restoreButton()->isHidden());
    EXPECT_EQ(w.window.geometry(), normal);

    w.drag(QPoint(40, 40));
    EXPECT_EQ(w.window.geometry(), normal.translated(40, 40));
}

// Each window keeps its own geometry: restoring one does not give it the
// geometry another window stored.
TEST(VlTitleBar, GeometryKeptPerWindow) {
    BarWindow<VlTitleBar> a(QStringLiteral("windowA"), QRect(50, 60, 300, 200));
    BarWindow<VlTitleBar> b(QStringLiteral("windowB"), QRect(200, 220, 500, 400));
    EXPECT_NE(a.bar->geometryKey(), b.bar->geometryKey());
    // Both windows are maximised before either is restored, so both values are stored at the same
    // time. With one shared key, the second write would win and the first window would come back
    // as (200, 220, 500, 400).
    a.bar->maxButton()->click();
    b.bar->maxButton()->click();
    a.bar->restoreButton()->click();
    b.bar->restoreButton()->click();
    EXPECT_EQ(a.window.geometry(), QRect(50, 60, 300, 200));
    EXPECT_EQ(b.window.geometry(), QRect(200, 220, 500, 400));
}

// Nothing usable stored: the window keeps the geometry it has.
TEST(VlTitleBar, RestoreWithoutStoredGeometryKeepsTheWindow) {
    BarWindow<VlTitleBar> w(QStringLiteral("nothingStored"));
    const QRect current(120, 130, 350, 250);
    // Differs from the rectangle the fixture started with, so falling back to that first geometry
    // would fail the test too.
    w.window.setGeometry(current);
    // Three unusable cases: no value at all, a string that does not convert to a rectangle, and a
    // rectangle whose negative width makes it invalid. In each of them the buttons still switch
    // back to the normal state.
    for (const QVariant& stored : {QVariant(), QVariant(QStringLiteral("junk")), QVariant(QRect(0, 0, -5, 10))}) {
        if (stored.isValid()) {
            settingsStore().setValue(w.bar->geometryKey(), stored);
        } else {
            settingsStore().remove(w.bar->geometryKey());
        }
        w.bar->restoreButton()->click();
        EXPECT_EQ(w.window.geometry(), current) << stored.toString().toStdString();
        EXPECT_TRUE(w.bar->restoreButton()->isHidden());
        EXPECT_FALSE(w.bar->maxButton()->isHidden());
    }
}

TEST(VlTitleBar, DoubleClickLeavesTheWindow) {
    BarWindow<VlTitleBar> w(QStringLiteral("doubleClick"));
    w.bar->setVisibleItems(VlTitleBar::Maximize | VlTitleBar::Exit);
    const QRect start = w.window.geometry();
    // No plain press comes before this, so the release that follows ends a double click and not a
    // drag. Neither event may move or maximise the window.
    sendMouse(w.bar, QEvent::MouseButtonDblClick, QPoint(20, 10), Qt::LeftButton, Qt::LeftButton);
    sendMouse(w.bar, QEvent::MouseButtonRelease, QPoint(20, 10), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(w.window.geometry(), start);
    EXPECT_FALSE(w.bar->maxButton()->isHidden());
    EXPECT_TRUE(w.bar->restoreButton()->isHidden());
}

// The moved window gets a 2-pixel outline in (77, 77, 77) unless switched off.
TEST(VlMovable, BorderOnTheMovedWidget) {
    BarWindow<VlTitleBar> w(QStringLiteral("border"));
    QPalette palette = w.window.palette();
    palette.setColor(QPalette::Window, Qt::white);
    w.window.setPalette(palette);
    w.window.setAutoFillBackground(true);
    // Both points lie below the 40-pixel bar, so they show the window's own painting. Column 0
    // falls within the outline and column 10 is well past it, on the white background set above.
    const QPoint leftEdge(0, 200), inside(10, 200);

    QImage image = w.window.grab().toImage();
    EXPECT_EQ(image.pixelColor(leftEdge), QColor(77, 77, 77));
    EXPECT_EQ(image.pixelColor(inside), QColor(Qt::white));

    w.bar->setShowBorder(false);
    image = w.window.grab().toImage();
    EXPECT_EQ(image.pixelColor(leftEdge), QColor(Qt::white));
}

// The frame window around a shared region, offscreen: its geometry, mask and
// handles, the cursors, resizing by a handle within its limits, moving by
// the band, the host told the inner rectangle, and editing switched off.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <vector>

#include "snapframe/csnapframe.h"

namespace {

// Copies the rectangle behind the pointer, so it can be read after the callback. The number of
// entries is the number of notifications.
struct Recorder : ISnapframeChangePosNotify {
    void OnChangePos(RECT* r) override { rects.push_back(*r); }
    std::vector<RECT> rects;
};

// GetPosition gives right and bottom as the first pixel outside, while a QRect built from two
// points includes both, hence the minus one: 100 to 300 becomes a width of 200.
QRect innerOf(const CSnapframe& f) {
    int l = 0, t = 0, r = 0, b = 0;
    f.GetPosition(l, t, r, b);
    return QRect(QPoint(l, t), QPoint(r - 1, b - 1));
}

// Delivers the event at once and straight to the widget, bypassing the mouse grab. The local
// position is worked out from where the window is now, so it stays right after the frame has moved
// or been resized.
void send(QWidget* w, QEvent::Type type, const QPoint& global, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent e(type, QPointF(global - w->geometry().topLeft()), QPointF(global), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// A drag with the left button from a point of the window (window
// coordinates) to a point of the screen.
void drag(CSnapframe& f, const QPoint& from, const QPoint& toGlobal) {
    QWidget* w = f.window();
    // Fixed before the press, because the window's origin may change during the drag.
    const QPoint start = w->geometry().topLeft() + from;
    send(w, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    send(w, QEvent::MouseMove, toGlobal, Qt::NoButton, Qt::LeftButton);
    send(w, QEvent::MouseButtonRelease, toGlobal, Qt::LeftButton, Qt::NoButton);
}

// The frame is built from left, top, right and bottom, so the inner region is 200 by 150 at (100,
// 100). Many expected numbers below follow from that.
class SnapframeTest : public ::testing::Test {
protected:
    void SetUp() override {
        frame.SetChangePosNotify(&recorder);
        frame.Show();
    }
    CSnapframe frame{100, 100, 300, 250};
    Recorder recorder;
};

TEST_F(SnapframeTest, WindowIsTheInnerRectangleGrownBy5WithOnlyTheBandShown) {
    QWidget* w = frame.window();
    // Five pixels are added on each side: 100 - 5 = 95, 200 + 10 = 210 and 150 + 10 = 160.
    EXPECT_EQ(QRect(95, 95, 210, 160), w->geometry());
    EXPECT_EQ(QRect(100, 100, 200, 150), innerOf(frame));
    EXPECT_EQ(QStringLiteral("ScreenShared"), w->windowTitle());
    EXPECT_NEAR(150.0 / 255.0, w->windowOpacity(), 0.01);
    EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
    // The mask cuts the inner region out of the window, so what is shared stays visible and clicks
    // inside it reach the windows behind.
    const QRegion band = QRegion(0, 0, 210, 160).subtracted(QRegion(5, 5, 200, 150));
    EXPECT_EQ(band, w->mask());
    const RECT screen = frame.GetScreenRect();
    const QSize size = QGuiApplication::primaryScreen()->geometry().size();
    EXPECT_EQ(0, screen.left);
    // The right and bottom edges are exclusive, equal to the full width and height, unlike
    // QRect::right(), which is one less.
    EXPECT_EQ(size.width(), screen.right);
    EXPECT_EQ(size.height(), screen.bottom);
}

TEST_F(SnapframeTest, HandlesSitAtTheirPlacesAndAreHit3PxAround) {
    // Handles are numbered clockwise from the top left. Each is a 5-pixel square inside the 210 by
    // 160 window, so the far ones start at 210 - 5 = 205 and 160 - 5 = 155, and the middle ones at
    // 205 / 2 = 102 and 155 / 2 = 77, rounded down.
    const QPoint at[8] = {{0, 0}, {102, 0}, {205, 0}, {205, 77}, {205, 155}, {102, 155}, {0, 155}, {0, 77}};
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(at[i], frame.handle(i));
        EXPECT_EQ(i, frame.HitTest(at[i] + QPoint(2, 2)));
        EXPECT_EQ(i, frame.HitTest(at[i] + QPoint(-3, -3)));
        EXPECT_EQ(i, frame.HitTest(at[i] + QPoint(7, 7)));
    }
    // Despite the name the table holds hits as well, to mark the exact border. Handle 1 starts at
    // x = 102 and reaches 5 + 3 pixels from there, so 109 still hits and 110 misses; downwards 7
    // hits and 8 misses.
    const struct {
        QPoint p;
        int hit;
    } misses[] = {{{-4, 2}, -1},  {{2, 8}, -1},  {{50, 2}, -1},  {{109, 2}, 1},
                  {{110, 2}, -1}, {{109, 7}, 1}, {{109, 8}, -1}, {{100, 80}, -1}};
    for (const auto& m : misses) EXPECT_EQ(m.hit, frame.HitTest(m.p)) << m.p.x() << "," << m.p.y();
}

TEST_F(SnapframeTest, CursorsFollowTheHandleIndexModulo4) {
    const Qt::CursorShape shapes[4] = {Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor};
    QWidget* w = frame.window();
    // Moves with no button held, so only the cursor is affected. Handles i and i + 4 lie opposite
    // each other and share a shape.
    for (int i = 0; i < 8; ++i) {
        send(w, QEvent::MouseMove, w->geometry().topLeft() + frame.handle(i) + QPoint(2, 2), Qt::NoButton,
             Qt::NoButton);
        EXPECT_EQ(shapes[i % 4], w->cursor().shape()) << i;
    }
    send(w, QEvent::MouseMove, w->geometry().topLeft() + QPoint(50, 2), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(Qt::ArrowCursor, w->cursor().shape());
}

TEST_F(SnapframeTest, TooSmallARectangleChangesNothing) {
    // The inner region needs at least 5 pixels each way: 14 - 10 = 4 is refused as a whole, with
    // the old rectangle kept, and 15 - 10 = 5 is accepted. The 96-pixel minimum of dragging
    // doesn't apply to this call.
    EXPECT_EQ(0, frame.ModifyPosition(10, 10, 14, 100));
    EXPECT_EQ(0, frame.ModifyPosition(10, 10, 100, 14));
    EXPECT_EQ(QRect(100, 100, 200, 150), innerOf(frame));
    EXPECT_EQ(1, frame.ModifyPosition(10, 10, 15, 15));
    EXPECT_EQ(QRect(5, 5, 15, 15), frame.window()->geometry());
    EXPECT_EQ(QPoint(10, 10), frame.handle(4));
}

// Resizing: each handle moves its own edges to the cursor; the window never
// gets smaller than 96 x 96, and the cursor stays 15 px short of the far
// edges; the host hears the inner rectangle on release.
TEST_F(SnapframeTest, HandlesResizeWithinTheirLimits) {
    // An edge goes to the cursor itself and the inner region ends 5 pixels inside it: dragging the
    // corner to x = 400 gives 395, so 394 is the last inner pixel. In the last case the window's
    // right edge is 305; the cursor is far past it, the width stops at 96, the left edge lands on
    // 305 - 96 = 209 and the inner one on 214.
    const struct {
        const char* name;
        int handle;
        QPoint to;    // screen
        QRect inner;  // after the drag
    } cases[] = {
        {"bottom-right outwards", 4, {400, 300}, QRect(QPoint(100, 100), QPoint(394, 294))},
        {"bottom-right past the far corner stops at 96 x 96", 4, {0, 0}, QRect(100, 100, 86, 86)},
        {"top-left inwards", 0, {150, 120}, QRect(QPoint(155, 125), QPoint(299, 249))},
        {"top-middle moves only the top", 1, {10, 50}, QRect(QPoint(100, 55), QPoint(299, 249))},
        {"right-middle moves only the right", 3, {250, 400}, QRect(QPoint(100, 100), QPoint(244, 249))},
        {"left-middle past the right edge", 7, {500, 100}, QRect(QPoint(214, 100), QPoint(299, 249))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from the same rectangle with an empty recorder, so neither a position
        // nor a notification carries over from the one before.
        ASSERT_EQ(1, frame.ModifyPosition(100, 100, 300, 250));
        recorder.rects.clear();
        // The grab is 2 pixels inside the handle, and that offset must not show in the result: the
        // edge ends exactly at the target.
        drag(frame, frame.handle(c.handle) + QPoint(2, 2), c.to);
        EXPECT_EQ(c.inner, innerOf(frame));
        const QRect w = frame.window()->geometry();
        EXPECT_GE(w.width(), 96);
        EXPECT_GE(w.height(), 96);
        EXPECT_EQ(QRegion(0, 0, w.width(), w.height()).subtracted(QRegion(5, 5, w.width() - 10, w.height() - 10)),
                  frame.window()->mask());
        // One notification for the whole drag, so the host isn't told about the intermediate move.
        ASSERT_EQ(1u, recorder.rects.size());
        const RECT r = recorder.rects[0];
        EXPECT_EQ(c.inner, QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)));
    }
}

TEST_F(SnapframeTest, TheBandDragsTheFrame) {
    // The point (50, 2) lies on the band between the reach of handles 0 and 1. It is at (145, 97)
    // on the screen and goes to (175, 117), so the frame shifts by 30 and 20 and keeps its size.
    drag(frame, QPoint(50, 2), QPoint(95 + 50 + 30, 95 + 2 + 20));
    EXPECT_EQ(QRect(130, 120, 200, 150), innerOf(frame));
    ASSERT_EQ(1u, recorder.rects.size());
    EXPECT_EQ(130, recorder.rects[0].left);
    EXPECT_EQ(120, recorder.rects[0].top);
    EXPECT_EQ(330, recorder.rects[0].right);
    EXPECT_EQ(270, recorder.rects[0].bottom);
}

TEST_F(SnapframeTest, WithoutEditingNoHandlesAndPressesAreIgnored) {
    QWidget* w = frame.window();
    const QPoint onHandle = frame.handle(0) + QPoint(2, 2);
    // Read from the middle of the first handle: black while handles are drawn, and the band's own
    // colour once editing is off.
    EXPECT_EQ(QColor(Qt::black), QColor(w->grab().toImage().pixel(onHandle)));
    frame.CanModify(0);
    EXPECT_EQ(QColor(0, 174, 255), QColor(w->grab().toImage().pixel(onHandle)));
    // Tries both ways of editing, a handle and then the band; neither may change the frame or
    // notify the host.
    drag(frame, onHandle, QPoint(0, 0));
    drag(frame, QPoint(50, 2), QPoint(400, 400));
    EXPECT_EQ(QRect(100, 100, 200, 150), innerOf(frame));
    EXPECT_TRUE(recorder.rects.empty());
    frame.CanModify(1);
    EXPECT_EQ(QColor(Qt::black), QColor(w->grab().toImage().pixel(onHandle)));
}

// Two frames keep their own dragged handle.
TEST_F(SnapframeTest, EachFrameDragsItsOwnHandle) {
    CSnapframe other(400, 100, 600, 250);
    other.Show();
    QWidget* a = frame.window();
    send(a, QEvent::MouseButtonPress, a->geometry().topLeft() + frame.handle(3) + QPoint(2, 2), Qt::LeftButton,
         Qt::LeftButton);
    QWidget* b = other.window();
    const QPoint onB = b->geometry().topLeft() + other.handle(6) + QPoint(2, 2);
    // This press and release falls in the middle of the first frame's drag. If the frames shared
    // the active handle, the release would end that drag, or handle 6 would take over and move the
    // left and bottom edges.
    send(b, QEvent::MouseButtonPress, onB, Qt::LeftButton, Qt::LeftButton);
    send(b, QEvent::MouseButtonRelease, onB, Qt::LeftButton, Qt::NoButton);
    send(a, QEvent::MouseMove, QPoint(350, 400), Qt::NoButton, Qt::LeftButton);
    send(a, QEvent::MouseButtonRelease, QPoint(350, 400), Qt::LeftButton, Qt::NoButton);
    // Handle 3 follows only the cursor's x: 350 - 5 - 1 = 344 is the last inner column, while y =
    // 400 leaves the bottom at 249.
    EXPECT_EQ(QRect(QPoint(100, 100), QPoint(344, 249)), innerOf(frame)) << "only the right edge moved";
}

}  // namespace

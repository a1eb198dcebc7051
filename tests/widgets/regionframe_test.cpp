// The screen-region selection frame: its geometry (hit test, drags, pull-back
// into any screen rectangle) and the window over the offscreen screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QScreen>
#include <vector>

#include "widgets/vlsnapframe.h"
#include "widgets/vlsnapframegeometry.h"

namespace {

// RECT has no comparison of its own; a tuple can be compared and printed by the test macros.
std::tuple<LONG, LONG, LONG, LONG> tie(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// The rectangle whose corners are (l, t) and (r, b), last pixels included.
VLSnapframeGeometry framed(int l, int t, int r, int b) {
    // QRect built from two points includes both, so (0, 0) and (1919, 1079) give 1920 x 1080.
    VLSnapframeGeometry g;
    g.resetTo(QRect(QPoint(l, t), QPoint(r, b)));
    return g;
}

const QRect kScreen(0, 0, 1920, 1080);
// Starts where the first screen ends and is less high, so a calculation that takes 0 for the left
// edge fails on it.
const QRect kSecondary(1920, 0, 1280, 1024);

TEST(SnapframeGeometry, CoversTheWholeScreen) {
    VLSnapframeGeometry g;
    g.resetTo(kScreen);
    // The region's right and bottom lie one past the last pixel: the corner at 1919 is reported as
    // 1920.
    EXPECT_EQ(tie(g.region()), tie(RECT{0, 0, 1920, 1080}));
    // The points run clockwise from the top left, corners at even and midpoints at odd indexes.
    // The top midpoint is (0 + 1919 + 1) / 2 = 960.
    const QVector<QPoint> expected = {{0, 0},       {960, 0},    {1919, 0}, {1919, 540},
                                      {1919, 1079}, {960, 1079}, {0, 1079}, {0, 540}};
    EXPECT_EQ(g.points(), expected);
    g.resetTo(kSecondary);
    EXPECT_EQ(tie(g.region()), tie(RECT{1920, 0, 3200, 1024}));
}

TEST(SnapframeGeometry, HitTest) {
    const VLSnapframeGeometry g = framed(0, 0, 1919, 1079);
    // Hits 0 to 7 are the handles by point index, 8 is a side and -1 is nothing. Handles and sides
    // reach 10 pixels to both sides of the outline, the tenth included: (10, 10) and (-10, -10)
    // hit handle 0, while (11, 11) hits nothing.
    const struct {
        QPoint p;
        int hit;
    } cases[] = {
        {{5, 5}, 0},  // the top side's band covers it too: the handle wins
        {{10, 10}, 0},     {{-10, -10}, 0},  {{960, 3}, 1},    {{1915, 8}, 2},  {{1925, 540}, 3},
        {{1919, 1079}, 4}, {{950, 1089}, 5}, {{10, 1070}, 6},  {{0, 530}, 7},   {{500, 5}, 8},
        {{11, 11}, -1},    {{1910, 300}, 8}, {{500, 500}, -1}, {{960, 11}, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(g.hitTest(c.p), c.hit) << c.p.x() << "," << c.p.y();
}

struct DragCase {
    const char* name;
    QRect start;  // corners of the rectangle
    int mode;
    std::vector<QPoint> path;  // press position, then each move
    RECT after;                // after the moves, before release
};

class SnapframeDrag : public ::testing::TestWithParam<DragCase> {};

TEST_P(SnapframeDrag, Step) {
    const DragCase& c = GetParam();
    VLSnapframeGeometry g;
    g.resetTo(c.start);
    g.beginDrag(c.mode, c.path.front());
    // The moves go in one by one, because a refused step must leave the geometry fit for the next
    // one.
    for (size_t i = 1; i < c.path.size(); ++i) g.dragTo(c.path[i]);
    EXPECT_EQ(tie(g.region()), tie(c.after));
    // Midpoints always follow the corners.
    const QVector<QPoint>& p = g.points();
    // The added 1 rounds the half up: corners at 100 and 299 put the midpoint at 200, not 199.
    EXPECT_EQ(p[1].x(), (p[0].x() + p[2].x() + 1) / 2);
    EXPECT_EQ(p[3].y(), (p[2].y() + p[4].y() + 1) / 2);
}

// Rectangle (100, 100)..(299, 299): 199 x 199 between its corners.
const QRect kBox(QPoint(100, 100), QPoint(299, 299));

// Corners must stay at least 96 apart. A step to 196 from a left edge at 100 is just allowed and
// gives a right of 197. A step to 150 is dropped, not clamped, so the edge stays at 250 where the
// last allowed step put it. The axes are judged separately: in the case from (299, 299) to (150,
// 350) the width is refused and the bottom still moves to 351.
INSTANTIATE_TEST_SUITE_P(
    Table, SnapframeDrag,
    ::testing::Values(
        DragCase{"TopLeftResizes", kBox, 0, {{100, 100}, {120, 90}}, {120, 90, 300, 300}},
        DragCase{"RightMiddleMovesOnlyHorizontally", kBox, 3, {{299, 200}, {250, 260}}, {100, 100, 251, 300}},
        DragCase{"RightMiddleStopsAtMinimumWidth", kBox, 3, {{299, 200}, {250, 200}, {150, 200}}, {100, 100, 251, 300}},
        DragCase{"RightMiddleStepToExactMinimum", kBox, 3, {{299, 200}, {196, 200}}, {100, 100, 197, 300}},
        DragCase{"BottomMiddleMovesOnlyVertically", kBox, 5, {{200, 299}, {260, 320}}, {100, 100, 300, 321}},
        DragCase{"CornerBothTooSmallMovesNothing", kBox, 4, {{299, 299}, {150, 150}}, {100, 100, 300, 300}},
        DragCase{"CornerWidthTooSmallMovesVertically", kBox, 4, {{299, 299}, {150, 350}}, {100, 100, 300, 351}},
        DragCase{"CornerHeightTooSmallMovesHorizontally", kBox, 6, {{100, 299}, {50, 150}}, {50, 100, 300, 300}},
        DragCase{"TopRightResizes", kBox, 2, {{299, 100}, {320, 80}}, {100, 80, 321, 300}},
        DragCase{"LeftMiddle", kBox, 7, {{100, 200}, {80, 0}}, {80, 100, 300, 300}},
        DragCase{"SideMovesEverything", kBox, 8, {{200, 100}, {230, 60}, {240, 50}}, {140, 50, 340, 250}}),
    [](const ::testing::TestParamInfo<DragCase>& i) { return std::string(i.param.name); });

struct ReleaseCase {
    const char* name;
    QRect screen;
    QRect start;
    QPoint travel;  // of a side drag
    RECT after;
};

class SnapframeRelease : public ::testing::TestWithParam<ReleaseCase> {};

TEST_P(SnapframeRelease, PullsBackIntoTheScreen) {
    const ReleaseCase& c = GetParam();
    VLSnapframeGeometry g;
    g.resetTo(c.start);
    // The grip is merely the starting position; the hit is passed in by hand, so the rectangle
    // moves by the travel alone.
    const QPoint grip = c.start.topLeft() + QPoint(30, 0);
    g.beginDrag(VLSnapframeGeometry::kHitSide, grip);
    g.dragTo(grip + c.travel);
    // The drag itself may leave the screen. The pull-back happens here, against the screen passed
    // in.
    g.finishDrag(c.screen);
    EXPECT_FALSE(g.isDragging());
    EXPECT_EQ(tie(g.region()), tie(c.after));
}

// A part past an edge is cut off. If that leaves less than 96 between the corners, the opposite
// side moves inward: 1850..2049 is cut to 1850..1919, only 69, so the left becomes 1919 - 96 =
// 1823. At the top, -140..59 is cut to 0..59, and the bottom moves to 96, reported as 97. A
// rectangle wholly outside goes back to where the drag began, even if it would lie on another
// screen, as 950..1149 does for the secondary one.
INSTANTIATE_TEST_SUITE_P(
    Table, SnapframeRelease,
    ::testing::Values(
        ReleaseCase{"InsideStays", kScreen, QRect(100, 100, 200, 200), {50, 50}, {150, 150, 350, 350}},
        ReleaseCase{"AllOutsideReturns", kScreen, QRect(100, 100, 200, 200), {3000, 0}, {100, 100, 300, 300}},
        ReleaseCase{"PastRightIsCut", kScreen, QRect(1700, 100, 200, 200), {100, 0}, {1800, 100, 1920, 300}},
        ReleaseCase{"PastRightNarrowEnds96Wide", kScreen, QRect(1700, 100, 200, 200), {150, 0}, {1823, 100, 1920, 300}},
        ReleaseCase{"PastBottomIsCut", kScreen, QRect(100, 900, 200, 200), {0, 50}, {100, 950, 300, 1080}},
        ReleaseCase{"PastBottomShortEnds96High", kScreen, QRect(100, 900, 200, 200), {0, 150}, {100, 983, 300, 1080}},
        ReleaseCase{"PastRightAndBottom", kScreen, QRect(1800, 950, 100, 100), {100, 50}, {1823, 983, 1920, 1080}},
        ReleaseCase{"PastTopIsCut", kScreen, QRect(100, 10, 200, 200), {0, -50}, {100, 0, 300, 160}},
        ReleaseCase{"PastLeftAndTop", kScreen, QRect(10, 10, 200, 200), {-50, -150}, {0, 0, 160, 60 + 37}},
        ReleaseCase{"PastLeftAndBottom", kScreen, QRect(10, 900, 200, 200), {-50, 50}, {0, 950, 160, 1080}},
        ReleaseCase{"PastTopAndRight", kScreen, QRect(1800, 10, 100, 100), {100, -50}, {1823, 0, 1920, 97}},
        ReleaseCase{
            "SecondaryPastLeftIsCut", kSecondary, QRect(1950, 100, 200, 200), {-100, 0}, {1920, 100, 2050, 300}},
        ReleaseCase{"SecondaryPastLeftNarrowEnds96Wide",
                    kSecondary,
                    QRect(1950, 100, 101, 200),
                    {-120, 0},
                    {1920, 100, 2017, 300}},
        ReleaseCase{
            "SecondaryAllOutsideReturns", kSecondary, QRect(1950, 100, 200, 200), {-1000, 0}, {1950, 100, 2150, 300}}),
    [](const ::testing::TestParamInfo<ReleaseCase>& i) { return std::string(i.param.name); });

// ---- The window, over the offscreen platform's one screen ----

void send(QWidget& w, QEvent::Type type, const QPoint& pos, Qt::MouseButtons buttons) {
    // Qt reports no button as the cause of a move; the held ones are in buttons. For a release,
    // callers pass the state after it, which is no button.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, pos, w.mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}

// QRect::right() and bottom() name the last pixel, so 1 is added to match a RECT.
RECT screenRect(const QRect& s) { return RECT{s.left(), s.top(), s.right() + 1, s.bottom() + 1}; }

TEST(Snapframe, CoversThePrimaryScreenHidden) {
    VLSnapframe frame;
    const QRect s = QGuiApplication::primaryScreen()->geometry();
    EXPECT_TRUE(frame.isHidden());
    EXPECT_TRUE(frame.isWindow());
    EXPECT_EQ(frame.geometry(), s);
    EXPECT_EQ(tie(frame.rect()), tie(screenRect(s)));
    EXPECT_EQ(frame.screenIndex(), QGuiApplication::screens().indexOf(QGuiApplication::primaryScreen()));
    EXPECT_TRUE(frame.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(frame.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(frame.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_TRUE(frame.hasMouseTracking());
}

TEST(Snapframe, GoneScreenMeansThePrimary) {
    VLSnapframe frame;
    std::vector<std::tuple<LONG, LONG, LONG, LONG>> reported;
    frame.setPosChangedHandler([&](const RECT& r) { reported.push_back(tie(r)); });
    const int primary = QGuiApplication::screens().indexOf(QGuiApplication::primaryScreen());
    const RECT whole = screenRect(QGuiApplication::primaryScreen()->geometry());
    // 7 and -1 name no screen here and fall back to the primary one. The primary index itself
    // shows that setting the current screen again still reports once.
    for (int index : {7, -1, primary}) {
        reported.clear();
        frame.setScreenIndex(index);
        EXPECT_EQ(frame.screenIndex(), primary) << index;
        ASSERT_EQ(reported.size(), 1u) << index;
        EXPECT_EQ(reported[0], tie(whole)) << index;
    }
}

TEST(Snapframe, HidesAndShows) {
    VLSnapframe frame;
    frame.showFrame();
    EXPECT_TRUE(frame.isVisible());
    EXPECT_TRUE(frame.hideFrame());
    EXPECT_FALSE(frame.isVisible());
}

TEST(Snapframe, DragAndReleaseReportOnce) {
    VLSnapframe frame;
    const QPoint origin = QGuiApplication::primaryScreen()->geometry().topLeft();
    std::vector<std::tuple<LONG, LONG, LONG, LONG>> reported;
    frame.setPosChangedHandler([&](const RECT& r) { reported.push_back(tie(r)); });
    const RECT before = frame.rect();

    // Hover shapes the cursor; nothing is reported.
    send(frame, QEvent::MouseMove, QPoint(5, 5), Qt::NoButton);
    // (5, 5) is on the top-left handle, while (200, 4) is on the top side's band and clear of the
    // handles.
    EXPECT_EQ(frame.cursor().shape(), Qt::SizeFDiagCursor);
    send(frame, QEvent::MouseMove, QPoint(200, 4), Qt::NoButton);
    EXPECT_EQ(frame.cursor().shape(), Qt::OpenHandCursor);

    // The top-left handle dragged by (100, 50), then released.
    send(frame, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton);
    // Two steps of (50, 25) add up to the (100, 50) expected below. The handler stays silent
    // during the moves and is called on release.
    send(frame, QEvent::MouseMove, QPoint(55, 30), Qt::LeftButton);
    send(frame, QEvent::MouseMove, QPoint(105, 55), Qt::LeftButton);
    EXPECT_TRUE(reported.empty());
    send(frame, QEvent::MouseButtonRelease, QPoint(105, 55), Qt::NoButton);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0], tie(RECT{origin.x() + 100, origin.y() + 50, before.right, before.bottom}));
    // The pointer is still on the moved handle at (100, 50), yet the release sets the plain arrow;
    // a resize cursor comes back with the next hover.
    EXPECT_EQ(frame.cursor().shape(), Qt::ArrowCursor);

    // A press on a side grabs the whole rectangle.
    send(frame, QEvent::MouseButtonPress, QPoint(300, 50), Qt::LeftButton);
    // The drag moved the top side to y = 50, so this point now lies on its band.
    EXPECT_EQ(frame.cursor().shape(), Qt::ClosedHandCursor);
    send(frame, QEvent::MouseButtonRelease, QPoint(300, 50), Qt::NoButton);
    // A grab released without any move reports as well, so a handler can be given an unchanged
    // rectangle.
    EXPECT_EQ(reported.size(), 2u);

    // A release over nothing, with no drag, reports nothing.
    QMouseEvent release(QEvent::MouseButtonRelease, QPoint(400, 300), QPoint(400, 300), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(&frame, &release);
    // Events start out accepted, so false means that the frame ignored this one on purpose.
    EXPECT_FALSE(release.isAccepted());
    EXPECT_EQ(reported.size(), 2u);
    // Nor does a press there start anything.
    send(frame, QEvent::MouseButtonPress, QPoint(400, 300), Qt::LeftButton);
    send(frame, QEvent::MouseMove, QPoint(450, 350), Qt::LeftButton);
    // The move with the button held changed nothing, because no drag had begun: the rectangle is
    // still the last reported one.
    EXPECT_EQ(tie(frame.rect()), reported.back());
}

TEST(Snapframe, PaintsSidesAndHandles) {
    VLSnapframe frame;
    const QSize s = frame.size();
    QImage image(frame.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // Without the DrawWindowBackground flag no background is filled in, so untouched pixels keep
    // the transparent fill.
    frame.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // Sides 10 pixels broad on the outline, handles black squares.
    // (Blue within one step: the image stores unpremultiplied values.)
    for (const QPoint& p : {QPoint(200, 2), QPoint(2, 200), QPoint(s.width() / 4, s.height() - 3)}) {
        const QColor c = image.pixelColor(p);
        EXPECT_EQ(c.alpha(), 100);
        EXPECT_EQ(c.red() + c.green(), 0);
        // At alpha 100 a blue of 225 is premultiplied to 88, and scaling that back gives 224.
        EXPECT_NEAR(c.blue(), 225, 1);
    }
    // The handles are opaque and lie over the translucent sides, so no blue shows through at a
    // corner or a midpoint.
    EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(s.width() / 2, 2), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(200, 200), QColor(Qt::transparent));
}

}  // namespace

// The board and page widgets offscreen: zoom, scrolling, cursors, the mouse,
// the throttled scroll reports on a hand-moved clock, and painted pixels.
#include <gtest/gtest.h>

#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <memory>

#include "qtdelegate.h"
#include "vlclock/vlmanualclock.h"
#include "vlwhiteboard.h"

using namespace velmora;
using wbqttest::QtDelegate;

namespace {

// Stores copies, so the messages can be counted and read after the calls that delivered them have
// returned.
struct Recorder : INotifyMessageListener {
    bool OnNotifyMessage(const WBNotifyMsg& m) override {
        got.push_back(m);
        return false;
    }
    std::vector<WBNotifyMsg> got;
};

// Opens one board in a 900 by 700 host. The listener is added after the board is made, so messages
// from opening it are not recorded. It is removed in TearDown because the recorder is destroyed
// before the root.
struct ViewFixture : ::testing::Test {
    void SetUp() override {
        host = std::make_unique<QWidget>();
        host->resize(900, 700);
        root.Init(&delegate, host.get(), 900, 700);
        id = root.NewBoard();
        // The cast is valid because QtDelegate creates every container as a CQtWBContainerView;
        // the same holds for the page view cast in Page().
        board = static_cast<CQtWBContainerView*>(root.GetBoard(id));
        root.AddNotifyListener(&recorder);
        host->show();
    }
    void TearDown() override { root.RemoveNotifyListener(&recorder); }
    CQtWBView* Page() { return static_cast<CQtWBView*>(board->GetCurView()); }
    // Returns a copy of the page's backing image, not a grab of the screen, so it shows what the
    // last Paint left there.
    QImage Pixels() { return Page()->GetImage()->GetPixmap()->toImage(); }

    QtDelegate delegate;
    // The host goes after the model root's boards.
    std::unique_ptr<QWidget> host;
    CVLWhiteBoard root;
    Recorder recorder;
    int id = 0;
    CQtWBContainerView* board = nullptr;
};

}  // namespace

TEST_F(ViewFixture, BoardIsNamedAndFillsItsHost) {
    EXPECT_EQ(board->objectName(), "WBContainerView");
    EXPECT_EQ(board->parentWidget(), host.get());
    EXPECT_EQ(board->size(), QSize(900, 700));
    EXPECT_EQ(board->GetScrollArea()->widget(), Page());
}

// The page is 800 by 1024. Plain values are percentages, so 150 gives 1200 by 1536. At -2 the
// whole page fits: height 600 gives 800 * 600 / 1024 = 468.75, cut to 468. At -1 only the width
// fits: 900 * 1024 / 800 = 1152. Out-of-range values are limited to 10 and 400 percent, so 3 gives
// 80 by 102 and 5000 gives 3200 by 4096.
TEST_F(ViewFixture, ZoomTable) {
    struct Case {
        QSize area;
        int zoom;
        QSize page;
    } cases[] = {
        {{900, 700}, 150, {1200, 1536}},  {{600, 600}, -2, {468, 600}}, {{900, 700}, -1, {900, 1152}},
        {{900, 700}, 5000, {3200, 4096}}, {{900, 700}, 3, {80, 102}},
    };
    for (const Case& c : cases) {
        // The area is set before the zoom because the two fitting modes compute the page size from
        // it.
        board->Resize(c.area.width(), c.area.height());
        board->SetZoom(c.zoom);
        EXPECT_EQ(Page()->size(), c.page) << c.zoom;
    }
    const QSize before = Page()->size();
    // Zero is stored as the zoom but leaves the page at the size it had.
    board->SetZoom(0);
    EXPECT_EQ(board->GetZoom(), 0);
    EXPECT_EQ(Page()->size(), before);
}

TEST_F(ViewFixture, ScrollToRateAndScrollBy) {
    // An area far smaller than the page at 100 percent gives both bars a range; without one the
    // checks below would compare zero with zero.
    board->Resize(400, 300);
    board->SetZoom(100);
    QScrollBar* hb = board->GetScrollArea()->horizontalScrollBar();
    QScrollBar* vb = board->GetScrollArea()->verticalScrollBar();
    ASSERT_GT(hb->maximum(), 0);
    // Rates are in ten-thousandths of the bar's maximum: 5000 is half way, cut to a whole number,
    // and 10000 is the end.
    board->ScrollToRate(5000, 10000);
    EXPECT_EQ(hb->value(), static_cast<int>(0.5 * hb->maximum()));
    EXPECT_EQ(vb->value(), vb->maximum());
    // A step far beyond the start must stop at 0.
    root.PostNotify(id, WBNotify_ScrollBy, -100000, 0);
    EXPECT_EQ(hb->value(), 0);
}

TEST_F(ViewFixture, CursorsFollowToolAndPermission) {
    struct Case {
        int permission;
        int tool;
        Qt::CursorShape shape;
    } cases[] = {{1, WBTool_Pen, Qt::CrossCursor},
                 {1, WBTool_Marker, Qt::CrossCursor},
                 {1, WBTool_Drag, Qt::ClosedHandCursor},
                 {1, WBTool_Erase, Qt::ArrowCursor},
                 {0, WBTool_Pen, Qt::ArrowCursor}};
    for (const Case& c : cases) {
        // The tool alone doesn't decide the cursor: the last case picks the pen, which has a cross
        // with permission 1, and expects the plain arrow with permission 0.
        root.SetPermission(c.permission);
        root.SetTool(c.tool);
        EXPECT_EQ(Page()->cursor().shape(), c.shape) << c.permission << " " << c.tool;
    }
}

TEST_F(ViewFixture, MouseDrawsWithTheLeftButtonOnly) {
    root.SetPermission(1);
    root.SetTool(WBTool_Pen);
    IPage* page = Page()->GetPage();
    QTest::mousePress(Page(), Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_FALSE(Page()->IsPressed());
    EXPECT_EQ(page->GetObjectCount(), 0);
    QTest::mousePress(Page(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(Page()->IsPressed());
    // Releasing another button ends the pressed state without finishing the stroke. A real
    // mouse-up would add a point, so the single point checked below proves that none was passed
    // on.
    QTest::mouseRelease(Page(), Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_FALSE(Page()->IsPressed());  // cleared, no mouse-up
    ASSERT_EQ(page->GetObjectCount(), 1);
    EXPECT_EQ(page->GetObjectAt(0)->GetPoints()->size(), 1u);
}

TEST_F(ViewFixture, ScrollReportsAreThrottledOnTheClock) {
    root.SetPermission(1);
    VLManualClock clock;
    clock.advance(10000);
    board->Resize(300, 300);
    board->SetZoom(100);
    QScrollBar* vb = board->GetScrollArea()->verticalScrollBar();
    ASSERT_GT(vb->maximum(), 0);
    auto rates = [&] {
        int n = 0;
        for (auto& m : recorder.got) n += m.type == WBNotify_ScrollRate;
        return n;
    };
    // Permission 1: nothing is reported.
    vb->setValue(10);
    // Well past the 800 ms wait, so a report that was merely delayed would have shown up too.
    clock.advance(2000);
    EXPECT_EQ(rates(), 0);
    root.SetPermission(2);
    vb->setValue(20);
    clock.advance(300);
    // A second change during the wait neither sends its own report nor restarts the wait: 300 +
    // 499 = 799 ms is still silent, and one more millisecond releases the report. A restarted wait
    // would end at 1100 ms.
    vb->setValue(vb->maximum());
    clock.advance(499);
    EXPECT_EQ(rates(), 0);
    clock.advance(1);  // 800 ms after the first change, with the later position
    ASSERT_EQ(rates(), 1);
    // The position is read when the report goes out, not when the wait began: the bar is at its
    // end, so the rate is 10000 and not that of value 20.
    EXPECT_EQ(recorder.got.back().p2, 10000);
    // Without further scrolling nothing more is sent, so the wait doesn't repeat itself.
    clock.advance(5000);
    EXPECT_EQ(rates(), 1);
}

TEST_F(ViewFixture, PaintedPixelsFollowTheScale) {
    root.SetPermission(1);
    root.SetPenColor(255, 0, 0, 255);
    root.SetLineWidth(2);
    IPage* page = Page()->GetPage();
    // The object gets no pen settings of its own, so the red it is painted with has to come from
    // those made on the root beforehand.
    IDrawObject* line = page->CreateDrawObject(WBObject_Line);
    line->GetPoints()->assign({{0, 0}, {100, 50}});
    page->AddObject(line);
    Page()->setFixedSize(400, 512);  // page 800 by 1024: scale 2
    // Sent directly, so the view has handled its new size before Paint without a turn of the event
    // loop.
    QResizeEvent resized(QSize(400, 512), QSize(800, 1024));
    QCoreApplication::sendEvent(Page(), &resized);
    Page()->Paint();
    const QImage img = Pixels();
    ASSERT_EQ(img.size(), QSize(400, 512));
    ASSERT_EQ(Page()->size(), QSize(400, 512));
    // The line ends at (100, 50) on the page and so at (50, 25) in the view. Its height at x = 25
    // is 12.5, between two pixel rows, so green may be blended and is only required to be low. The
    // point (60, 30) would be on the line if the scale were ignored.
    EXPECT_EQ(QColor(img.pixel(25, 12)).red(), 255);
    EXPECT_LT(QColor(img.pixel(25, 12)).green(), 100);
    EXPECT_EQ(QColor(img.pixel(60, 30)), QColor(Qt::white));  // past the scaled end
    EXPECT_EQ(QColor(img.pixel(200, 400)), QColor(Qt::white));
}

TEST_F(ViewFixture, StrokeDrawnWithTheMouseIsPainted) {
    root.SetPermission(1);
    root.SetTool(WBTool_Pen);
    root.SetPenColor(0, 0, 255, 255);
    root.SetLineWidth(6);
    // At 100 percent one widget pixel is one page unit, so the 6-wide stroke stays within about 3
    // pixels of y = 100 and y = 120 is clear of it.
    board->SetZoom(100);
    QTest::mousePress(Page(), Qt::LeftButton, {}, QPoint(100, 100));
    for (int x = 110; x <= 300; x += 10) {
        QMouseEvent move(QEvent::MouseMove, QPointF(x, 100), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(Page(), &move);
    }
    QTest::mouseRelease(Page(), Qt::LeftButton, {}, QPoint(300, 100));
    Page()->Paint();
    const QImage img = Pixels();
    EXPECT_EQ(QColor(img.pixel(200, 100)), QColor(0, 0, 255));
    EXPECT_EQ(QColor(img.pixel(200, 120)), QColor(Qt::white));
    // One point from the press, 20 from the moves at x = 110 to 300, and one from the release,
    // although it repeats the last position: duplicates are kept.
    EXPECT_EQ(Page()->GetPage()->GetObjectAt(0)->GetPoints()->size(), 22u);
}

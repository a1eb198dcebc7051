// The screen-paint component: values kept before Start, the page's pen and
// permission, cursors, and drawing over a screenshot (offscreen: a screen
// that gives no picture paints white; under xvfb-run: a window of known
// colours is grabbed and drawn over).
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTest>

#include "eventwait.h"
#include "screenpaintimp.h"
#include "screenshotview.h"
#include "vldoc.h"

using namespace velmora;

namespace {

// A host object: the component only needs one to exist.
struct Host : IUnknown {
    // Follows the COM rule that a refused query also clears the out pointer.
    HRESULT QueryInterface(REFIID, void** out) override {
        if (out) *out = nullptr;
        return E_NOINTERFACE;
    }
    // The counts are constant because the host is a plain member of Paint: its lifetime follows
    // that object, and Release must not delete it.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
};

// Holds one reference on the component's own count for as long as the test needs it. The
// destructor body runs before the members are destroyed, so the component is released while its
// host is still alive.
struct Paint {
    Paint() {
        // Starts as a failure, so S_OK afterwards proves that Create wrote the result.
        HRESULT hr = E_FAIL;
        object = static_cast<ScreenPaintImp*>(ScreenPaintImp::Create(nullptr, &host, &hr));
        EXPECT_EQ(hr, S_OK);
        object->NonDelegatingAddRef();
    }
    ~Paint() { object->NonDelegatingRelease(); }
    // Looked up afresh on each call instead of being stored, since the document comes and goes
    // with Start and Stop. After Stop GetDocument returns null, so call this only while the
    // component is started.
    IPage* Page() { return object->GetDocument()->GetPage(0); }
    Host host;
    ScreenPaintImp* object = nullptr;
};

}  // namespace

TEST(ScreenPaint, CreationNeedsAHost) {
    // Starts as success, the opposite of the expected result, so a Create that leaves it untouched
    // is caught.
    HRESULT hr = S_OK;
    EXPECT_EQ(ScreenPaintImp::Create(nullptr, nullptr, &hr), nullptr);
    EXPECT_EQ(hr, E_FAIL);
}

// Before Start the setters report E_FAIL but still remember the value, and Start applies it. A
// caller must therefore not read the failure as "value dropped".
TEST(ScreenPaint, SettersBeforeStartAreKeptForIt) {
    Paint p;
    ScreenPaintImp* sp = p.object;
    EXPECT_EQ(sp->Show(1, 0), E_FAIL);
    EXPECT_EQ(sp->SetLineWidth(3), E_FAIL);
    EXPECT_EQ(sp->SetColor(0x0000FF), E_FAIL);
    EXPECT_EQ(sp->SetTool(8), E_FAIL);
    EXPECT_EQ(sp->SetLineStyle(2), E_FAIL);
    EXPECT_EQ(sp->Start(nullptr), S_OK);
    // The page's pen is twice as wide as the width the caller gave: 3 becomes 6, while the
    // component's own getter still answers 3.
    EXPECT_EQ(p.Page()->Pen()->GetLineWidth(), 6);
    EXPECT_EQ(sp->GetLineWidth(), 3);
    // The caller's colour has red in its low byte and no alpha; the pen gets the same red, fully
    // opaque.
    EXPECT_EQ(static_cast<uint32_t>(p.Page()->Pen()->GetPenColor()), 0xFF0000FFu);
    EXPECT_EQ(sp->GetColor(), 0x0000FFu);
    EXPECT_EQ(p.Page()->GetCurTool(), WBTool_Marker);
    EXPECT_EQ(p.Page()->Pen()->GetLineStyle(), 2);
    const int id = sp->GetDocument()->GetId();
    EXPECT_GE(id, 1);
    EXPECT_LE(id, 1000);
}

TEST(ScreenPaint, EnableCursorAndASecondStartKeepsTheDrawing) {
    Paint p;
    ScreenPaintImp* sp = p.object;
    sp->Start(nullptr);
    sp->SetTool(19);
    EXPECT_EQ(sp->GetView()->cursor().shape(), Qt::ClosedHandCursor);
    sp->SetTool(7);
    EXPECT_EQ(sp->GetView()->cursor().shape(), Qt::CrossCursor);
    sp->SetEnable(0);
    EXPECT_EQ(sp->GetEnable(), 0);
    EXPECT_EQ(p.Page()->GetPermission(), 0);
    // The same press and release is sent twice, with only the enable flag changed in between, so
    // the differing object counts can come from nothing but the permission.
    p.Page()->OnMouseDown(10, 10);
    p.Page()->OnMouseUp(20, 20);
    EXPECT_EQ(p.Page()->GetObjectCount(), 0);
    sp->SetEnable(1);
    p.Page()->OnMouseDown(10, 10);
    p.Page()->OnMouseUp(20, 20);
    EXPECT_EQ(p.Page()->GetObjectCount(), 1);
    CVLDoc* doc = sp->GetDocument();
    // A new width before the second Start shows that Start keeps the document and its one stroke,
    // while the pen still has the current setting, 5 * 2 = 10.
    sp->SetLineWidth(5);
    sp->Start(nullptr);
    EXPECT_EQ(sp->GetDocument(), doc);
    EXPECT_EQ(p.Page()->GetObjectCount(), 1);
    EXPECT_EQ(p.Page()->Pen()->GetLineWidth(), 10);
    sp->Stop();
    EXPECT_EQ(sp->GetDocument(), nullptr);
    EXPECT_EQ(sp->Show(1, 0), E_FAIL);
}

TEST(ScreenPaint, AScreenWithoutAPicturePaintsWhiteUnderTheStrokes) {
    Paint p;
    ScreenPaintImp* sp = p.object;
    sp->Start(nullptr);
    sp->SetColor(0x00FF00);  // green
    sp->SetLineWidth(4);
    ScreenshotView* view = sp->GetView();
    view->SetSize(960, 540);  // half the page: scale 2
    // Something else left in the image beforehand.
    view->GetImage()->GetPixmap()->fill(Qt::black);
    // These are view pixels. At scale 2 the stroke is stored at y = 200 from x = 200 to 600 on the
    // page and painted back at y = 100, where the check finds it. Taken as page units it would end
    // at x = 150 in the view and miss the checked point.
    p.Page()->OnMouseDown(100, 100);
    p.Page()->OnMouseMove(300, 100);
    p.Page()->OnMouseUp(300, 100);
    view->Paint();
    const QImage img = view->GetImage()->GetPixmap()->toImage();
    // White here means that Paint covered the old black content before drawing the strokes.
    EXPECT_EQ(QColor(img.pixel(400, 400)), QColor(Qt::white));
    EXPECT_EQ(QColor(img.pixel(200, 100)), QColor(0, 255, 0));
}

// Under xvfb-run: a window of two known colours is on screen; the component's
// window covers the screen, shows the colours and draws over them.
TEST(ScreenPaintOnDisplay, KnownColoursGrabbedAndDrawnOver) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs a real display (xvfb-run)";
    QWidget colours;
    colours.setWindowFlags(Qt::FramelessWindowHint);
    QScreen* screen = QGuiApplication::primaryScreen();
    // Filling the whole screen without a frame makes positions in this window equal to positions
    // in the grabbed picture.
    colours.setGeometry(screen->geometry());
    QPalette pal;
    pal.setColor(QPalette::Window, QColor(10, 200, 30));
    colours.setPalette(pal);
    colours.setAutoFillBackground(true);
    // A second colour in one corner makes a shifted or mirrored screenshot visible, which a single
    // flat colour would hide.
    QWidget block(&colours);
    block.setGeometry(0, 0, 200, 200);
    QPalette pb;
    pb.setColor(QPalette::Window, QColor(200, 20, 120));
    block.setPalette(pb);
    block.setAutoFillBackground(true);
    colours.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&colours));
    // An exposed window may not have reached the screen yet, so the screen itself is polled until
    // both colours can be grabbed. Showing the component earlier could capture something else.
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        const QImage shot = screen->grabWindow(0).toImage();
        return QColor(shot.pixel(100, 100)) == QColor(200, 20, 120) &&
               QColor(shot.pixel(screen->geometry().width() - 50, 300)) == QColor(10, 200, 30);
    }));

    Paint p;
    ScreenPaintImp* sp = p.object;
    sp->Start(nullptr);
    sp->SetColor(0x0000FF);  // red
    sp->SetLineWidth(5);
    ASSERT_EQ(sp->Show(1, 0), S_OK);
    ScreenshotView* view = sp->GetView();
    const QImage shot = view->GetScreenshot().toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(QColor(shot.pixel(100, 100)), QColor(200, 20, 120));
    // Draw across the green part, in view pixels.
    const int w = view->width();
    // Row 300 lies below the 200-pixel block, so the stroke crosses green only, from w - 300 to w
    // - 100, with the checked point w - 200 in its middle.
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(w - 300, 300));
    // A move carries no button of its own; the held left button belongs in the buttons argument,
    // which is how a drag differs from hovering.
    QMouseEvent move(QEvent::MouseMove, QPointF(w - 100, 300), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &move);
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(w - 100, 300));
    view->Paint();
    const QImage drawn = view->GetImage()->GetPixmap()->toImage();
    EXPECT_EQ(QColor(drawn.pixel(100, 100)), QColor(200, 20, 120));
    EXPECT_EQ(QColor(drawn.pixel(w - 50, 500)), QColor(10, 200, 30));
    EXPECT_EQ(QColor(drawn.pixel(w - 200, 300)), QColor(255, 0, 0));
    sp->Show(0, -1);
    EXPECT_FALSE(view->isVisible());
}

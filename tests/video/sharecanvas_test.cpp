// The meeting window's share canvas keeps the picture the screen viewer
// draws into its native window when Qt repaints what lies under it (the
// video page with its moving tiles). Needs a real X display and the xcb
// platform (its own run under xvfb-run); skips otherwise.
#include "meeting/sharecanvas.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QPainter>
#include <QWidget>
#include <QWindow>
#include <QX11Info>

#include "../support/eventwait.h"
#include "support/xscreen.h"

namespace {

// A page that fills itself with one colour, and counts its paints.
class RepaintedPage : public QWidget {
public:
    using QWidget::QWidget;
    QColor colour = Qt::red;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), colour);
        ++paints;
    }
};

uint32_t CanvasPixel(xcb_connection_t* c, xcb_window_t window, int16_t x, int16_t y) {
    xcb_get_image_reply_t* reply =
        xcb_get_image_reply(c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, x, y, 1, 1, ~0u), nullptr);
    if (!reply) return 0xFFFFFFFF;
    const uint8_t* p = xcb_get_image_data(reply);
    const uint32_t rgb = static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
    free(reply);
    return rgb;
}

TEST(ShareCanvasRealX, QtRepaintsUnderItLeaveTheViewersPicture) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs a real X display";
    xcb_connection_t* c = nullptr;
    const xcb_screen_t* screen = testsupport::TrueColourScreen(&c);
    if (!screen) {
        if (c) xcb_disconnect(c);
        GTEST_SKIP() << "no true-colour X display";
    }
    // The page under the canvas, as the video page lies under the share
    // view; its right strip shows beside the canvas.
    QWidget window;
    window.setGeometry(100, 100, 200, 150);
    auto* page = new RepaintedPage(&window);
    page->setGeometry(0, 0, 200, 150);
    auto* canvas = new ShareCanvas(&window);
    canvas->setGeometry(0, 0, 150, 150);
    window.show();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return page->paints > 0 && window.windowHandle()->isExposed(); }));
    QCoreApplication::processEvents();

    // The viewer's picture: blue over the whole canvas, on a connection of
    // its own.
    const auto id = static_cast<xcb_window_t>(canvas->winId());
    const uint32_t blue = 0x0000FF;
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, id, XCB_GC_FOREGROUND, &blue);
    const xcb_rectangle_t all{0, 0, 150, 150};
    xcb_poly_fill_rectangle(c, id, gc, 1, &all);
    xcb_free_gc(c, gc);
    testsupport::RoundTrip(c);
    ASSERT_EQ(CanvasPixel(c, id, 75, 75), blue);

    // The page repaints green (a new video frame): Qt has sent all it
    // drew once its own connection's round trip returns.
    const int before = page->paints;
    page->colour = Qt::green;
    page->update();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return page->paints > before; }));
    QCoreApplication::processEvents();
    testsupport::RoundTrip(QX11Info::connection());
    EXPECT_EQ(CanvasPixel(c, static_cast<xcb_window_t>(window.winId()), 175, 75), 0x00FF00u)
        << "the page was not redrawn";
    EXPECT_EQ(CanvasPixel(c, id, 75, 75), blue) << "Qt drew over the viewer's picture";
    xcb_disconnect(c);
}

}  // namespace

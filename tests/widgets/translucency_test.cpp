// See-through windows: translucent where clear pixels show what lies beneath,
// opaque (or cut down to their lines) where they would show black. The
// RealWindow cases run under xvfb-run, where no compositing manager runs;
// offscreen they skip themselves.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBitmap>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <memory>

#include "widgets/meessageboxcell.h"
#include "widgets/vlshaderdelegate.h"
#include "widgets/vlsnapframe.h"
#include "widgets/vltranslucency.h"

namespace {

class Forced {
public:
    explicit Forced(std::optional<bool> value) { VlTranslucency::setAvailableForTest(value); }
    ~Forced() { VlTranslucency::setAvailableForTest(std::nullopt); }
};

bool OnX11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

TEST(Translucency, OffscreenWindowsCanBeSeeThrough) {
    if (OnX11()) GTEST_SKIP() << "offscreen only";
    EXPECT_TRUE(VlTranslucency::available());
    QWidget window;
    VlTranslucency::apply(&window, Qt::white);
    EXPECT_TRUE(window.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_FALSE(window.autoFillBackground());
    EXPECT_EQ(QColor(Qt::transparent), VlTranslucency::backgroundColor(Qt::transparent, Qt::white));
}

// The answer each window follows, forced both ways.
TEST(Translucency, EachWindowFollowsTheAnswer) {
    for (bool translucent : {true, false}) {
        SCOPED_TRACE(translucent);
        Forced forced(translucent);
        QWidget plain;
        VlTranslucency::apply(&plain, QColor(10, 20, 30));
        EXPECT_EQ(translucent, plain.testAttribute(Qt::WA_TranslucentBackground));
        EXPECT_EQ(!translucent, plain.autoFillBackground());
        if (!translucent) {
            EXPECT_EQ(QColor(10, 20, 30), plain.palette().color(QPalette::Window));
        }
        EXPECT_EQ(translucent ? QColor(Qt::transparent) : QColor(Qt::white),
                  VlTranslucency::backgroundColor(Qt::transparent, Qt::white));

        // The drag outline takes the pointer everywhere: filled, not cut.
        VlShaderDelegate outline;
        EXPECT_EQ(translucent, outline.testAttribute(Qt::WA_TranslucentBackground));
        EXPECT_EQ(!translucent, outline.autoFillBackground());

        // The share frame lies over what is shared: cut down to its lines.
        VLSnapframe frame;
        frame.show();
        frame.grab();  // paints it
        EXPECT_EQ(translucent, frame.testAttribute(Qt::WA_TranslucentBackground));
        EXPECT_EQ(translucent, frame.mask().isEmpty());
        if (!translucent) {
            const QRect inner = frame.mask().boundingRect();
            EXPECT_FALSE(frame.mask().contains(inner.center())) << "the shared area is covered";
            EXPECT_FALSE(frame.mask().isEmpty());
        }
        frame.hide();
    }
}

// The screen's pixel under a window's centre, after it has been painted.
QColor ScreenPixel(QWidget* w) {
    QScreen* screen = QGuiApplication::primaryScreen();
    const QPoint centre = w->mapToGlobal(w->rect().center());
    const QImage shot = screen->grabWindow(0, centre.x(), centre.y(), 1, 1).toImage();
    return shot.isNull() ? QColor() : shot.pixelColor(0, 0);
}

bool Shown(QWidget* w) {
    if (!QTest::qWaitForWindowExposed(w, 5000)) return false;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 300) QCoreApplication::processEvents();
    return true;
}

// Under Xvfb no compositing manager runs: windows that would be see-through
// paint opaque, and a message box over another window shows on screen as it
// paints itself, never black.
TEST(RealWindow, WithoutACompositorNothingShowsBlack) {
    if (!OnX11()) GTEST_SKIP() << "needs a real X display (xvfb-run)";
    EXPECT_FALSE(VlTranslucency::available()) << "a compositing manager runs on this display";
    QWidget below;
    below.setWindowFlags(Qt::FramelessWindowHint);
    QPalette palette = below.palette();
    palette.setColor(QPalette::Window, QColor(250, 250, 250));
    below.setPalette(palette);
    below.setAutoFillBackground(true);
    below.setGeometry(50, 50, 600, 500);
    below.show();
    ASSERT_TRUE(Shown(&below));

    VlShaderDelegate outline;
    outline.setGeometry(100, 100, 200, 150);
    outline.show();
    ASSERT_TRUE(Shown(&outline));
    const QColor underOutline = ScreenPixel(&outline);
    EXPECT_NE(QColor(Qt::black), underOutline);
    outline.hide();

    auto* box = new MeessageBoxCell(nullptr);
    box->setText(QStringLiteral("A message"));
    box->setSingleButton();
    box->move(150, 150);
    box->show();
    ASSERT_TRUE(Shown(box));
    const QImage own = box->grab().toImage();
    const QColor expected = own.pixelColor(own.rect().center());
    const QColor onScreen = ScreenPixel(box);
    EXPECT_EQ(expected.rgb(), onScreen.rgb())
        << "own " << expected.name().toStdString() << ", on screen " << onScreen.name().toStdString();
    EXPECT_NE(QColor(Qt::black).rgb(), onScreen.rgb());
    box->close();
}

}  // namespace

// The drag title bar: the target stays put while the overlay follows the
// mouse and moves once, on release, to the overlay's end; the overlay is an
// 8-pixel black frame with a clear inside, shown only while moving.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <memory>

#include "widgets/shaderdelegate.h"
#include "widgets/titlebar.h"
#include "widgets/vlshaderdelegate.h"

namespace {

// Sends a mouse event to the bar with the given global position.
void mouse(QWidget* bar, QEvent::Type type, const QPoint& global) {
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(5, 5), QPointF(5, 5), QPointF(global), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(bar, &event);
}

struct Window {
    Window() : top(std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint)) {
        top->setGeometry(100, 100, 300, 200);
        auto* layout = new QVBoxLayout(top.get());
        bar = new TitleBar(top.get());
        bar->setFixedHeight(40);
        layout->addWidget(bar);
        layout->addStretch();
        top->show();
    }
    std::unique_ptr<QWidget> top;
    TitleBar* bar;
};

}  // namespace

// Press, two moves, release: the overlay takes the window's rectangle at the
// press, shows and follows during the moves, and the window moves once.
TEST(TitleBar, DragMovesTheWindowOnceOnRelease) {
    Window w;
    const QRect start = w.top->geometry();
    QSignalSpy ends(w.bar->overlay(), &VlShaderDelegate::moveEndSend);
    int moves = 0;
    QObject::connect(w.bar->overlay(), &VlShaderDelegate::moveEndSend, [&moves] { ++moves; });

    mouse(w.bar, QEvent::MouseButtonPress, QPoint(150, 110));
    EXPECT_EQ(w.bar->overlay()->geometry(), start);
    EXPECT_FALSE(w.bar->overlay()->isVisible());

    mouse(w.bar, QEvent::MouseMove, QPoint(200, 140));
    EXPECT_TRUE(w.bar->overlay()->isVisible());
    EXPECT_EQ(w.bar->overlay()->pos(), start.topLeft() + QPoint(50, 30));
    EXPECT_EQ(w.top->geometry(), start);

    mouse(w.bar, QEvent::MouseMove, QPoint(210, 150));
    EXPECT_EQ(w.top->geometry(), start);

    mouse(w.bar, QEvent::MouseButtonRelease, QPoint(220, 160));
    EXPECT_FALSE(w.bar->overlay()->isVisible());
    EXPECT_EQ(ends.count(), 1);
    EXPECT_EQ(moves, 1);
    EXPECT_EQ(w.top->pos(), start.topLeft() + QPoint(70, 50));
    EXPECT_EQ(w.top->size(), start.size());
}

// A click without a move shows nothing and leaves the window where it is.
TEST(TitleBar, ClickWithoutMoveKeepsThePlace) {
    Window w;
    const QPoint start = w.top->pos();
    mouse(w.bar, QEvent::MouseButtonPress, QPoint(150, 110));
    mouse(w.bar, QEvent::MouseButtonRelease, QPoint(150, 110));
    EXPECT_FALSE(w.bar->overlay()->isVisible());
    EXPECT_EQ(w.top->pos(), start);
}

// Not movable: no overlay, nothing moves, and a late end point is ignored.
TEST(TitleBar, NotMovableMovesNothing) {
    Window w;
    w.bar->setMovable(false);
    const QPoint start = w.top->pos();
    mouse(w.bar, QEvent::MouseButtonPress, QPoint(150, 110));
    mouse(w.bar, QEvent::MouseMove, QPoint(250, 210));
    EXPECT_FALSE(w.bar->overlay()->isVisible());
    mouse(w.bar, QEvent::MouseButtonRelease, QPoint(250, 210));
    w.bar->moveEndRecv(QPoint(400, 400));
    EXPECT_EQ(w.top->pos(), start);
}

// A set target moves instead of the parent; a container bar moves the
// parent of its parent.
TEST(TitleBar, TargetAndContainerBar) {
    Window w;
    QWidget other(nullptr, Qt::FramelessWindowHint);
    other.setGeometry(500, 400, 120, 80);
    other.show();
    w.bar->setTarget(&other);
    const QPoint windowStart = w.top->pos();
    mouse(w.bar, QEvent::MouseButtonPress, QPoint(150, 110));
    EXPECT_EQ(w.bar->overlay()->geometry(), other.geometry());
    mouse(w.bar, QEvent::MouseMove, QPoint(160, 130));
    mouse(w.bar, QEvent::MouseButtonRelease, QPoint(160, 130));
    EXPECT_EQ(other.pos(), QPoint(510, 420));
    EXPECT_EQ(w.top->pos(), windowStart);

    QWidget outer(nullptr, Qt::FramelessWindowHint);
    outer.setGeometry(50, 60, 200, 100);
    auto* middle = new QWidget(&outer);
    auto* bar = new ContainerTitleBar(middle);
    outer.show();
    EXPECT_EQ(bar->moveTarget(), &outer);
    mouse(bar, QEvent::MouseButtonPress, QPoint(60, 70));
    mouse(bar, QEvent::MouseMove, QPoint(90, 75));
    mouse(bar, QEvent::MouseButtonRelease, QPoint(90, 75));
    EXPECT_EQ(outer.pos(), QPoint(80, 65));
    EXPECT_EQ(middle->pos(), QPoint(0, 0));
}

// The overlay draws an 8-pixel black frame around its rectangle; inside
// it stays clear.
TEST(TitleBar, OverlayIsAnEightPixelBlackFrame) {
    Window w;
    VlShaderDelegate* overlay = w.bar->overlay();
    EXPECT_NE(nullptr, qobject_cast<ShaderDelegate*>(overlay));
    EXPECT_EQ(overlay->pen().width(), 8);
    EXPECT_EQ(overlay->pen().color(), QColor(Qt::black));
    overlay->resize(100, 80);
    QImage image(overlay->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    overlay->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    for (const QPoint& edge : {QPoint(1, 40), QPoint(50, 2), QPoint(98, 40), QPoint(50, 78)}) {
        SCOPED_TRACE(edge.x() * 1000 + edge.y());
        EXPECT_EQ(image.pixelColor(edge), QColor(Qt::black));
    }
    EXPECT_EQ(image.pixelColor(50, 40).alpha(), 0);
    EXPECT_EQ(image.pixelColor(10, 40).alpha(), 0);
}

// A double click is reported.
TEST(TitleBar, DoubleClickIsReported) {
    Window w;
    QSignalSpy clicks(w.bar, &TitleBar::doubleClick);
    QMouseEvent event(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), QPointF(105, 105), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.bar, &event);
    EXPECT_EQ(clicks.count(), 1);
}

/*
 * Shows and edits the shared region on a window that covers one screen. Mouse handlers turn each
 * position into desktop coordinates and pass it to VLSnapframeGeometry, which does the hit test,
 * the drag and the final correction; painting reads the same eight points back. The owner's
 * handler hears of the region after a screen change and after a release, not during a drag. Since
 * the points are desktop coordinates, painters are shifted by the screen's top-left corner.
 */
#include "widgets/vlsnapframe.h"

#include <QDebug>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include "shell/configmgr.h"
#include "widgets/vlsnapframegeometry.h"
#include "widgets/vltranslucency.h"

class VLSnapframePrivate {
public:
    explicit VLSnapframePrivate(VLSnapframe* owner) : q(owner) {}

    VLSnapframe* q;
    QColor lineColor = QColor(0, 0, 225, 100);
    QColor handleColor = Qt::black;
    VLSnapframeGeometry geometry;
    // The screen in use after any fallback to the primary; -1 when there is none.
    int screenIndex = -1;
    VLSnapframe::PosChangedHandler posChangedHandler;
};

namespace {

// The screen at index, else the primary one (or none at all); index is set
// to the one returned.
QScreen* screenAt(int& index) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (index >= 0 && index < screens.size()) return screens.at(index);
    QScreen* primary = QGuiApplication::primaryScreen();
    index = primary ? screens.indexOf(primary) : -1;
    return primary;
}

// Handles count clockwise from the top left: even numbers are corners, odd ones the middles of the
// sides. Any other hit gets the open hand that offers a move.
Qt::CursorShape cursorFor(int hit) {
    switch (hit) {
        case 0:
        case 4:
            return Qt::SizeFDiagCursor;
        case 2:
        case 6:
            return Qt::SizeBDiagCursor;
        case 1:
        case 5:
            return Qt::SizeVerCursor;
        case 3:
        case 7:
            return Qt::SizeHorCursor;
        default:
            return Qt::OpenHandCursor;
    }
}

}  // namespace

VLSnapframe::VLSnapframe(QWidget* parent) : QWidget(parent), m_d(std::make_unique<VLSnapframePrivate>(this)) {
    setAttribute(Qt::WA_AlwaysShowToolTips);
    VlTranslucency::apply(this, Qt::transparent);
    // Qt::SubWindow, which Windows adds, stops keyboard and window-manager
    // handling of a top-level window on Linux; it is left out.
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    hide();
    // An index of no screen makes screenAt() replace it with the primary's. No handler is set yet,
    // so the constructor reports nothing.
    int primary = -1;
    screenAt(primary);
    setScreenIndex(primary);
    // Lets moves arrive with no button held, which the hover cursors in mouseMoveEvent() depend
    // on.
    if (ConfigMgr::isWindows()) setMouseTracking(true);
}

VLSnapframe::~VLSnapframe() = default;

void VLSnapframe::setPosChangedHandler(PosChangedHandler handler) { m_d->posChangedHandler = std::move(handler); }

// Hides QWidget::rect(), which is not virtual: a call through a QWidget pointer gives the widget's
// local rectangle instead.
RECT VLSnapframe::rect() const { return m_d->geometry.region(); }

int VLSnapframe::screenIndex() const { return m_d->screenIndex; }

void VLSnapframe::setScreenIndex(int screen) {
    QScreen* s = screenAt(screen);
    m_d->screenIndex = screen;
    // With no screen at all the old region stays and nothing is reported.
    if (!s) return;
    const QRect g = s->geometry();
    setGeometry(g);
    m_d->geometry.resetTo(g);
    update();
    if (m_d->posChangedHandler) m_d->posChangedHandler(m_d->geometry.region());
}

// Returns whether the frame was hidden; outside Windows it does nothing and gives false.
bool VLSnapframe::hideFrame() {
    if (ConfigMgr::isWindows()) hide();
    return ConfigMgr::isWindows();
}

void VLSnapframe::showFrame() {
    if (ConfigMgr::isWindows()) show();
}

QRect VLSnapframe::screenGeometry() const {
    // A copy, so that a fallback to the primary here leaves the stored index alone.
    int index = m_d->screenIndex;
    QScreen* s = screenAt(index);
    return s ? s->geometry() : QRect();
}

// The window starts at the screen's corner: a click at (10, 20) on a screen at (1920, 0) becomes
// (1930, 20).
QPoint VLSnapframe::screenPos(const QMouseEvent* event) const { return event->pos() + screenGeometry().topLeft(); }

void VLSnapframe::mousePressEvent(QMouseEvent* event) {
    const QPoint p = screenPos(event);
    const int hit = m_d->geometry.hitTest(p);
    if (hit == VLSnapframeGeometry::kHitNone) {
        event->ignore();
        return;
    }
    event->accept();
    if (hit == VLSnapframeGeometry::kHitSide) setCursor(Qt::ClosedHandCursor);
    m_d->geometry.beginDrag(hit, p);
}

void VLSnapframe::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = screenPos(event);
    // Tested before the hit test, because a fast pointer can leave the lines and the drag must
    // still follow it.
    if (m_d->geometry.isDragging()) {
        m_d->geometry.dragTo(p);
        update();
        return;
    }
    const int hit = m_d->geometry.hitTest(p);
    if (hit == VLSnapframeGeometry::kHitNone) {
        unsetCursor();
        event->ignore();
        return;
    }
    event->accept();
    setCursor(cursorFor(hit));
}

void VLSnapframe::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint p = screenPos(event);
    // A drag may end anywhere; without one, the release counts only on the frame.
    if (!m_d->geometry.isDragging() && m_d->geometry.hitTest(p) == VLSnapframeGeometry::kHitNone) {
        event->ignore();
        return;
    }
    event->accept();
    // Must come before the handler, which is to see the corrected region and not the raw drag.
    m_d->geometry.finishDrag(screenGeometry());
    update();
    setCursor(Qt::ArrowCursor);
    if (m_d->posChangedHandler) m_d->posChangedHandler(m_d->geometry.region());
}

void VLSnapframe::paintEvent(QPaintEvent*) {
    const QVector<QPoint>& points = m_d->geometry.points();
    const int width = VLSnapframeGeometry::kLineWidth;
    // Where clear pixels would show black over the shared area, the window
    // is cut down to its lines and handles, with the bands that take the
    // pointer around them.
    VlTranslucency::shapeToDrawing(this, [&](QPainter& mask) {
        mask.translate(-screenGeometry().topLeft());
        // Reaches 1.5 line widths to either side of the line, which covers the one line width
        // hitTest() accepts.
        mask.setPen(QPen(Qt::color1, 3 * width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        for (int i = 0; i < 8; ++i) mask.drawLine(points[i], points[(i + 1) % 8]);
    });
    QPainter painter(this);
    painter.translate(-screenGeometry().topLeft());
    painter.setPen(QPen(QBrush(m_d->lineColor), width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    // The modulo closes the ring from point 7 back to point 0.
    for (int i = 0; i < 8; ++i) painter.drawLine(points[i], points[(i + 1) % 8]);
    painter.setPen(QPen(QBrush(m_d->handleColor), width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    // Painted last, so the handles cover the places where the translucent segments overlap. A
    // square cap makes each point a square one line width wide.
    for (const QPoint& point : points) painter.drawPoint(point);
}

/*
 * Shows a hollow, coloured frame around a screen rectangle and lets the user move or resize it
 * with the mouse. SnapframeWindow passes its paint and mouse events to CSnapframe, which keeps the
 * state. Callers give and get the inner rectangle, while the window is kBand larger on each side.
 * A press picks resizing or moving, mouse moves change the geometry, and the release reports the
 * inner rectangle. After a change of size the mask and the handle positions have to be worked out
 * again.
 */
#include "snapframe/csnapframe.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QScreen>
#include <QWidget>
#include <algorithm>

// The pointer back to the owner is a plain one; CSnapframe holds this window, so the owner is
// there when an event arrives.
class SnapframeWindow : public QWidget {
public:
    explicit SnapframeWindow(CSnapframe* frame)
        : QWidget(nullptr,
                  Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
          m_frame(frame) {
        setWindowTitle(QStringLiteral("ScreenShared"));
        setAttribute(Qt::WA_ShowWithoutActivating);
        // Without tracking, move events come only while a button is held, and the cursor could not
        // change over a handle.
        setMouseTracking(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, QColor(0, 174, 255));
        setPalette(p);
        setAutoFillBackground(true);
        setWindowOpacity(CSnapframe::kOpacity / 255.0);
        setGeometry(12, 13, 300, 200);
    }

protected:
    void paintEvent(QPaintEvent* e) override { m_frame->paint(e); }
    void mousePressEvent(QMouseEvent* e) override { m_frame->mousePress(e); }
    void mouseMoveEvent(QMouseEvent* e) override { m_frame->mouseMove(e); }
    void mouseReleaseEvent(QMouseEvent* e) override { m_frame->mouseRelease(e); }

private:
    CSnapframe* m_frame;
};

CSnapframe::CSnapframe(int left, int top, int right, int bottom) : m_window(std::make_unique<SnapframeWindow>(this)) {
    // If the rectangle is refused as too small, the window keeps the geometry it was made with.
    ModifyPosition(left, top, right, bottom);
    CanModify(1);
}

CSnapframe::~CSnapframe() = default;

QWidget* CSnapframe::window() const { return m_window.get(); }

void CSnapframe::Show() { m_window->show(); }

void CSnapframe::Hide() { m_window->hide(); }

int CSnapframe::ModifyPosition(int left, int top, int right, int bottom) {
    if (right - left < kBand || bottom - top < kBand) return 0;
    // Set first, because ChangeRegion() and ArrangeHits() read the window's new size. Edges 100
    // and 300 give a window that starts at 100 - kBand and is 200 + 2 * kBand wide.
    m_window->setGeometry(left - kBand, top - kBand, right - left + 2 * kBand, bottom - top + 2 * kBand);
    ChangeRegion();
    ArrangeHits();
    m_window->repaint();
    return 1;
}

void CSnapframe::GetPosition(int& left, int& top, int& right, int& bottom) const {
    const QRect g = m_window->geometry();
    left = g.x() + kBand;
    top = g.y() + kBand;
    // The sum of x() and width() is one past the last pixel, unlike QRect::right(), so this gives
    // back the same right edge that ModifyPosition() was given.
    right = g.x() + g.width() - kBand;
    bottom = g.y() + g.height() - kBand;
}

void CSnapframe::CanModify(int flag) {
    m_modifiable = flag;
    if (!flag) {
        // Ends a drag under way, so its release will not report a position.
        m_dragging = m_moving = false;
        m_window->unsetCursor();
    }
    m_window->update();
}

void CSnapframe::ArrangeHits() {
    const int w = m_window->width();
    const int h = m_window->height();
    const int x1 = (w - kHandle) / 2, x2 = w - kHandle;
    const int y1 = (h - kHandle) / 2, y2 = h - kHandle;
    // Clockwise from the top left: even numbers are corners, odd ones sides. HitTest(),
    // confinement() and mouseMove() rely on this order.
    const QPoint at[8] = {{0, 0}, {x1, 0}, {x2, 0}, {x2, y1}, {x2, y2}, {x1, y2}, {0, y2}, {0, y1}};
    std::copy(at, at + 8, m_handles);
}

void CSnapframe::ChangeRegion() {
    const QRect all(0, 0, m_window->width(), m_window->height());
    // Cuts the inside out of the window, so what lies beneath stays visible and takes the clicks.
    m_window->setMask(QRegion(all).subtracted(QRegion(all.adjusted(kBand, kBand, -kBand, -kBand))));
}

int CSnapframe::HitTest(const QPoint& point) const {
    for (int i = 0; i < 8; ++i) {
        const QRect area(m_handles[i].x() - kHitMargin, m_handles[i].y() - kHitMargin, kHandle + 2 * kHitMargin,
                         kHandle + 2 * kHitMargin);
        if (area.contains(point)) return i;
    }
    return -1;
}

RECT CSnapframe::GetScreenRect() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize size = screen ? screen->geometry().size() : QSize();
    return RECT{0, 0, size.width(), size.height()};
}

void CSnapframe::RegisterNotify(void* window, unsigned int message) {
    m_notifyWindow = window;
    m_notifyMessage = message;
}

void CSnapframe::SetChangePosNotify(ISnapframeChangePosNotify* notify) { m_changeNotify = notify; }

void CSnapframe::paint(QPaintEvent*) {
    if (!m_modifiable) return;
    QPainter painter(m_window.get());
    for (const QPoint& p : m_handles) painter.fillRect(QRect(p, QSize(kHandle, kHandle)), Qt::black);
}

QRect CSnapframe::confinement(int index) const {
    const RECT s = GetScreenRect();
    const QRect g = m_window->geometry();
    const int wl = g.x(), wt = g.y(), wr = g.x() + g.width(), wb = g.y() + g.height();
    int l = s.left, t = s.top, r = s.right, b = s.bottom;
    // A dragged side may go from the screen edge to kConfine short of the opposite side: for
    // handle 0 and a right edge at 500, x ends at 500 - kConfine. Handles 1 and 5 leave x the
    // whole screen, 3 and 7 leave y.
    switch (index) {
        case 0:
            r = wr - kConfine;
            b = wb - kConfine;
            break;
        case 1:
            b = wb - kConfine;
            break;
        case 2:
            l = wl + kConfine;
            b = wb - kConfine;
            break;
        case 3:
            l = wl + kConfine;
            break;
        case 4:
            l = wl + kConfine;
            t = wt + kConfine;
            break;
        case 5:
            t = wt + kConfine;
            break;
        case 6:
            t = wt + kConfine;
            r = wr - kConfine;
            break;
        case 7:
            r = wr - kConfine;
            break;
        default:
            break;
    }
    return QRect(QPoint(l, t), QPoint(r, b));  // both corners inside
}

void CSnapframe::mousePress(QMouseEvent* event) {
    event->accept();
    if (!m_modifiable || event->button() != Qt::LeftButton) return;
    const int hit = HitTest(event->pos());
    // Screen coordinates, since window coordinates shift as the window itself moves.
    m_pressGlobal = event->globalPos();
    m_pressWindowPos = m_window->pos();
    if (hit >= 0) {
        m_dragHandle = hit;
        m_dragging = true;
        m_moving = false;
    } else {
        m_dragging = false;
        m_moving = true;
    }
}

void CSnapframe::mouseMove(QMouseEvent* event) {
    event->accept();
    if (!m_modifiable) return;
    if (m_moving) {
        // Measured from the press, so no error adds up: window at 100, pressed at 400, cursor now
        // at 420 gives 120. The size stays, so mask and handles do too.
        m_window->move(m_pressWindowPos + (event->globalPos() - m_pressGlobal));
        return;
    }
    if (!m_dragging) {
        static const Qt::CursorShape shapes[4] = {Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor,
                                                  Qt::SizeHorCursor};
        const int hit = HitTest(event->pos());
        // Opposite handles share a shape: 2 and 6 both give index 2.
        m_window->setCursor(hit >= 0 ? shapes[hit % 4] : Qt::ArrowCursor);
        return;
    }
    // The cursor as it would be confined.
    const QRect box = confinement(m_dragHandle);
    // std::clamp needs its low bound not above the high one; std::max ensures that when the frame
    // was moved so far left that its right edge minus kConfine is below 0.
    const QPoint c(std::clamp(event->globalPos().x(), box.left(), std::max(box.left(), box.right())),
                   std::clamp(event->globalPos().y(), box.top(), std::max(box.top(), box.bottom())));
    const QRect g = m_window->geometry();
    int l = g.x(), t = g.y(), r = g.x() + g.width(), b = g.y() + g.height();
    const int i = m_dragHandle;
    const bool left = i == 0 || i == 6 || i == 7;
    const bool right = i == 2 || i == 3 || i == 4;
    const bool top = i == 0 || i == 1 || i == 2;
    const bool bottom = i == 4 || i == 5 || i == 6;
    // Only the dragged side gives way to the minimum size: with r = 500, l can be no more than 500
    // - kMinSize.
    if (left) l = std::min(c.x(), r - kMinSize);
    if (right) r = std::max(c.x(), l + kMinSize);
    if (top) t = std::min(c.y(), b - kMinSize);
    if (bottom) b = std::max(c.y(), t + kMinSize);
    m_window->setGeometry(l, t, r - l, b - t);
    ChangeRegion();
    ArrangeHits();
    m_window->repaint();
}

void CSnapframe::mouseRelease(QMouseEvent* event) {
    event->accept();
    if (!m_modifiable || event->button() != Qt::LeftButton || !(m_dragging || m_moving)) return;
    m_dragging = m_moving = false;
    RECT inner{};
    GetPosition(inner.left, inner.top, inner.right, inner.bottom);
    // Called once per release, also after a click without movement; the rectangle is a local,
    // valid only during the call.
    if (m_changeNotify) m_changeNotify->OnChangePos(&inner);
}

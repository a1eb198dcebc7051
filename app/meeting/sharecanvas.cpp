/*
 * Turns Qt pointer, wheel and key events on the canvas into Input records and offers them to the
 * handler. The mouse and wheel overrides go through pointer(), while keys are caught in event()
 * and translated by keysymOf(). A false answer, or no handler at all, passes the event on to
 * QWidget's own handling.
 */
#include "meeting/sharecanvas.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <cmath>

ShareCanvas::ShareCanvas(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_NativeWindow);
    // Without this, making the canvas native would make its ancestors native windows too.
    setAttribute(Qt::WA_DontCreateNativeAncestors);
    setAttribute(Qt::WA_PaintOnScreen);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // A controller's pointer moves count without a button held, and its
    // keys come here once it clicked the screen.
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
}

// Position and size are scaled by the same ratio, so the handler can relate x to w at any display
// scaling: at ratio 1.5, x 10 in a canvas 200 wide becomes 15 of 300. With no handler set it
// returns false, which the callers read as not consumed.
bool ShareCanvas::pointer(medley::InputType type, int button, const QPoint& at) {
    if (!m_handler) return false;
    const qreal ratio = devicePixelRatioF();
    Input in;
    in.type = type;
    in.button = button;
    in.x = static_cast<int>(std::lround(at.x() * ratio));
    in.y = static_cast<int>(std::lround(at.y() * ratio));
    in.w = static_cast<int>(std::lround(width() * ratio));
    in.h = static_cast<int>(std::lround(height() * ratio));
    return m_handler(in);
}

namespace {
// 0 marks a button without a number here, such as a side button; press and release then bypass the
// handler.
int buttonOf(Qt::MouseButton button) {
    switch (button) {
        case Qt::LeftButton:
            return 1;
        case Qt::MiddleButton:
            return 2;
        case Qt::RightButton:
            return 3;
        default:
            return 0;
    }
}
}  // namespace

void ShareCanvas::mouseMoveEvent(QMouseEvent* event) {
    if (!pointer(medley::InputType::Move, 0, event->pos())) QWidget::mouseMoveEvent(event);
}

void ShareCanvas::mousePressEvent(QMouseEvent* event) {
    const int button = buttonOf(event->button());
    if (button == 0 || !pointer(medley::InputType::Down, button, event->pos())) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Keys reach event() only while the canvas has the focus, so a press that the handler took
    // claims it.
    setFocus(Qt::MouseFocusReason);
}

void ShareCanvas::mouseReleaseEvent(QMouseEvent* event) {
    const int button = buttonOf(event->button());
    if (button == 0 || !pointer(medley::InputType::Up, button, event->pos())) QWidget::mouseReleaseEvent(event);
}

void ShareCanvas::wheelEvent(QWheelEvent* event) {
    // X wheels are buttons 4 (up) and 5 (down), one click a notch.
    const int delta = event->angleDelta().y();
    // Only whole notches count: a delta of -240 gives two Down/Up pairs of button 5, while 100
    // gives 0 and goes to the window.
    const int notches = std::abs(delta) / 120;
    if (notches == 0) {
        QWidget::wheelEvent(event);
        return;
    }
    const int button = delta > 0 ? 4 : 5;
    const QPoint at = event->position().toPoint();
    for (int i = 0; i < notches; ++i) {
        // A refusal ends the loop, so the remaining notches are not offered either.
        if (!pointer(medley::InputType::Down, button, at)) {
            QWidget::wheelEvent(event);
            return;
        }
        pointer(medley::InputType::Up, button, at);
    }
}

uint32_t ShareCanvas::keysymOf(const QKeyEvent* event) {
    if (event->nativeVirtualKey() != 0) return event->nativeVirtualKey();
    switch (event->key()) {
        case Qt::Key_Return:
            return 0xFF0D;
        case Qt::Key_Enter:
            return 0xFF8D;
        case Qt::Key_Escape:
            return 0xFF1B;
        case Qt::Key_Backspace:
            return 0xFF08;
        case Qt::Key_Tab:
            return 0xFF09;
        case Qt::Key_Delete:
            return 0xFFFF;
        case Qt::Key_Home:
            return 0xFF50;
        case Qt::Key_Left:
            return 0xFF51;
        case Qt::Key_Up:
            return 0xFF52;
        case Qt::Key_Right:
            return 0xFF53;
        case Qt::Key_Down:
            return 0xFF54;
        case Qt::Key_PageUp:
            return 0xFF55;
        case Qt::Key_PageDown:
            return 0xFF56;
        case Qt::Key_End:
            return 0xFF57;
        // Qt's key code does not tell left from right, so the left-hand modifier's keysym stands
        // for both.
        case Qt::Key_Shift:
            return 0xFFE1;
        case Qt::Key_Control:
            return 0xFFE3;
        case Qt::Key_Alt:
            return 0xFFE9;
        default:
            break;
    }
    // Latin-1 keysyms are their characters.
    const QString text = event->text();
    // The lower bound keeps control characters out: Ctrl+A carries the text 0x01, which yields 0.
    if (text.size() == 1 && text.at(0).unicode() >= 0x20 && text.at(0).unicode() <= 0xFF) return text.at(0).unicode();
    return 0;
}

bool ShareCanvas::event(QEvent* event) {
    // Before QWidget's own handling, which would move the focus on Tab.
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) && m_handler) {
        Input in;
        in.type = event->type() == QEvent::KeyPress ? medley::InputType::KeyDown : medley::InputType::KeyUp;
        in.keysym = keysymOf(static_cast<QKeyEvent*>(event));
        // Keysym 0 means the key could not be translated; it skips the handler and is treated like
        // a refused key.
        if (in.keysym != 0 && m_handler(in)) {
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

/*
 * Turns mouse events on the strip into a drag of another widget by way of an outline window. A
 * press lays the outline over the widget and notes the pointer, moves shift the outline alone, and
 * the release makes it emit moveEndSend, whose slot moves the widget. The moved widget is held by
 * a QPointer, so each handler checks it first and gives up if it is gone. An event filter on that
 * widget draws its border.
 */
#include "widgets/vlmovable.h"

#include <QAbstractButton>
#include <QDebug>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include "shell/logcategories.h"
#include "widgets/vlshaderdelegate.h"

namespace {
void logNoMoveWidget() { qCDebug(lcWidgets) << "movable widget's move by widget is nullptr."; }
}  // namespace

class VlMovablePrivate {
public:
    explicit VlMovablePrivate(VlMovable* owner) : owner(owner), frame(new VlShaderDelegate(owner)) {}

    VlMovable* owner;
    VlShaderDelegate* frame;  // child of the owner, a window of its own
    bool movable = true;
    // Set by an excluded button, cleared by the next press on the strip; moves and releases are
    // dropped in between.
    bool buttonPressed = false;
    bool showBorder = true;
    QPointer<QWidget> moveWidget;  // not owned
};

VlMovable::VlMovable(QWidget* parent) : QWidget(parent), d(std::make_unique<VlMovablePrivate>(this)) {
    if (parent) {
        setMoveWidget(parent);
    } else {
        logNoMoveWidget();
    }
    connect(d->frame, &VlShaderDelegate::moveEndSend, this, [this](QPoint endPoint) {
        if (!d->movable || !d->moveWidget) return;
        // The outline tracks the client area (geometry), move() places the
        // frame: keep a decorated window from creeping at each click.
        QWidget* w = d->moveWidget;
        // With the client area at (108, 131) and the frame at (100, 100), an outline ending at
        // (300, 300) moves the frame to (292, 269).
        w->move(endPoint - (w->geometry().topLeft() - w->pos()));
    });
}

VlMovable::~VlMovable() = default;

void VlMovable::setMoveWidget(QWidget* widget) {
    // Without this the former widget would go on sending its events through the filter.
    if (d->moveWidget) d->moveWidget->removeEventFilter(this);
    d->moveWidget = widget;
    if (widget) widget->installEventFilter(this);
}

void VlMovable::excludeButton(QAbstractButton* button) {
    if (!button) return;
    connect(button, &QAbstractButton::pressed, this, [this] { d->buttonPressed = true; });
}

void VlMovable::excludeSiblingButtons() {
    if (!d->moveWidget) {
        logNoMoveWidget();
        return;
    }
    QWidget* parent = parentWidget();
    if (!parent) return;
    // Finds just the buttons that exist now; one added later needs excludeButton().
    for (QAbstractButton* button : parent->findChildren<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly)) {
        excludeButton(button);
    }
}

void VlMovable::setMovable(bool movable) { d->movable = movable; }

void VlMovable::setShowBorder(bool show) { d->showBorder = show; }

bool VlMovable::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint && d->showBorder && d->moveWidget && watched == d->moveWidget) {
        // Drawn before the widget's own paint, which can cover it. The painter has to end with
        // this block, because the widget may open its own next.
        QPainter painter(d->moveWidget);
        painter.setPen(QPen(d->frame->outlineColor(), 2));
        painter.drawRect(0, 0, d->moveWidget->width(), d->moveWidget->height());
    }
    return QWidget::eventFilter(watched, event);
}

void VlMovable::mousePressEvent(QMouseEvent* event) {
    if (!d->moveWidget) {
        logNoMoveWidget();
        return;
    }
    d->buttonPressed = false;
    if (d->movable) {
        // Each drag starts from the widget's present place, whatever the last one left behind.
        d->frame->setGeometry(d->moveWidget->geometry());
        d->frame->setLastPosition(event->globalPos());
        d->frame->mousePressEvent(event);
    }
    QWidget::mousePressEvent(event);
}

void VlMovable::mouseMoveEvent(QMouseEvent* event) {
    if (!d->moveWidget) {
        logNoMoveWidget();
        return;
    }
    if (d->buttonPressed) return;
    if (d->movable) {
        // Shown at the first move, not at the press, so a plain click flashes no outline.
        d->frame->show();
        d->frame->mouseMoveEvent(event);
    }
    QWidget::mouseMoveEvent(event);
}

void VlMovable::mouseReleaseEvent(QMouseEvent* event) {
    if (!d->moveWidget) {
        logNoMoveWidget();
        return;
    }
    if (d->buttonPressed) return;
    if (d->movable) d->frame->mouseReleaseEvent(event);
    QWidget::mouseReleaseEvent(event);
}

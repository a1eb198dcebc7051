#include "widgets/toastrequest.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

void ToastRequest::popupPosition(int width, int height, QPoint& topLeft, QRect& area) const {
    QPoint centre;
    // An anchor whose window is not on screen (not shown yet, or hidden for
    // a share) has no place to speak of: its stale rectangle would put the
    // toast away from every window.
    if (anchor && anchor->window()->isVisible()) {
        area = QRect(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
        centre = anchor->mapToGlobal(anchor->rect().center());
    } else {
        QScreen* screen = QGuiApplication::primaryScreen();
        area = screen ? screen->geometry() : QRect();
        centre = area.center();
    }
    topLeft = centre - QPoint(width / 2, height / 2);
}

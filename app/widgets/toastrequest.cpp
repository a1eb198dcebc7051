#include "widgets/toastrequest.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

void ToastRequest::popupPosition(int width, int height, QPoint& topLeft, QRect& area) const {
    QPoint centre;
    if (anchor) {
        area = QRect(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
        centre = anchor->mapToGlobal(anchor->rect().center());
    } else {
        QScreen* screen = QGuiApplication::primaryScreen();
        area = screen ? screen->geometry() : QRect();
        centre = area.center();
    }
    topLeft = centre - QPoint(width / 2, height / 2);
}

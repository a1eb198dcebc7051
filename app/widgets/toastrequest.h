// ToastRequest: one toast of VLToast, copied in and out of its queues.
//
// Thread: the UI thread.
#pragma once

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>

class QLabel;
class QWidget;

struct ToastRequest {
    int duration = 1500;        // milliseconds
    QString text;               // plain text
    QWidget* anchor = nullptr;  // not owned; null: centred on the primary screen
    QLabel* label = nullptr;    // the toast window once shown; owned by VLToast
    QString key;                // empty for toasts without key

    // Top-left point of a width x height window centred on the anchor (or on
    // the primary screen, also for an anchor whose window is not shown);
    // `area` receives the rectangle centred on.
    void popupPosition(int width, int height, QPoint& topLeft, QRect& area) const;
};

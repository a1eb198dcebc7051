// The widget a remote shared screen is drawn in. The screen viewer draws
// into its native window from a thread and X connection of its own; Qt
// paints nothing there, so its repaints of the window (a video tile under
// the page, a resize) never cover the picture.
#pragma once

#include <QWidget>

class ShareCanvas : public QWidget {
public:
    explicit ShareCanvas(QWidget* parent = nullptr);
    QPaintEngine* paintEngine() const override { return nullptr; }

protected:
    void paintEvent(QPaintEvent*) override {}
};

// A label of the welcome windows that reports a click as soon as the left
// button goes down. UI thread.
#pragma once

#include <QLabel>

class CClickLabel : public QLabel {
    Q_OBJECT

public:
    explicit CClickLabel(QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    // Presses never reach QLabel: no text selection or link handling.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
};

// The widget of one page: mouse, resize and paint on top of CVLAbsView. The
// page is drawn into the offscreen image, which is then copied to the widget.
//
// Thread: the GUI thread.
#pragma once

#include <QWidget>

#include "vlabsview.h"

class CQtWBView : public QWidget, public velmora::CVLAbsView {
public:
    CQtWBView();
    ~CQtWBView() override;

    void SetSize(int width, int height) override;
    int GetHeight() override { return height(); }
    int GetWidth() override { return width(); }
    int GetX() override { return x(); }
    int GetY() override { return y(); }
    void Paint() override;
    void Update() override { QWidget::update(); }

    bool IsPressed() const { return m_pressed; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

    // Prepares the driver and draws the page into the offscreen image over
    // `background` (null: white).
    void PaintPage(const QPixmap* background);

private:
    bool m_pressed = false;
};

// A slider that jumps to the clicked position. Beside sliderMoved it reports
// a click through sliderMovedByClicked and the wheel through
// sliderMovedByWheel. UI thread.
#pragma once

#include <QSlider>

class VLSlider : public QSlider {
    Q_OBJECT

public:
    explicit VLSlider(QWidget* parent = nullptr);

signals:
    void sliderMovedByClicked(int nValue);
    void sliderMovedByWheel(int nValue);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The value a press at `pos` jumps to; false when the slider has no
    // length along its orientation.
    bool valueAt(const QPoint& pos, int* value) const;
};

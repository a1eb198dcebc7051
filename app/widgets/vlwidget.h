// A dialog base that draws a thin grey border around itself. UI thread.
#pragma once

#include <QDialog>

class vlWidget : public QDialog {
public:
    explicit vlWidget(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

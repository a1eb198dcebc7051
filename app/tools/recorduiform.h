// The form of the recording bar: a Pause/Continue button above a Stop
// button, placed by geometry. Its own texts are empty; the bar sets them.
// UI thread.
#pragma once

class QPushButton;
class QVBoxLayout;
class QWidget;

struct Ui_RecordUi {
    void setupUi(QWidget* bar);

    QVBoxLayout* verticalLayout = nullptr;
    QWidget* widget = nullptr;
    QPushButton* btnPauseRecord = nullptr;
    QPushButton* btnStopRecord = nullptr;
};

// MeetingSubUI: base of the in-meeting side dialogs (attendee list, chat,
// invitation). Closing one tells its owner through closed() before the
// ordinary close handling runs.
//
// Thread: the UI thread.
#pragma once

#include <QDialog>

class MeetingSubUI : public QDialog {
    Q_OBJECT
public:
    explicit MeetingSubUI(QWidget* parent = nullptr);

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
};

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

    // True until the dialog is first placed: its opener moves it to its
    // default place only then, and later keeps where the user moved it.
    bool isFirstShow() const { return m_firstShow; }
    void clearFirstShow() { m_firstShow = false; }
    // Clears the first-show flag and shows the dialog where it is.
    void showSubUi();

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool m_firstShow = true;
};

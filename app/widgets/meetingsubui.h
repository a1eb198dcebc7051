// MeetingSubUI: base of the in-meeting side dialogs (attendee list, chat,
// invitation). Closing one tells its owner through closed() and hides it
// without the dialog's own close handling (no rejected() or finished()).
// It remembers whether it has been shown yet, so that its opener places it
// only at its first showing.
//
// Thread: the UI thread.
#pragma once

#include <QDialog>
#include <memory>

class MeetingSubUIPrivate;

class MeetingSubUI : public QDialog {
    Q_OBJECT
public:
    explicit MeetingSubUI(QWidget* parent = nullptr);
    ~MeetingSubUI() override;

    bool isFirstShow() const;
    void clearFirstShow();
    // Clears the first-show flag, then shows the dialog.
    void showSubUi();

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::unique_ptr<MeetingSubUIPrivate> d;
};

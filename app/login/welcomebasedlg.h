// WelcomeBaseDlg: base of the welcome window and the join dialog.
//
// Thread: the UI thread.
#pragma once

#include <QDialog>

class WelcomeBaseDlg : public QDialog {
    Q_OBJECT
public:
    explicit WelcomeBaseDlg(QWidget* parent = nullptr);
    virtual void prepareShow() {}
    // Visible, restored, activated and raised.
    void showAndActivate();
    void rejectAndClose();
};

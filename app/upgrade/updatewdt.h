// updateWdt: the update prompt dialog, opened from the main window's menu.
// Until the upgrade issue lands it is an empty modal dialog.
//
// Thread: the UI thread.
#pragma once

#include <QDialog>

class updateWdt : public QDialog {
    Q_OBJECT
public:
    explicit updateWdt(QWidget* parent = nullptr);
    ~updateWdt() override;
};

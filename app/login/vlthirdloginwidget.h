// VLThirdLoginWidget: the external-account (Google, Facebook) login dialog.
// Its web page comes with the login issue; until then it ends at once as
// cancelled, without showing anything.
//
// Thread: the UI thread.
#pragma once

#include <QDialog>

#include "login/vlthirdloginwidgetprivate.h"

class VLThirdLoginWidget : public QDialog {
    Q_OBJECT
public:
    explicit VLThirdLoginWidget(QWidget* parent = nullptr);
    ~VLThirdLoginWidget() override;
    VLThirdLoginWidgetPrivate* d() { return &m_private; }

signals:
    void finishedLogin();

private:
    VLThirdLoginWidgetPrivate m_private;
};

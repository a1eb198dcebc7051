// VLThirdLoginWidget: the modal dialog of the external-account (Google,
// Facebook) sign-in; its steps are in VLThirdLoginWidgetPrivate.
//
// Thread: the UI thread.
#pragma once

#include <QDialog>
#include <memory>

#include "login/vlthirdloginwidgetprivate.h"
#include "shell/ilanguagechangelistener.h"

class VLThirdLoginWidget : public QDialog, public ILanguageChangeListener {
    Q_OBJECT
public:
    explicit VLThirdLoginWidget(QWidget* parent = nullptr);
    ~VLThirdLoginWidget() override;
    VLThirdLoginWidgetPrivate* d() { return m_private.get(); }
    void onLanguageChanged() override;

signals:
    // The attempt ended: user information read (or not readable), access
    // refused, a failed exchange, or the time-out.
    void finishedLogin();

protected:
    void timerEvent(QTimerEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    std::unique_ptr<VLThirdLoginWidgetPrivate> m_private;
};

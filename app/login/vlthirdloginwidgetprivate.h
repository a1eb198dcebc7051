// VLThirdLoginWidgetPrivate: state of the external-account login dialog.
//
// Thread: the UI thread.
#pragma once

#include <QString>

#include "login/loginimpl.h"

class VLThirdLoginWidget;

class VLThirdLoginWidgetPrivate {
public:
    explicit VLThirdLoginWidgetPrivate(VLThirdLoginWidget* q) : m_q(q) {}
    void setLoginType(int type) { m_loginType = type; }
    int loginType() const { return m_loginType; }
    void init() {}
    // Runs the dialog; without its web page it ends at once, cancelled.
    void execIt();
    bool success() const { return m_success; }
    bool isCancelled() const { return m_cancelled; }
    QString errorString() const { return m_error; }
    ThirdLoginInfo getLoginInfo() const { return m_info; }

private:
    VLThirdLoginWidget* m_q;
    int m_loginType = -1;
    bool m_success = false;
    bool m_cancelled = false;
    QString m_error;
    ThirdLoginInfo m_info;
};

// WelcomeContainer: the welcome window, a frameless window with the product
// name and three pages (0 start, 1 login, 2 join). The login issue gives the
// pages their forms.
//
// Thread: the UI thread.
#pragma once

#include <functional>

#include "login/welcomebasedlg.h"

class QStackedWidget;
class JoinMeetingWidget;
class LoginImpl;

class WelcomeContainer : public WelcomeBaseDlg {
    Q_OBJECT
public:
    explicit WelcomeContainer(QWidget* parent = nullptr);
    void setCloseHandler(std::function<void()> handler) { m_closeHandler = std::move(handler); }
    bool hasCloseHandler() const { return static_cast<bool>(m_closeHandler); }
    void startAutoLogin();
    void setPage(int page);
    int page() const;
    int pageFromUiConfig() const { return 0; }
    void setLoginImpl(LoginImpl* login) { m_pLoginImpl = login; }
    LoginImpl* loginImpl() const { return m_pLoginImpl; }
    void setSystemTray(QObject* tray) { m_pSystemTray = tray; }
    JoinMeetingWidget* joinWidget() const { return m_pJoin; }
    int autoLoginsStarted() const { return m_autoLogins; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QStackedWidget* m_pPages;
    JoinMeetingWidget* m_pJoin;
    LoginImpl* m_pLoginImpl = nullptr;
    QObject* m_pSystemTray = nullptr;
    std::function<void()> m_closeHandler;
    bool m_inCloseHandler = false;
    int m_autoLogins = 0;
    bool m_painted = false;
};

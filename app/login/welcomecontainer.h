// WelcomeContainer: the first window while nobody is signed in. Its stack
// holds the welcome (0), login (1) and join-meeting (2) pages; it keeps the
// title in step with the page, runs the pages' spinner, follows the tray,
// remembers the page as "StartPage" and closes when a meeting begins or the
// sign-in has reached the IM service.
//
// Thread: the UI thread.
#pragma once

#include <memory>

#include "login/welcomebasedlg.h"

class JoinMeetingWidget;
class LoginImpl;
class LoginWidget;
class WelcomeContainerPrivate;
class WelcomeWidget;
class VLLoadingWidget;

class WelcomeContainer : public WelcomeBaseDlg {
    Q_OBJECT
public:
    enum Page { WelcomePage = 0, LoginPage = 1, JoinMeetingPage = 2 };

    explicit WelcomeContainer(QWidget* parent = nullptr);
    ~WelcomeContainer() override;

    void switchToPage(int index);
    int page() const;
    void startAutoLogin();
    void setLoginImpl(LoginImpl* login);
    void setSystemTray(QObject* tray);
    JoinMeetingWidget* joinMeetingWidget() const;
    LoginWidget* loginWidget() const;
    WelcomeWidget* welcomeWidget() const;
    VLLoadingWidget* loadingWidget() const;
    // The page that "StartPage" names: 1 login, 2 join, else the welcome page.
    int savedStartPage() const;
    int autoLoginsStarted() const;

    bool isContainer() override { return true; }
    void goBack() override { switchToPage(WelcomePage); }
    void prepareShow() override;
    void prepareClose() override;
    void defaultAction() override;
    void onLanguageChanged() override;

signals:
    void sig_show();
    void sig_close();

public slots:
    void skipToLoginPage();
    void skipToJoinMeetingPage();
    void activeContainer();
    void finishLoading();
    void slot_loginImSucess(bool success);
    void slot_meeting_begin();
    void slot_loginResponse(bool success, QString message, bool third);

protected:
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void onPageChanged(int index);
    void applyTitle(int index);
    void saveStartPage();

    std::unique_ptr<WelcomeContainerPrivate> d;
};

// WelcomeWidget: the first page of the welcome container: go to the login
// page, go to the join page, or open the registration page in the browser.
//
// Thread: the UI thread.
#pragma once

#include "login/iwelcomewidget.h"
#include "shell/ilanguagechangelistener.h"

class QPushButton;
class CClickLabel;

class WelcomeWidget : public IWelcomeWidget, public ILanguageChangeListener {
    Q_OBJECT
public:
    explicit WelcomeWidget(QWidget* parent = nullptr);
    ~WelcomeWidget() override;

    bool init() override { return true; }
    void activate() override;
    void defaultAction() override {}
    QVector<QAbstractButton*> buttons() override;
    void onLanguageChanged() override;

    // The registration page of the product's web site.
    static QUrl registerUrl();

signals:
    void onLogin();
    void onJoinMeeting();

private:
    QPushButton* m_pLoginBtn;
    QPushButton* m_pJoinMeetingBtn;
    CClickLabel* m_pRegisterLabel;
};

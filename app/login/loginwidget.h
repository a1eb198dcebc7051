// LoginWidget: the login page: e-mail, password, remember box, login button,
// sign-up and forgotten-password links and the Google and Facebook buttons.
// It hands the login to LoginImpl; the outcome arrives as sig_loginResponse
// at the welcome container.
//
// Thread: the UI thread.
#pragma once

#include "login/iwelcomewidget.h"
#include "shell/ilanguagechangelistener.h"

class CClickLabel;
class LoginImpl;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class LoginWidget : public IWelcomeWidget, public ILanguageChangeListener {
    Q_OBJECT
public:
    explicit LoginWidget(QWidget* parent = nullptr);
    ~LoginWidget() override;

    void setLoginImpl(LoginImpl* login) { m_pLoginImpl = login; }
    void autoLogin();
    bool init() override;
    void activate() override;
    void defaultAction() override;
    QVector<QAbstractButton*> buttons() override;
    void onLanguageChanged() override;
    bool updateLoginButton();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onUsernameChanged(const QString& text);
    void onRememberClicked(bool checked);
    void openOmsPage(bool signUp);
    // Enables the sign-up and forgotten-password links that have an address.
    void updateOmsLinks();
    void startThirdLogin(bool google);

    LoginImpl* m_pLoginImpl = nullptr;
    CClickLabel* m_pForgetPwdLabel;
    QPushButton* m_pGoogleBtn;
    QPushButton* m_pFacebookBtn;
    QLineEdit* m_pUsername;
    QLineEdit* m_pPassword;
    QCheckBox* m_pRememberPwd;
    QPushButton* m_pLoginBtn;
    CClickLabel* m_pRegisterLabel;
    QLabel* m_pOrLabel;
    QLabel* m_pGoogleLabel;
    QLabel* m_pFacebookLabel;
    CClickLabel* m_pBackLabel;
};

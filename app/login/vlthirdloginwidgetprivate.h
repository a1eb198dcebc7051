// VLThirdLoginWidgetPrivate: the external-account (Google, Facebook) sign-in
// of VLThirdLoginWidget. The provider's page runs in the embedded web view;
// the code flow with PKCE of VLOAuthCodeFlow ends at the redirect address,
// which is caught before the view loads it; the code is exchanged at the
// token endpoint and the user information is read from exactly the
// configured address with a bearer header. Codes, tokens, the state and the
// verifier are never logged; addresses are logged as scheme, host and path.
//
// Thread: the UI thread.
#pragma once

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>

#include "config/configrecords.h"
#include "shell/vloauthcodeflow.h"

class IVLWebView;
class QNetworkAccessManager;
class QNetworkReply;
class VLLoadingWidget;
class VLThirdLoginWidget;

// The result of a successful external sign-in.
struct ThirdLoginInfo {
    QString email;
    QString firstName;
    QString lastName;
    QString locale;
    int accountType = 0;  // 2 Google, 3 Facebook
    // The provider's access token, for the hand-over's "X-Provider-Token";
    // held in memory only.
    QString providerToken;
};

class VLThirdLoginWidgetPrivate {
public:
    using ViewFactory = std::function<IVLWebView*(QWidget* parent)>;

    using RedirectKind = VLOAuthCodeFlow::RedirectKind;
    using Redirect = VLOAuthCodeFlow::Redirect;

    explicit VLThirdLoginWidgetPrivate(VLThirdLoginWidget* q);
    ~VLThirdLoginWidgetPrivate();
    VLThirdLoginWidgetPrivate(const VLThirdLoginWidgetPrivate&) = delete;
    VLThirdLoginWidgetPrivate& operator=(const VLThirdLoginWidgetPrivate&) = delete;

    // 0 Google, 1 Facebook.
    void setLoginType(int type);
    int loginType() const { return m_loginType; }
    void init();
    int execIt();
    bool success() const;
    bool isCanceled() const { return m_canceled; }
    QString errorString() const { return m_error; }
    ThirdLoginInfo& getLoginInfo() { return m_info; }

    // Where the web view comes from: null (the default) loads the web module.
    static void setViewFactory(ViewFactory factory);
    // A provider entry used instead of the engine configuration's.
    void setProviderConfig(const OldThirdLoginConfig& config);
    // Time-out of each load, 60 s unless changed.
    void setLoadTimeoutMs(int ms) { m_loadTimeoutMs = ms; }
    int timerId() const { return m_timerId; }
    IVLWebView* view() const { return m_pView; }
    bool configurationUsable() const { return m_configOk; }

    // The steps, driven by the view, the network and the dialog.
    QUrl getOAuthUrl() const;
    void loadUrl(const QUrl& url);
    void onUrlChanged(const QUrl& url);
    bool onNavigationRequest(const QUrl& url);
    void onLoadStarted();
    void onLoadFinished(bool ok);
    void parseUserInfo(const QByteArray& bytes);
    void onTimer(int timerId);
    void onClose();

    // Pure helpers.
    static bool isAllowedEndpoint(const QUrl& url) { return VLOAuthCodeFlow::isAllowedEndpoint(url); }
    static bool sameEndpoint(const QUrl& a, const QUrl& b) { return VLOAuthCodeFlow::sameEndpoint(a, b); }
    static QByteArray codeChallenge(const QByteArray& verifier) { return VLOAuthCodeFlow::codeChallenge(verifier); }
    static Redirect readRedirect(const QUrl& url, const QUrl& redirectUrl, const QString& expectedState) {
        return VLOAuthCodeFlow::readRedirect(url, redirectUrl, expectedState);
    }
    static bool readUserInfo(const QByteArray& bytes, int loginType, ThirdLoginInfo* info, QString* error);
    static QString logSafe(const QUrl& url) { return VLOAuthCodeFlow::logSafe(url); }

private:
    void initData();
    void initWebEngine();
    void startTimer();
    void stopTimer();
    void handleRedirect(const QUrl& url);
    void exchangeCode(const QString& code);
    void fetchUserInfo();
    QNetworkReply* track(QNetworkReply* reply);
    void finish();

    VLThirdLoginWidget* m_q;
    bool m_canceled = false;
    bool m_success = false;
    bool m_finished = false;
    bool m_redirectHandled = false;
    bool m_configOk = false;
    bool m_configInjected = false;
    OldThirdLoginConfig m_config;
    int m_loginType = -1;
    ThirdLoginInfo m_info;
    int m_timerId = -1;
    int m_loadTimeoutMs = 60000;
    QString m_error;
    VLOAuthCodeFlow m_flow;
    QString m_accessToken;
    IVLWebView* m_pView = nullptr;  // owned by the dialog as a child widget
    VLLoadingWidget* m_pLoading = nullptr;
    QNetworkAccessManager* m_pNetwork = nullptr;
    QPointer<QNetworkReply> m_pReply;
};

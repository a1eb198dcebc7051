/*
 * Takes an external sign-in from the provider's page to a filled ThirdLoginInfo. init checks the
 * provider entry and builds the view, then execIt loads the authorization address and runs the
 * dialog. The redirect leads through handleRedirect to exchangeCode, fetchUserInfo and
 * parseUserInfo, while one timer of the dialog limits the waiting. The endings meet in finish,
 * where m_finished makes sure that finishedLogin is emitted once and that late callbacks do
 * nothing more. The login type, and a provider entry if one is handed in, must be set before init.
 */
#include "login/vlthirdloginwidgetprivate.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QVBoxLayout>

#include "config/iconfconfig.h"
#include "login/vlthirdloginwidget.h"
#include "shell/cvllanguagemanager.h"
#include "shell/logcategories.h"
#include "shell/shellservices.h"
#include "shell/vloauthcodeexchange.h"
#include "web/ivlwebview.h"
#include "web/vlwebmodule.h"
#include "widgets/vlloadingwidget.h"

namespace {

// Replies above this size are not user information or tokens.
constexpr qint64 kMaxReplyBytes = 1 << 20;

// A function-local static is built on first use, whatever the order in which other statics are
// initialised, and is shared by all instances.
VLThirdLoginWidgetPrivate::ViewFactory& viewFactory() {
    static VLThirdLoginWidgetPrivate::ViewFactory factory;
    return factory;
}

QString wide(const std::u16string& text) { return QString::fromUtf16(text.data(), static_cast<int>(text.size())); }

// Surrounding blanks are dropped first, because strict parsing turns malformed text into an
// invalid URL instead of repairing it.
QUrl configUrl(const std::u16string& text) { return QUrl(wide(text).trimmed(), QUrl::StrictMode); }

// A missing key and a value of another type both give an empty string, so a numeric "email": 5
// counts as no address.
QString stringField(const QJsonObject& object, const char* key) {
    const QJsonValue v = object.value(QLatin1String(key));
    return v.isString() ? v.toString() : QString();
}

}  // namespace

VLThirdLoginWidgetPrivate::VLThirdLoginWidgetPrivate(VLThirdLoginWidget* q) : m_q(q) {
    m_pLoading = new VLLoadingWidget(q, true, true);
    m_pLoading->resize(500, 600);
    m_pNetwork = new QNetworkAccessManager(q);
}

VLThirdLoginWidgetPrivate::~VLThirdLoginWidgetPrivate() {
    // The view is a child of the dialog and outlives this object; its own
    // teardown still reports a URL change, which must not reach us.
    if (m_pView != nullptr) m_pView->setHandlers(IVLWebView::Handlers());
    if (m_pReply) m_pReply->abort();
}

// Takes effect at the next init; a view that already exists is kept.
void VLThirdLoginWidgetPrivate::setViewFactory(ViewFactory factory) { viewFactory() = std::move(factory); }

void VLThirdLoginWidgetPrivate::setLoginType(int type) {
    qCDebug(lcLogin) << "VLThirdLoginWidgetPrivate::setLoginType" << type;
    m_loginType = type;
}

// An injected entry is used whatever the login type is, but the type must still be 0 or 1, because
// initData gives up on other values before it looks at the entry.
void VLThirdLoginWidgetPrivate::setProviderConfig(const OldThirdLoginConfig& config) {
    m_config = config;
    m_configInjected = true;
}

// Run this once per dialog: a second call would create another view and a second layout, which Qt
// does not install on a widget that already has one.
void VLThirdLoginWidgetPrivate::init() {
    qCDebug(lcLogin) << "VLThirdLoginWidgetPrivate::init";
    initData();
    // Without a usable provider entry there is nothing to show: no browser.
    if (m_configOk) initWebEngine();
    auto* layout = new QVBoxLayout(m_q);
    layout->setContentsMargins(0, 0, 0, 0);
    if (m_pView != nullptr) layout->addWidget(m_pView->widget());
    // The view was created after the loading widget and would otherwise lie on top of it.
    m_pLoading->raise();
}

// Sets m_configOk, the condition for creating a browser: it takes a client ID and four allowed
// addresses. One refused address turns it false, and a later good one cannot turn it back.
void VLThirdLoginWidgetPrivate::initData() {
    const char16_t* name = m_loginType == 0 ? u"Google" : m_loginType == 1 ? u"Facebook" : nullptr;
    if (name == nullptr) {
        m_configOk = false;
        return;
    }
    if (!m_configInjected) {
        m_config = OldThirdLoginConfig();
        if (IConfConfig* config = ShellServices::coreConfig()) config->ReadThirdLgoin(name, m_config);
    }
    // ClientSecret is a deployment secret the public client never needs.
    const QUrl endpoints[] = {configUrl(m_config.OAuthUrl), configUrl(m_config.TokenUrl), configUrl(m_config.ResultUrl),
                              configUrl(m_config.RedirectUrl)};
    m_configOk = !m_config.ClientID.empty();
    for (const QUrl& u : endpoints) m_configOk = m_configOk && isAllowedEndpoint(u);
    if (!m_configOk)
        qCWarning(lcLogin) << "VLThirdLoginWidgetPrivate::initData: the provider entry is missing or not https";
    // The flow is prepared even if the entry was found unusable; execIt then ends the attempt
    // before the flow's address is loaded. The redirect address goes in both as trimmed text and
    // as a parsed URL, since parsing may change its spelling.
    VLOAuthCodeFlow::Client client;
    client.authUrl = configUrl(m_config.OAuthUrl);
    client.clientId = wide(m_config.ClientID);
    client.scope = wide(m_config.Scope);
    client.redirectUri = wide(m_config.RedirectUrl).trimmed();
    client.redirectUrl = configUrl(m_config.RedirectUrl);
    client.tokenUrl = configUrl(m_config.TokenUrl);
    if (m_loginType == 1) client.extraQuery << QStringLiteral("display=popup") << QStringLiteral("auth_type=rerequest");
    m_flow.setClient(client);
    m_flow.begin();
}

// Installs the callbacks before anything is loaded, so that the first navigation is already seen.
// Cookies are deleted beforehand to keep a provider session of an earlier sign-in from carrying
// over. If no view can be made, m_pView stays null and execIt reports a failure.
void VLThirdLoginWidgetPrivate::initWebEngine() {
    ViewFactory& factory = viewFactory();
    m_pView = factory ? factory(m_q) : VLWebModule::createView(m_q);
    if (m_pView == nullptr) return;
    m_pView->deleteAllCookies();
    IVLWebView::Handlers handlers;
    handlers.urlChanged = [this](const QUrl& u) { onUrlChanged(u); };
    handlers.loadStarted = [this] { onLoadStarted(); };
    handlers.loadFinished = [this](bool ok) { onLoadFinished(ok); };
    handlers.acceptNavigation = [this](const QUrl& u) { return onNavigationRequest(u); };
    m_pView->setHandlers(std::move(handlers));
}

QUrl VLThirdLoginWidgetPrivate::getOAuthUrl() const { return m_flow.authorizationUrl(); }

// The time-out starts with the load and ends at the first URL change. With the default of 60000
// ms, a provider that does not answer ends the attempt after about a minute.
void VLThirdLoginWidgetPrivate::loadUrl(const QUrl& url) {
    qCDebug(lcLogin) << "VLThirdLoginWidgetPrivate::loadUrl" << logSafe(url);
    if (m_pView != nullptr) m_pView->load(url);
    startTimer();
}

// finishedLogin may be emitted before this returns and without the dialog having been shown, so
// connect to it before the call. Otherwise exec blocks in a nested event loop until the dialog is
// closed; finish only signals and does not close it.
int VLThirdLoginWidgetPrivate::execIt() {
    qCDebug(lcLogin) << "VLThirdLoginWidgetPrivate::execIt";
    if (m_pView == nullptr || !m_configOk) {
        // Nothing to show: the attempt ends at once, as a failure.
        finish();
        return QDialog::Rejected;
    }
    loadUrl(getOAuthUrl());
    return m_q->exec();
}

bool VLThirdLoginWidgetPrivate::success() const {
    qCDebug(lcLogin) << "VLThirdLoginWidgetPrivate::success" << m_success;
    return m_success;
}

// One timer serves the page load, the code exchange and the user information, and a restart
// replaces the running one. The limit therefore counts per step: after an exchange of 40 s, the
// user information still has its full 60 s. An id of -1 means that no timer runs.
void VLThirdLoginWidgetPrivate::startTimer() {
    stopTimer();
    m_timerId = m_q->startTimer(m_loadTimeoutMs, Qt::CoarseTimer);
}

void VLThirdLoginWidgetPrivate::stopTimer() {
    if (m_timerId != -1) m_q->killTimer(m_timerId);
    m_timerId = -1;
}

// Any change of address stops the timer, not just the redirect, so the user can take as long as
// needed on the provider's page.
void VLThirdLoginWidgetPrivate::onUrlChanged(const QUrl& url) {
    qCDebug(lcLogin) << "third login, url chanage: " << logSafe(url);
    stopTimer();
    if (!m_finished) handleRedirect(url);
}

// Refuses only the redirect address and lets the view load the others. The deferred call has the
// dialog as its context, so Qt drops it if the dialog is destroyed first.
bool VLThirdLoginWidgetPrivate::onNavigationRequest(const QUrl& url) {
    if (!sameEndpoint(url, configUrl(m_config.RedirectUrl))) return true;
    // The code never reaches a page: the redirect is handled here, after the
    // engine's callback has returned.
    QTimer::singleShot(0, m_q, [this, url] {
        stopTimer();
        if (!m_finished) handleRedirect(url);
    });
    return false;
}

// The same redirect can arrive through onNavigationRequest and onUrlChanged; m_redirectHandled
// makes sure that its code is exchanged once. A refusal, an error or a wrong state ends the
// attempt, while other addresses and a redirect without a code leave it running.
void VLThirdLoginWidgetPrivate::handleRedirect(const QUrl& url) {
    if (m_redirectHandled) return;
    const Redirect r = m_flow.readRedirect(url);
    switch (r.kind) {
        case RedirectKind::NotRedirect:
            return;
        case RedirectKind::Denied:
            qCDebug(lcLogin) << "third login, access denied by the user";
            finish();
            return;
        case RedirectKind::Error:
            qCWarning(lcLogin) << "third login, the provider answered with an error";
            finish();
            return;
        case RedirectKind::StateMismatch:
            qCWarning(lcLogin) << "third login, the redirect's state does not match; ignored";
            finish();
            return;
        case RedirectKind::NoCode:
            qCDebug(lcLogin) << "third login code is empty." << logSafe(url);
            return;
        case RedirectKind::Code:
            m_redirectHandled = true;
            if (m_pView != nullptr) m_pView->stop();
            exchangeCode(r.code);
            return;
    }
}

// Remembers the reply so that finish can abort it, and aborts it here once more than 1048576 bytes
// have arrived; its finished handler then sees an error. The QPointer becomes null when the reply
// is deleted.
QNetworkReply* VLThirdLoginWidgetPrivate::track(QNetworkReply* reply) {
    m_pReply = reply;
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > kMaxReplyBytes) reply->abort();
    });
    return reply;
}

// The size limit is passed to post, so this reply does not go through track. In the handler,
// deleteLater comes first so that each early return still releases the reply, and the m_finished
// check stops a reply that arrives after the end from starting the next request.
void VLThirdLoginWidgetPrivate::exchangeCode(const QString& code) {
    qCDebug(lcLogin) << "third login, exchanging the code at" << logSafe(m_flow.client().tokenUrl);
    QNetworkReply* reply = VLOAuthCodeExchange::post(m_pNetwork, m_flow, code, kMaxReplyBytes);
    m_pReply = reply;
    startTimer();
    QObject::connect(reply, &QNetworkReply::finished, m_q, [this, reply] {
        reply->deleteLater();
        stopTimer();
        if (m_finished) return;
        int status = 0;
        const QString token = VLOAuthCodeExchange::token(reply, &status);
        if (token.isEmpty()) {
            qCWarning(lcLogin) << "third login, the code exchange failed, HTTP" << status;
            finish();
            return;
        }
        m_accessToken = token;
        fetchUserInfo();
    });
}

void VLThirdLoginWidgetPrivate::fetchUserInfo() {
    const QUrl resultUrl = configUrl(m_config.ResultUrl);
    qCDebug(lcLogin) << "user info url:" << logSafe(resultUrl);
    QNetworkRequest request(resultUrl);
    // The bearer token must reach the configured address only. A redirect answer such as 302 is
    // not followed and fails the test for status 200 in the handler.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setRawHeader("Authorization", "Bearer " + m_accessToken.toLatin1());
    QNetworkReply* reply = track(m_pNetwork->get(request));
    startTimer();
    QObject::connect(reply, &QNetworkReply::finished, m_q, [this, reply] {
        reply->deleteLater();
        stopTimer();
        if (m_finished) return;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() != QNetworkReply::NoError || status != 200) {
            qCWarning(lcLogin) << "third login, the user information could not be read, HTTP" << status;
            finish();
            return;
        }
        qCDebug(lcLogin) << "ready parse ...";
        parseUserInfo(reply->readAll());
    });
}

void VLThirdLoginWidgetPrivate::onLoadStarted() {
    qCDebug(lcLogin) << "VLWebEngineView::loadStarted" << (m_pView ? logSafe(m_pView->url()) : QString());
    m_pLoading->start();
}

// The result of the load is not used: a failed load stops the loading animation but does not end
// the attempt.
void VLThirdLoginWidgetPrivate::onLoadFinished(bool) {
    m_pLoading->stop();
    qCDebug(lcLogin) << "VLWebEngineView::loadFinished";
}

// m_info and m_success are set before finish, so that slots run by finishedLogin already find
// them. If parsing fails, m_info keeps its earlier content and finish clears the token.
void VLThirdLoginWidgetPrivate::parseUserInfo(const QByteArray& bytes) {
    QString error;
    ThirdLoginInfo info;
    if (readUserInfo(bytes, m_loginType, &info, &error)) {
        info.providerToken = m_accessToken;
        m_info = info;
        m_success = true;
        qCDebug(lcLogin) << "parse success.";
    } else {
        qCWarning(lcLogin) << error << ", third login's repsonse parse fail.";
    }
    finish();
}

// Qt timers repeat until they are killed, so the one that fired is killed first. An id other than
// m_timerId belongs to a step that is already over and is ignored. m_error is set only here, so it
// stays empty for the other endings.
void VLThirdLoginWidgetPrivate::onTimer(int timerId) {
    m_q->killTimer(timerId);
    if (timerId != m_timerId) return;
    m_timerId = -1;
    if (m_finished) return;
    m_error = CVLLanguageManager::getInstance()->text(QStringLiteral("VL10369"), QStringLiteral("登录超时"));
    qCWarning(lcLogin) << "third login, time-out";
    finish();
}

// m_canceled is set before finish so that slots of finishedLogin can tell giving up from a
// failure. Closing after the end of the attempt leaves it as it was.
void VLThirdLoginWidgetPrivate::onClose() {
    // Closed before the attempt ended: the user gave up.
    if (!m_success && !m_finished) m_canceled = true;
    finish();
}

// abort can run the reply's finished handler at once, and that handler calls finish again. The
// inner call then sets m_finished and emits the signal, and the outer one returns at the check,
// which must therefore stay behind the abort.
void VLThirdLoginWidgetPrivate::finish() {
    stopTimer();
    if (m_pReply) m_pReply->abort();
    if (m_finished) return;
    m_finished = true;
    if (!m_success) m_accessToken.clear();
    emit m_q->finishedLogin();
}

// Fills a local record and copies it to info only on success, so a failure leaves the caller's
// record untouched. info must not be null, while error may be. For type 0, an "email" with
// "given_name": "Ann" gives firstName "Ann" and accountType 2; the names are optional, the address
// is not.
bool VLThirdLoginWidgetPrivate::readUserInfo(const QByteArray& bytes, int loginType, ThirdLoginInfo* info,
                                             QString* error) {
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()) {
        if (error)
            *error = parseError.error != QJsonParseError::NoError ? parseError.errorString()
                                                                  : QStringLiteral("not a JSON object");
        return false;
    }
    const QJsonObject o = doc.object();
    ThirdLoginInfo out;
    out.email = stringField(o, "email");
    out.locale = stringField(o, "locale");
    if (loginType == 0) {
        out.firstName = stringField(o, "given_name");
        out.lastName = stringField(o, "family_name");
        out.accountType = 2;
    } else if (loginType == 1) {
        out.firstName = stringField(o, "first_name");
        out.lastName = stringField(o, "last_name");
        out.accountType = 3;
    } else {
        if (error) *error = QStringLiteral("unknown provider");
        return false;
    }
    // Without an address there is no one to sign in.
    if (out.email.trimmed().isEmpty()) {
        if (error) *error = QStringLiteral("no e-mail address");
        return false;
    }
    *info = out;
    return true;
}

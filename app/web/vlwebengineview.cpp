/*
 * Builds a frameless web view around its own profile and page, and passes the engine's signals on
 * to a replaceable set of handlers. The other calls go to the widget base, the page or the
 * profile, depending on where the engine keeps the setting. The constructor makes the profile,
 * then the page on it, then attaches the page to the view; the destructor takes the page away
 * first and leaves the profile to the base class.
 */
#include "web/vlwebengineview.h"

#include <QDebug>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

#include "web/vlwebenginepage.h"

VLWebEngineView::VLWebEngineView(QWidget* parent)
    : QWebEngineView(parent), m_pProfile(new QWebEngineProfile(this)), m_pPage(nullptr) {
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // An off-the-record profile: no disk cache, no stored cookies.
    m_pProfile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    m_pProfile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    m_pPage = new VLWebEnginePage(m_pProfile, this);
    m_pPage->settings()->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    setPage(m_pPage);
    // The handler is looked up when the signal arrives, so setHandlers can run after construction
    // and unset handlers are skipped.
    connect(this, &QWebEngineView::urlChanged, this, [this](const QUrl& u) {
        if (m_handlers.urlChanged) m_handlers.urlChanged(u);
    });
    connect(this, &QWebEngineView::loadStarted, this, [this] {
        if (m_handlers.loadStarted) m_handlers.loadStarted();
    });
    connect(this, &QWebEngineView::loadFinished, this, [this](bool ok) {
        if (m_handlers.loadFinished) m_handlers.loadFinished(ok);
    });
    // A page whose renderer ended is a failed load, never the program's end.
    connect(m_pPage, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int code) {
                if (status == QWebEnginePage::NormalTerminationStatus) return;
                qWarning() << "VLWebEngineView: the page's renderer ended, status" << status << "code" << code;
                if (m_handlers.loadFinished) m_handlers.loadFinished(false);
            });
}

VLWebEngineView::~VLWebEngineView() {
    // The page goes before its profile.
    setPage(nullptr);
    // The profile is a child of the view and is deleted later, by the QObject base destructor.
    delete m_pPage;
}

void VLWebEngineView::setHandlers(Handlers handlers) {
    m_handlers = std::move(handlers);
    // Read from m_handlers, because the parameter has just been moved from.
    m_pPage->setNavigationFilter(m_handlers.acceptNavigation);
}

// The qualified name reaches the base class; a plain load(url) would call this override again
// without end.
void VLWebEngineView::load(const QUrl& url) { QWebEngineView::load(url); }

QUrl VLWebEngineView::url() const { return QWebEngineView::url(); }

void VLWebEngineView::stop() { QWebEngineView::stop(); }

void VLWebEngineView::deleteAllCookies() { m_pProfile->cookieStore()->deleteAllCookies(); }

void VLWebEngineView::setUserAgent(const QString& userAgent) { m_pProfile->setHttpUserAgent(userAgent); }

void VLWebEngineView::setLocalContentCanAccessFileUrls(bool allowed) {
    m_pPage->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, allowed);
}

// The text arrives through the callback after the call has returned; an empty callback is allowed.
void VLWebEngineView::toPlainText(std::function<void(const QString&)> callback) {
    m_pPage->toPlainText([callback](const QString& text) {
        if (callback) callback(text);
    });
}

void VLWebEngineView::runJavaScript(const QString& script, std::function<void(const QVariant&)> callback) {
    m_pPage->runJavaScript(script, [callback](const QVariant& v) {
        if (callback) callback(v);
    });
}

// C linkage keeps the name unmangled, so that it can be looked up by name in the loaded module.
extern "C" __attribute__((visibility("default"))) IVLWebView* VLWebCreateView(QWidget* parent) {
    return new VLWebEngineView(parent);
}

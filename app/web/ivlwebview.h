// IVLWebView: what the main program sees of the embedded web view. The view
// lives in the web module (VelmoraWeb.so), loaded on first use, so that the
// browser engine costs nothing until a web page is shown. Plain callbacks
// instead of Qt signals keep the module's and the program's meta-objects
// apart.
//
// Thread: the UI thread.
#pragma once

#include <QString>
#include <QUrl>
#include <QVariant>
#include <functional>

class QWidget;

class IVLWebView {
public:
    struct Handlers {
        std::function<void(const QUrl&)> urlChanged;
        std::function<void()> loadStarted;
        std::function<void(bool)> loadFinished;
        // A main-frame navigation (links, forms, redirects) is about to go to
        // the address; false keeps the view from loading it.
        std::function<bool(const QUrl&)> acceptNavigation;
    };

    virtual ~IVLWebView() = default;
    // The view as a widget; its parent owns it.
    virtual QWidget* widget() = 0;
    virtual void setHandlers(Handlers handlers) = 0;
    virtual void load(const QUrl& url) = 0;
    virtual QUrl url() const = 0;
    virtual void stop() = 0;
    // Drops every cookie of the view's profile.
    virtual void deleteAllCookies() = 0;
    // The user agent of the view's profile (its HTTP header and
    // navigator.userAgent); set before the first load.
    virtual void setUserAgent(const QString& userAgent) = 0;
    // Whether a local (file://) page may read other local files; set before
    // the first load.
    virtual void setLocalContentCanAccessFileUrls(bool allowed) = 0;
    virtual void toPlainText(std::function<void(const QString&)> callback) = 0;
    virtual void runJavaScript(const QString& script, std::function<void(const QVariant&)> callback) = 0;
};

// The module's exports: a new view with the given parent, and the deletion of
// every cookie of a QML web-engine profile (false for another object).
class QObject;
extern "C" {
using VLWebCreateViewFn = IVLWebView* (*)(QWidget* parent);
using VLWebDeleteCookiesFn = bool (*)(QObject* quickProfile);
}
#define VLWEB_CREATE_VIEW_SYMBOL "VLWebCreateView"
#define VLWEB_DELETE_COOKIES_SYMBOL "VLWebDeleteCookies"

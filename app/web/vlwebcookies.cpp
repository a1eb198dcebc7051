// The web module's cookie export: drops every cookie of a QML web-engine
// profile.
#include <QWebEngineCookieStore>
#include <QtWebEngine/QQuickWebEngineProfile>

#include "web/ivlwebview.h"

extern "C" __attribute__((visibility("default"))) bool VLWebDeleteCookies(QObject* quickProfile) {
    auto* profile = qobject_cast<QQuickWebEngineProfile*>(quickProfile);
    if (profile == nullptr) return false;
    QWebEngineCookieStore* store = profile->cookieStore();
    if (store == nullptr) return false;
    store->deleteAllCookies();
    return true;
}

#include "login/welcomelinks.h"

#include <QDebug>
#include <QDesktopServices>

namespace WelcomeLinks {

bool isWebAddress(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty()) return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

bool open(const QUrl& url) {
    if (!isWebAddress(url)) {
        qDebug() << "WelcomeLinks::open::refused scheme=" << url.scheme();
        return false;
    }
    return QDesktopServices::openUrl(url);
}

}  // namespace WelcomeLinks

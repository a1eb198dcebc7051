/*
 * Hands http and https addresses to a replaceable opener or, without one, to QDesktopServices.
 * openOrSay builds on open, which checks the address itself, so neither path can skip the filter.
 */
#include "login/welcomelinks.h"

#include <QDebug>
#include <QDesktopServices>
#include <QWidget>

#include "shell/cvllanguagemanager.h"
#include "shell/logcategories.h"
#include "widgets/vltoast.h"

namespace WelcomeLinks {

namespace {

// A function-local static, built on first use and returned by reference so that setOpener can
// assign to it.
std::function<bool(const QUrl&)>& opener() {
    static std::function<bool(const QUrl&)> f;
    return f;
}

constexpr int kNoBrowserToastMs = 6000;

}  // namespace

void setOpener(std::function<bool(const QUrl&)> f) { opener() = std::move(f); }

bool isWebAddress(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty()) return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

bool open(const QUrl& url) {
    if (!isWebAddress(url)) {
        qCDebug(lcLogin) << "WelcomeLinks::open::refused scheme=" << url.scheme();
        return false;
    }
    return opener() ? opener()(url) : QDesktopServices::openUrl(url);
}

bool openOrSay(const QUrl& url, QWidget* over) {
    // A refused address only gets open's debug line: the toast is kept for web addresses that the
    // opener turned down.
    if (!isWebAddress(url)) return open(url);
    if (open(url)) return true;
    const QString said = CVLLanguageManager::getInstance()
                             ->text(QStringLiteral("VL90870"), QStringLiteral("没有可以打开此页面的浏览器：%1"))
                             .arg(url.toDisplayString());
    VLToast::getInstance()->showToastOnWidget(over ? over->window() : nullptr, said, kNoBrowserToastMs);
    return false;
}

}  // namespace WelcomeLinks

#include "web/vlwebmodule.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QDebug>
#include <QString>

#include "shell/logcategories.h"
#include "shell/wdynamiclibrary.h"
#include "shell/webenginesandbox.h"
#include "web/ivlwebview.h"

namespace {

// Never unloaded: the browser engine's threads run the module's code until
// the process ends, so closing it at exit pulls code from under them.
GRAINLIB::WDynamicLibrary& library() {
    static auto* module = new GRAINLIB::WDynamicLibrary;
    return *module;
}

VLWebCreateViewFn g_create = nullptr;
VLWebDeleteCookiesFn g_deleteCookies = nullptr;

bool loadModule() {
    if (g_create != nullptr) return true;
    // Before the engine is loaded: as root it would end the program.
    WebEngineSandbox::prepare(geteuid());
    const QString path = VLWebModule::modulePath();
    if (!library().Load(reinterpret_cast<const char16_t*>(path.utf16()))) {
        qCWarning(lcHome) << "VLWebModule: the web module cannot be loaded:" << path;
        return false;
    }
    g_create = reinterpret_cast<VLWebCreateViewFn>(library().GetProcAddress(VLWEB_CREATE_VIEW_SYMBOL));
    g_deleteCookies = reinterpret_cast<VLWebDeleteCookiesFn>(library().GetProcAddress(VLWEB_DELETE_COOKIES_SYMBOL));
    if (g_create == nullptr) {
        qCWarning(lcHome) << "VLWebModule: the web module has no view entry:" << path;
        return false;
    }
    return true;
}

}  // namespace

QString VLWebModule::modulePath() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/web/VelmoraWeb.so");
}

bool VLWebModule::isLoaded() { return g_create != nullptr; }

IVLWebView* VLWebModule::createView(QWidget* parent) {
    if (!loadModule()) return nullptr;
    return g_create(parent);
}

bool VLWebModule::deleteProfileCookies(QObject* quickProfile) {
    if (quickProfile == nullptr || !loadModule() || g_deleteCookies == nullptr) return false;
    return g_deleteCookies(quickProfile);
}

/*
 * Decides from the user id and the environment whether the browser engine starts without its
 * sandbox.
 */
#include "shell/webenginesandbox.h"

#include <QDebug>
#include <QtGlobal>

#include "shell/logcategories.h"

namespace WebEngineSandbox {

bool prepare(uid_t effectiveUser) {
    if (effectiveUser != 0) return false;
    // Any value counts as a decision, even 0 or an empty one.
    if (qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) return false;
    qCWarning(lcShell) << "Running as root: web pages are shown without the browser sandbox."
                       << "Run the program as an ordinary user to keep it.";
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    return true;
}

}  // namespace WebEngineSandbox

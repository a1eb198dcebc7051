/*
 * Ends the program through a replaceable handler or, when none is set, by the signal hub's
 * user-quit signal.
 */
#include "upgrade/upgradequit.h"

#include "shell/vlsignaler.h"

namespace upgradequit {

namespace {
std::function<void()>& handler() {
    static std::function<void()> h;
    return h;
}
}  // namespace

void quitApp() {
    if (handler()) {
        handler()();
        return;
    }
    emit VLSignaler::getInstance()->sig_system_userQuitApp();
}

void setHandler(std::function<void()> h) { handler() = std::move(h); }

}  // namespace upgradequit

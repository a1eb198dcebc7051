/*
 * Returns the override while one is set and otherwise asks the data container anew at each call,
 * so callers must check for null.
 */
#include "login/welcomeconfig.h"

#include "conference/iconfdatacontainer.h"
#include "shell/coreservices.h"

namespace {

IConfConfig* g_override = nullptr;

}  // namespace

namespace WelcomeConfig {

IConfConfig* config() {
    if (g_override != nullptr) return g_override;
    IConfDataContainer* container = CoreServices::dataContainer();
    return container ? container->GetConfig() : nullptr;
}

void setOverride(IConfConfig* config) { g_override = config; }

}  // namespace WelcomeConfig

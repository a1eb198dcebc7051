// Module entry of Kvlink32: its one class, the session manager component.
#include "kvlink/isessionmanager.h"
#include "sdk/kvplugin.h"
#include "wsessionmanager.h"

namespace {

const KvClassEntry kClasses[] = {
    {u"SessionManager2", &CLSID_SessionManager2, nullptr, &CWSessionManager::Create},
};

const FRAMEWORKSDK::KvModuleInfo kModule = {
    kClasses,     1, "Kvlink", "sessionmanager/sessionmanager", "Create SessionManager Component,Version = %s.\n",
    "03.08.05.03"};

}  // namespace

KV_PLUGIN_MODULE(kModule)

// Module entry of Kvreelplay: the file-transfer component.
#include "ckvreelplay.h"
#include "sdk/kvplugin.h"

namespace {

const KvClassEntry kClasses[] = {
    {u"Kvreelplay", &CLSID_Kvreelplay, nullptr, &CKvreelplay::Create},
};

const FRAMEWORKSDK::KvModuleInfo kModule = {
    kClasses, 1, "Kvreelplay", "kvreelplay/kvreelplay", "Create Kvreelplay Component,Version = %s.\n", "01.00.00.01"};

}  // namespace

KV_PLUGIN_MODULE(kModule)

/*
 * Looks up the CA-file path in the settings store, with an empty string standing for every failure
 * on the way.
 */
#include "upgrade/updatecafile.h"

#include "conference/iconfdatacontainer.h"
#include "config/configrecords.h"
#include "config/iconfconfig.h"
#include "config/regpersist.h"
#include "shell/coreservices.h"

namespace updatecafile {

QString read(IConfConfig* config) {
    if (config == nullptr) {
        IConfDataContainer* container = CoreServices::dataContainer();
        config = container != nullptr ? container->GetConfig() : nullptr;
    }
    if (config == nullptr) return QString();
    OldClientConfig client;
    // The group and product names select the profile, so they must be read before the store is
    // initialised with them.
    config->ReadClientConfig(client);
    CRegPersist store;
    store.Init(client.GroupName.c_str(), client.ProductName.c_str());
    if (!store.OpenKey(u"Login")) return QString();
    std::u16string text;
    // Zero from the store means that no value was read.
    const bool found = store.ReadStringValueW(kValueName, text) != 0;
    store.CloseKey();
    store.Release();
    return found ? QString::fromStdU16String(text) : QString();
}

}  // namespace updatecafile

/*
 * Inverts the stored hide flag for the check box on load and inverts it back on save. Between the
 * two, the choice lives only in the private object.
 */
#include "settings/sharesettingimpl.h"

#include "conference/iconfdatacontainer.h"
#include "settings/settingsenv.h"
#include "shell/configmgr.h"
#include "shell/shareconfig.h"

class ShareSettingImplPrivate {
public:
    bool shareVlWin = false;
};

ShareSettingImpl::ShareSettingImpl(QObject* parent) : QObject(parent), d(std::make_unique<ShareSettingImplPrivate>()) {}

ShareSettingImpl::~ShareSettingImpl() = default;

bool ShareSettingImpl::shareVlWin() const { return d->shareVlWin; }

void ShareSettingImpl::setShareVlWin(bool bol) {
    d->shareVlWin = bol;
    emit shareVlWinChanged(bol);
}

bool ShareSettingImpl::load() {
    ConfigMgr* mgr = ConfigMgr::getInstance();
    ShareConfig* share = mgr != nullptr ? mgr->shareConfig() : nullptr;
    // Without a share configuration the box is cleared; a stored hide flag of false gives true.
    setShareVlWin(share != nullptr && !share->hideVelmoraWin());
    return true;
}

bool ShareSettingImpl::save() {
    if (ConfigMgr* mgr = ConfigMgr::getInstance()) {
        if (ShareConfig* share = mgr->shareConfig()) share->setHideVelmoraWin(!d->shareVlWin);
        mgr->saveShareConfig();
    }
    // Done even without a configuration manager, so a running share follows the choice although
    // nothing was stored.
    if (IConfDataContainer* container = SettingsEnv::container()) container->VncShowSelf(d->shareVlWin ? 1 : 0);
    return true;
}

bool ShareSettingImpl::reset() { return true; }

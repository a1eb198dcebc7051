/*
 * Edits two start-up options, autoRun and autoLogin, as a working copy. load() fills the copy from
 * the system and login records, and nothing is stored until save(). Saving autoRun also adds or
 * removes the desktop's autostart entry, while autoLogin changes only the login record.
 * autoLoginEnable has no setter and is refreshed by load() alone.
 */
#include "settings/normalsettingimpl.h"

#include <QCoreApplication>
#include <QDebug>

#include "conference/iconfdatacontainer.h"
#include "config/iconfconfig.h"
#include "settings/autostartentry.h"
#include "settings/settingsenv.h"
#include "shell/guicommon.h"
#include "shell/logcategories.h"

class NormalSettingImplPrivate {
public:
    explicit NormalSettingImplPrivate(NormalSettingImpl* owner) : q(owner) {}

    static IConfConfig* config() {
        IConfDataContainer* container = SettingsEnv::container();
        return container != nullptr ? container->GetConfig() : nullptr;
    }
    void saveAutoRun(IConfConfig* cfg);
    void saveAutoLogin(IConfConfig* cfg);

    NormalSettingImpl* q;
    bool autoRun = false;
    bool autoLogin = false;
    bool autoLoginEnable = false;
};

// The entry is written or removed only on a change; the stored flag follows
// only when that worked, so flag and entry agree.
void NormalSettingImplPrivate::saveAutoRun(IConfConfig* cfg) {
    SysParam sys;
    cfg->ReadSysParam(sys);
    qCDebug(lcSettings) << " setAutoRun sysParam.bAutoRun=" << sys.AutoRun << "  bol=" << autoRun;
    // The stored flag is an integer, so it is reduced to a bool before comparing. Example: stored
    // 1 with autoRun true is no change, and the entry is left alone.
    if (autoRun != (sys.AutoRun != 0)) {
        OldClientConfig client;
        cfg->ReadClientConfig(client);
        const QString name = GuiCommon::wstringToQString(client.ProductName);
        // The entry's file name comes from the product name, so install and uninstall meet the
        // same file only while that name stays the same. A name that AutostartEntry refuses gives
        // false.
        const bool done = autoRun ? AutostartEntry::install(name, QCoreApplication::applicationFilePath())
                                  : AutostartEntry::uninstall(name);
        if (done) {
            sys.AutoRun = autoRun ? 1 : 0;
        } else {
            // sys.AutoRun keeps its old value here, so the next save() still sees a difference and
            // tries again.
            qCWarning(lcSettings) << "NormalSettingImpl: the autostart entry was not changed for" << name;
        }
    }
    cfg->WriteSysParam(sys);
}

void NormalSettingImplPrivate::saveAutoLogin(IConfConfig* cfg) {
    LoginParam login;
    cfg->ReadLoginParam(login);
    qCDebug(lcSettings) << " setAutoLogin loginParam.bAutoLogin=" << login.AutoLogin << "  bol=" << autoLogin;
    login.AutoLogin = autoLogin ? 1 : 0;
    // Automatic sign-in needs the saved password, so turning it on forces SavePwd. Turning it off
    // leaves SavePwd as it was.
    if (autoLogin) login.SavePwd = 1;
    cfg->WriteLoginParam(login);
}

NormalSettingImpl::NormalSettingImpl(QObject* parent)
    : QObject(parent), d(std::make_unique<NormalSettingImplPrivate>(this)) {}

NormalSettingImpl::~NormalSettingImpl() = default;

bool NormalSettingImpl::autoRun() const { return d->autoRun; }
bool NormalSettingImpl::autoLogin() const { return d->autoLogin; }
bool NormalSettingImpl::autoLoginEnable() const { return d->autoLoginEnable; }

void NormalSettingImpl::setAutoRun(bool bol) {
    d->autoRun = bol;
    emit autoRunChanged(bol);
}

void NormalSettingImpl::setAutoLogin(bool bol) {
    d->autoLogin = bol;
    emit autoLoginChanged(bol);
}

bool NormalSettingImpl::load() {
    IConfDataContainer* container = SettingsEnv::container();
    IConfConfig* cfg = NormalSettingImplPrivate::config();
    if (cfg != nullptr) {
        SysParam sys;
        cfg->ReadSysParam(sys);
        setAutoRun(sys.AutoRun != 0);
        LoginParam login;
        cfg->ReadLoginParam(login);
        // Both flags are required: AutoLogin 1 with SavePwd 0 shows as off, and a save() after
        // that writes AutoLogin 0.
        setAutoLogin(login.AutoLogin != 0 && login.SavePwd != 0);
    }
    // Computed even without a configuration; a missing container counts as not enabled.
    d->autoLoginEnable = container != nullptr && container->GetUserRight() != 0;
    emit autoLoginEnableChanged(d->autoLoginEnable);
    return true;
}

bool NormalSettingImpl::save() {
    if (IConfConfig* cfg = NormalSettingImplPrivate::config()) {
        d->saveAutoRun(cfg);
        d->saveAutoLogin(cfg);
    }
    return true;
}

bool NormalSettingImpl::reset() { return true; }

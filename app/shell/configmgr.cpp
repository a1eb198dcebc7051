/*
 * Gathers the client's settings from three sources into child objects that pages read. load copies
 * the core configuration's records into the client, address and third-party objects, then takes
 * the meeting flags from an ini file and the share option from the native settings. The two save
 * methods write the ini file and the native settings back. One shared instance is made by
 * createInstance, found by getInstance and removed by destroyInstance; the accessors hand out
 * pointers to objects it owns.
 */
#include "shell/configmgr.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>

#include "config/iconfconfig.h"
#include "shell/clientconfig.h"
#include "shell/meetingsetting.h"
#include "shell/omsurlconfig.h"
#include "shell/shareconfig.h"
#include "shell/shellservices.h"
#include "shell/thirdcalendarconfig.h"
#include "shell/thirdcontactsconfig.h"

namespace {

// Returned by reference so that createInstance and the destructor can write the pointer itself. It
// has no lock, so creation, lookup and destruction belong on one thread.
ConfigMgr*& instance() {
    static ConfigMgr* p = nullptr;
    return p;
}

QString fromUtf8(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<int>(text.size())); }

QString fromWide(const std::u16string& text) { return QString::fromStdU16String(text); }

}  // namespace

// Destroyed before the objects it points to: the owner's unique_ptr member goes first, then the
// owner's QObject base deletes the children.
class ConfigMgrPrivate {
public:
    // Runs inside ConfigMgr's initializer list. The QObject base is complete by then, so the owner
    // can take children, but its d is not set yet, so nothing here may call a ConfigMgr accessor.
    explicit ConfigMgrPrivate(ConfigMgr* owner)
        : owner(owner),
          clientConfig(new ClientConfig(owner)),
          omsUrlConfig(new OmsUrlConfig(owner)),
          shareConfig(new ShareConfig(owner)),
          settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Velmora"),
                   QStringLiteral("VelmoraDesktop")),
          meetingSetting(new MeetingSetting(owner)),
          iniPath(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
                  QStringLiteral("/Velmora/com.velmora.settings.ini")) {}

    // These ids are the keys of the two maps below. loadThird stores under google and outlook, so
    // a lookup with facebook gives null.
    const int google = 2;
    const int facebook = 3;
    const int outlook = 4;
    ConfigMgr* owner;
    // The objects below are Qt children of the owner.
    ClientConfig* clientConfig;
    OmsUrlConfig* omsUrlConfig;
    QMap<int, ThirdContactsConfig*> contactsConfigs;
    QMap<int, ThirdCalendarConfig*> calendarConfigs;
    ShareConfig* shareConfig;
    QSettings settings;
    MeetingSetting* meetingSetting;
    bool supportIcsFile = false;
    QString iniPath;

    void loadClientConfig(IConfConfig* config);
    void loadOmsUrl(IConfConfig* config);
    void loadThird(IConfConfig* config);
    void loadMeetingSetting();
    void loadShareConfig();
    bool icsFileSupported() const;
};

void ConfigMgrPrivate::loadClientConfig(IConfConfig* config) {
    OldClientConfig client;
    // A failed read keeps the values already held, at first an empty version and WINDOWS.
    if (!config->ReadClientConfig(client)) return;
    clientConfig->setVersion(fromWide(client.Version));
    // The product id names a platform this build does not run on ("KVS001"
    // by default); the platform is the build's own.
    clientConfig->setPaltform(ConfigMgr::isWindows() ? ClientConfig::WINDOWS : ClientConfig::MAC);
}

void ConfigMgrPrivate::loadOmsUrl(IConfConfig* config) {
    OldOmsUrlConfig oms;
    if (!config->ReadOmsUrl(oms)) return;
    omsUrlConfig->setPlan(fromUtf8(oms.MyPlan));
    omsUrlConfig->setUpdatePlan(fromUtf8(oms.UpdatePlan));
    omsUrlConfig->setSignup(fromUtf8(oms.SignUp));
    omsUrlConfig->setForgotPassword(fromUtf8(oms.ForgotPwd));
    omsUrlConfig->setHelp(fromUtf8(oms.Help));
}

void ConfigMgrPrivate::loadThird(IConfConfig* config) {
    const struct {
        const char* name;
        int platform;
    } services[] = {{"Google", google}, {"Outlook", outlook}};
    for (const auto& service : services) {
        OldThirdContactsConfig record;
        const std::u16string wideName = QString::fromLatin1(service.name).toStdU16String();
        // A service without a record is skipped and its lookup stays null; the other service is
        // still loaded.
        if (!config->ReadThirdContacts(wideName.c_str(), record)) continue;
        auto* object = new ThirdContactsConfig(owner);
        object->setName(fromWide(record.ThirdName));
        object->setRedirectUrl(fromWide(record.RedirectUrl));
        object->setOauthUrl(fromWide(record.OAuthUrl));
        object->setTokenUrl(fromWide(record.TokenUrl));
        object->setResultUrl(fromWide(record.ResultUrl));
        object->setResultRequestHeader(fromWide(record.ResultRequestHeader));
        // On a second load insert swaps in the new object. The former one lives on as the owner's
        // child, so pointers handed out earlier stay valid but keep the old values.
        contactsConfigs.insert(service.platform, object);
    }
    for (const auto& service : services) {
        OldThirdCalendarConfig record;
        if (!config->ReadThirdCalendar(service.name, record)) continue;
        auto* object = new ThirdCalendarConfig(owner);
        object->setName(fromUtf8(record.ThirdName));
        object->setRedirectUrl(fromUtf8(record.RedirectUrl));
        object->setOauthUrl(fromUtf8(record.OAuthUrl));
        object->setTokenUrl(fromUtf8(record.TokenUrl));
        object->setResultUrl(fromUtf8(record.ResultUrl));
        calendarConfigs.insert(service.platform, object);
    }
}

void ConfigMgrPrivate::loadMeetingSetting() {
    QSettings ini(iniPath, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Meeting"));
    // Tested first so that an absent key keeps MeetingSetting's own default; toBool on a missing
    // value would turn it into false.
    if (ini.contains(QStringLiteral("AudioDefaultMute"))) {
        meetingSetting->setAudioDefaultMute(ini.value(QStringLiteral("AudioDefaultMute")).toBool());
    }
    if (ini.contains(QStringLiteral("AudioNeedGranted"))) {
        meetingSetting->setAudioNeedGranted(ini.value(QStringLiteral("AudioNeedGranted")).toBool());
    }
}

void ConfigMgrPrivate::loadShareConfig() {
    shareConfig->setHideVelmoraWin(
        settings.value(QStringLiteral("ShareSetting/ShareScreenHideVelmoraWin"), false).toBool());
}

bool ConfigMgrPrivate::icsFileSupported() const {
#ifdef Q_OS_WIN
    // Version numbers below 0xA0 are decided by the registry; from 0xA0 on the answer is true
    // without a look.
    if (QSysInfo::windowsVersion() < 0xA0) {
        QSettings ics(QStringLiteral("HKEY_CLASSES_ROOT\\.ics"), QSettings::NativeFormat);
        for (const QString& group : ics.childGroups()) {
            // childGroups lists the subkeys directly below ".ics". Registry key names ignore case,
            // so the comparison does too.
            if (group.compare(QLatin1String("OpenWithProgids"), Qt::CaseInsensitive) == 0) return true;
        }
        return false;
    }
#endif
    // The desktop opens calendar files with the user's calendar program.
    return true;
}

ConfigMgr::ConfigMgr(QObject* parent) : QObject(parent), d(new ConfigMgrPrivate(this)) {}

ConfigMgr::~ConfigMgr() {
    // Clears the shared pointer during deletion, so getInstance answers null afterwards and
    // createInstance can build a new instance.
    if (instance() == this) instance() = nullptr;
}

ConfigMgr* ConfigMgr::createInstance() {
    if (!instance()) instance() = new ConfigMgr;  // deleted by destroyInstance
    return instance();
}

ConfigMgr* ConfigMgr::getInstance() { return instance(); }

// Deleting null has no effect, so this may be called without an instance; the destructor resets
// the shared pointer.
void ConfigMgr::destroyInstance() { delete instance(); }

int ConfigMgr::google() const { return d->google; }
int ConfigMgr::facebook() const { return d->facebook; }
int ConfigMgr::outlook() const { return d->outlook; }
bool ConfigMgr::supportIcsFile() const { return d->supportIcsFile; }

void ConfigMgr::setSupportIcsFile(bool support) {
    if (d->supportIcsFile == support) return;
    d->supportIcsFile = support;
    emit supportIcsFileChanged(support);
}

MeetingSetting* ConfigMgr::meetingSetting() { return d->meetingSetting; }
ClientConfig* ConfigMgr::clientConfig() { return d->clientConfig; }
OmsUrlConfig* ConfigMgr::omsUrlConfig() { return d->omsUrlConfig; }
ShareConfig* ConfigMgr::shareConfig() { return d->shareConfig; }

// Null for an id under which loadThird stored nothing, so callers must test the result.
ThirdContactsConfig* ConfigMgr::thirdContactsConfig(int nThirdPaltform) {
    return d->contactsConfigs.value(nThirdPaltform, nullptr);
}

ThirdCalendarConfig* ConfigMgr::thirdCalendarConfig(int nThirdPaltform) {
    return d->calendarConfigs.value(nThirdPaltform, nullptr);
}

QString ConfigMgr::iniPath() const { return d->iniPath; }

QString ConfigMgr::webMailHost() {
    QString host = QString::fromLatin1(kDefaultWebMailHost);
    if (IConfConfig* config = ShellServices::coreConfig()) {
        LoginParam login;
        config->ReadLoginParam(login);
        // Trimmed before the match, since a blank around the host would make the pattern reject
        // it.
        const QString configured = QString::fromStdString(login.WebMailHost).trimmed();
        // A host name only: anything else could send the mail elsewhere.
        static const QRegularExpression plainHost(QStringLiteral("^[A-Za-z0-9.-]{1,253}(:[0-9]{1,5})?$"));
        // Letters, digits, dots and hyphens, then an optional port of one to five digits:
        // "mail:8443" is taken, while "mail/x", "me@mail" and an empty text leave the default in
        // place.
        if (plainHost.match(configured).hasMatch()) host = configured;
    }
    return host;
}

// The one web-mail setting, shared with the mail services.
QString ConfigMgr::webMailAddress() const { return QStringLiteral("https://") + webMailHost(); }

QString ConfigMgr::calendarProductDomain() const {
    // Read at each call and not in load, so a changed setting counts without another load.
    return d->settings.value(QStringLiteral("Calendar/ProductDomain"), QStringLiteral("www.velmora.example"))
        .toString();
}

QString ConfigMgr::twitterStartPage() const {
    return d->settings.value(QStringLiteral("Twitter/StartPage"), QStringLiteral("https://twitter.com/")).toString();
}

void ConfigMgr::load() {
    // Without a core configuration the client, address and third-party objects keep their initial
    // state, while the ini file, the native settings and the calendar check are still worked
    // through.
    if (IConfConfig* config = ShellServices::coreConfig()) {
        d->loadClientConfig(config);
        d->loadOmsUrl(config);
        d->loadThird(config);
    }
    d->loadMeetingSetting();
    d->loadShareConfig();
    setSupportIcsFile(d->icsFileSupported());
}

void ConfigMgr::saveMeetingSetting() {
    if (!d->meetingSetting) return;
    QDir().mkpath(QFileInfo(d->iniPath).absolutePath());
    // A local object on the same path that loadMeetingSetting opens; its destructor writes the
    // values out, so they have been passed to the file when this method returns.
    QSettings ini(d->iniPath, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Meeting"));
    // Stored as 0 or 1; loading reads these and the older "true" / "false".
    ini.setValue(QStringLiteral("AudioDefaultMute"), d->meetingSetting->audioDefaultMute() ? 1 : 0);
    ini.setValue(QStringLiteral("AudioNeedGranted"), d->meetingSetting->audioNeedGranted() ? 1 : 0);
}

void ConfigMgr::saveShareConfig() {
    if (!d->shareConfig) return;
    // The key must stay equal to the one in loadShareConfig, or the saved choice is not found at
    // the next start.
    d->settings.setValue(QStringLiteral("ShareSetting/ShareScreenHideVelmoraWin"), d->shareConfig->hideVelmoraWin());
}

/*
 * Carries the recording choices between QML and the RecordParam record of the configuration.
 * load() pulls the record through the setters, so bound controls are notified; the on... handlers
 * change only the values held here; save() merges those values into a freshly read record and
 * writes it back. The configuration is looked up again for each load and save, and without one
 * both report success and do nothing.
 */
#include "settings/recordsettingimpl.h"

#include <QDesktopServices>
#include <QDir>
#include <QStandardPaths>
#include <climits>

#include "conference/iconfdatacontainer.h"
#include "conference/iusermanager.h"
#include "config/iconfconfig.h"
#include "settings/settingsenv.h"
#include "shell/guicommon.h"

class RecordSettingImplPrivate {
public:
    // Null without a container; the pointer is not kept between calls.
    static IConfConfig* config() {
        IConfDataContainer* container = SettingsEnv::container();
        return container != nullptr ? container->GetConfig() : nullptr;
    }

    int recordType = 2;
    // Filled by load(); no drive root on this desktop.
    QString recordPath;
    int recordQuality = 6;
    int recordQualityMax = 15;
    int recordQualityMin = 6;
};

RecordSettingImpl::RecordSettingImpl(QObject* parent)
    : QObject(parent), d(std::make_unique<RecordSettingImplPrivate>()) {}

RecordSettingImpl::~RecordSettingImpl() = default;

int RecordSettingImpl::recordType() const { return d->recordType; }
QString RecordSettingImpl::recordPath() const { return d->recordPath; }
int RecordSettingImpl::recordQuality() const { return d->recordQuality; }
int RecordSettingImpl::recordQualityMax() const { return d->recordQualityMax; }
int RecordSettingImpl::recordQualityMin() const { return d->recordQualityMin; }

void RecordSettingImpl::setRecordType(int nType) {
    d->recordType = nType;
    emit recordTypeChanged(nType);
}

void RecordSettingImpl::setRecordPath(QString strPath) {
    d->recordPath = strPath;
    emit recordPathChanged(strPath);
}

void RecordSettingImpl::setRecordQuality(int qua) {
    d->recordQuality = qua;
    emit recordQualityChanged(qua);
}

void RecordSettingImpl::setRecordQualityMax(int quaMax) {
    d->recordQualityMax = quaMax;
    emit recordQualityMaxChanged(quaMax);
}

void RecordSettingImpl::setRecordQualityMin(int quaMin) {
    d->recordQualityMin = quaMin;
    emit recordQualityMinChanged(quaMin);
}

bool RecordSettingImpl::load() {
    RecordParam param;
    IConfConfig* cfg = RecordSettingImplPrivate::config();
    // The defaults stay in place and no signal goes out.
    if (cfg == nullptr) return true;
    cfg->ReadRecordParam(param);
    // Another stored type leaves the current one as it is, without a signal.
    if (param.RecordType == 2 || param.RecordType == 3) setRecordType(static_cast<int>(param.RecordType));
    // No upper limit here: a stored rate above the slider's end is kept.
    setRecordQuality(param.RecordQuality < 6 ? 6 : static_cast<int>(qMin<uint32_t>(param.RecordQuality, INT_MAX)));
    setRecordPath(GuiCommon::wstringToQString(param.RecordPath));
    return true;
}

QString RecordSettingImpl::userRecordingFolder(const QString& email) {
    // The e-mail becomes one path component, so anything that could climb or split the path is
    // refused. The test for two dots is broad: "a..b" is refused too.
    if (email.isEmpty() || email == QLatin1String(".") || email.contains(QLatin1String(".."))) return {};
    for (const QChar c : email)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control ||
            c.category() == QChar::Other_Format)
            return {};
    // An empty location would otherwise turn the result into a path directly under the file system
    // root.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (base.isEmpty()) return {};
    return base + QLatin1Char('/') + email + QStringLiteral("/Recording");
}

bool RecordSettingImpl::save() {
    IConfConfig* cfg = RecordSettingImplPrivate::config();
    if (cfg == nullptr) return true;
    RecordParam param;
    // Read first so that fields this page does not set keep their stored values.
    cfg->ReadRecordParam(param);
    param.RecordType = static_cast<uint32_t>(d->recordType);
    param.RecordPath = GuiCommon::qstringToWString(d->recordPath);
    param.RecordQuality = static_cast<uint32_t>(d->recordQuality);
    param.RecordRect = 1;
    // The default folder goes only into the written record: d->recordPath stays empty until load()
    // runs again. Without a user manager, or with an e-mail that gives no folder, an empty path is
    // written.
    if (param.RecordPath.empty()) {
        IConfDataContainer* container = SettingsEnv::container();
        IUserManager* users = container != nullptr ? container->GetUserManager() : nullptr;
        RoomUserInfo local;
        if (users != nullptr) users->GetLocalUser(local);
        const QString folder = userRecordingFolder(GuiCommon::wstringToQString(local.EMail));
        if (!folder.isEmpty()) param.RecordPath = GuiCommon::qstringToWString(folder);
    }
    cfg->WriteRecordParam(param);
    return true;
}

bool RecordSettingImpl::reset() { return true; }

bool RecordSettingImpl::onRecordTypeChanged(int nValue) {
    setRecordType(nValue);
    return true;
}

bool RecordSettingImpl::onSavePathChanged(QString strPath) {
    setRecordPath(strPath);
    return true;
}

bool RecordSettingImpl::onOpenUrl(QString str) {
    // QDir takes an empty path as the current directory, which would then be opened.
    if (str.isEmpty()) return false;
    if (!QDir(str).exists() && !QDir().mkpath(str)) return false;
    // Made absolute because a relative path would not give a usable file URL.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QDir(str).absolutePath()));
}

bool RecordSettingImpl::onRecordQuality(int qua) {
    setRecordQuality(qua);
    return true;
}

QUrl RecordSettingImpl::folderUrl(const QString& path) const { return SettingsEnv::folderUrl(path); }

QString RecordSettingImpl::localPath(const QUrl& url) const { return SettingsEnv::localPath(url); }

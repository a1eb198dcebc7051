/*
 * Fetches the offered installer on a worker thread, with a host lookup before each start.
 * startDownload checks the offer, prepares the thread and begins the first lookup; a repeating
 * timer then looks the host up again until the download is complete or stopped. A successful
 * lookup starts the thread if it is idle, and a failed one aborts a running transfer. The stop
 * flag and the lookup id keep late answers and overlapping lookups from starting anything.
 */
#include "upgrade/downloadclient.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include "shell/logcategories.h"
#include "shell/singletonreciver.h"
#include "upgrade/downloadrules.h"
#include "upgrade/updatecafile.h"

downloadClient::downloadClient(QObject* parent) : QObject(parent) {
    m_retryTimer.setSingleShot(false);
    connect(&m_retryTimer, &VLDelayTimer::timeout, this, &downloadClient::lookupHost);
    connect(singletonReciver::getInstance(), &singletonReciver::sgl_checkUpgradeFinish, this, &downloadClient::stop);
    connect(singletonReciver::getInstance(), &singletonReciver::sgl_downloadFailed, this, &downloadClient::stop);
}

// The wait comes last and is required: destroying a QThread that is still running ends the
// program.
downloadClient::~downloadClient() {
    stop();
    if (m_lookupId >= 0) QHostInfo::abortHostLookup(m_lookupId);
    m_thread.abortDownload();
    m_thread.quit();
    m_thread.wait();
}

QString downloadClient::dataFolder() { return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation); }

QString downloadClient::installerPath(const QString& versionNum) {
    const QString name = downloadrules::installerFileName(versionNum);
    if (name.isEmpty()) return QString();
    return dataFolder() + QLatin1Char('/') + name;
}

// Hashes the file on disk at each call. The checksum's case and outer spaces are ignored, so "
// AB12 " matches "ab12"; an empty checksum counts as not downloaded.
bool downloadClient::isDownloaded() {
    const UpgradeData data = singletonReciver::getInstance()->upgradeData();
    const QString path = installerPath(data.versionNum);
    if (path.isEmpty() || data.checksum.isEmpty()) return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    QCryptographicHash md5(QCryptographicHash::Md5);
    md5.addData(&file);
    const QString digest = QString::fromLatin1(md5.result().toHex());
    qCDebug(lcUpgrade) << "downloadClient::isDownloaded MD5" << digest;
    return digest.compare(data.checksum.trimmed(), Qt::CaseInsensitive) == 0;
}

bool downloadClient::removeOldPackage() {
    const QString path = installerPath(singletonReciver::getInstance()->upgradeData().versionNum);
    if (path.isEmpty()) return false;
    if (QFile::exists(path) && !QFile::remove(path)) {
        qCWarning(lcUpgrade) << "remove pkg failed!";
        return false;
    }
    // While the thread counts as complete, lookupHost returns at once and no new download could
    // start. A file that was already absent also gets here.
    m_thread.setComplete(false);
    return true;
}

QString downloadClient::configuredCaFile() const {
    if (m_caFileSet) return m_caFile;
    return updatecafile::read();
}

// Both refusals come before the abort, so an unusable offer leaves a running transfer alone.
bool downloadClient::startDownload() {
    const UpgradeData data = singletonReciver::getInstance()->upgradeData();
    const QString path = installerPath(data.versionNum);
    const QString address = downloadrules::secureAddress(data.adress);
    if (path.isEmpty()) {
        qCWarning(lcUpgrade) << "downloadClient: the offered version cannot name a file; nothing downloaded";
        return false;
    }
    if (!downloadrules::isDownloadable(address)) {
        qCWarning(lcUpgrade) << "downloadClient: the installer address is not https; nothing downloaded";
        return false;
    }
    // A transfer of an earlier start is ended before its file goes.
    m_thread.abortDownload();
    // The old run must have ended before its file is removed and the thread's settings are
    // replaced.
    m_thread.wait();
    removeOldPackage();
    m_thread.setUrl(address);
    m_host = downloadrules::hostFromUrl(address);
    QDir().mkpath(dataFolder());
    m_thread.setFilePath(path);
    m_thread.setChecksum(data.checksum);
    m_thread.setCaFile(configuredCaFile());
    qCDebug(lcUpgrade) << "download file path:" << path;
    // Must precede lookupHost, which does nothing while the flag is set.
    m_stopped = false;
    lookupHost();
    m_retryTimer.start(m_retryInterval);
    return true;
}

void downloadClient::lookupHost() {
    if (m_thread.isComplete() || m_stopped) return;
    if (m_lookupId >= 0) return;  // one lookup at a time
    m_lookupId = QHostInfo::lookupHost(m_host, this, &downloadClient::slt_lookedUp);
}

void downloadClient::slt_lookedUp(const QHostInfo& p_hostInfo) {
    // Frees the slot first, so the next timer tick can look up again even after an error.
    m_lookupId = -1;
    if (m_thread.isComplete()) return;
    if (p_hostInfo.error() != QHostInfo::NoError) {
        if (m_thread.isRunning()) m_thread.abortDownload();
        return;
    }
    // stop() does not cancel a pending lookup, so its answer may arrive afterwards and must not
    // restart the thread.
    if (!m_thread.isRunning() && !m_stopped) m_thread.start(QThread::InheritPriority);
}

// Does not wait for the thread; callers that need it finished wait themselves.
void downloadClient::stop() {
    m_stopped = true;
    m_retryTimer.stop();
    m_thread.abortDownload();
    m_thread.exit(0);
}

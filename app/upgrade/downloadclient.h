// downloadClient: drives the installer download of the current version
// record. It starts the transfer thread whenever a lookup of the server's
// host succeeds and the installer is not complete, retries every retry
// interval (on VLDelayTimer, so tests move time by hand), and stops for good
// when the check ends (relay sgl_checkUpgradeFinish) or the download failed.
//
// Thread: the UI thread.
#pragma once

#include <QHostInfo>
#include <QObject>
#include <QString>

#include "upgrade/httpdownloadthread.h"
#include "vlclock/vldelaytimer.h"

class downloadClient : public QObject {
    Q_OBJECT
public:
    explicit downloadClient(QObject* parent = nullptr);
    ~downloadClient() override;

    // The folder the installers are written to (the application data
    // location, made when missing).
    static QString dataFolder();
    // The installer path of a version; empty when the version may not name a
    // file.
    static QString installerPath(const QString& versionNum);

    // Whether the installer of the current record is there and matches the
    // record's checksum (false without a checksum).
    bool isDownloaded();
    // Starts a fresh download of the current record's installer; false (and
    // nothing started) when its version or address is not usable.
    bool startDownload();
    bool removeOldPackage();
    void lookupHost();
    // The authorities trusted beside the system's; by default the client
    // configuration's update CA file.
    void setCaFile(const QString& path) {
        m_caFile = path;
        m_caFileSet = true;
    }
    void setRetryInterval(int ms) { m_retryInterval = ms; }

    httpDownloadThread* transfer() { return &m_thread; }
    bool isStopped() const { return m_stopped; }

public slots:
    void slt_lookedUp(const QHostInfo& p_hostInfo);
    void stop();

private:
    QString configuredCaFile() const;

    httpDownloadThread m_thread;
    QString m_host;
    int m_retryInterval = 5000;
    VLDelayTimer m_retryTimer;
    bool m_stopped = true;
    bool m_caFileSet = false;
    QString m_caFile;
    int m_lookupId = -1;
};

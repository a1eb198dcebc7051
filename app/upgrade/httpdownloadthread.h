// httpDownloadThread: one ranged GET of the installer per run, on a thread
// of its own. It asks for the bytes the file does not have yet, writes only
// a body that fits (a 206 whose Content-Range starts at the file's length,
// or a 200 that replaces the file), and counts the file complete only when
// it reaches the size the server announced. Over https only, checking the
// server's certificate against the system's authorities plus the CA file.
// With a checksum set, a complete file must also match it (MD5): a
// mismatch deletes it. Reports on the upgrade relay.
//
// Thread: configured and started from the UI thread while not running; the
// transfer and its handlers run on the thread itself.
#pragma once

#include <QMutex>
#include <QString>
#include <QThread>
#include <QUrl>
#include <atomic>

class QNetworkReply;

class httpDownloadThread : public QThread {
    Q_OBJECT
public:
    explicit httpDownloadThread(QObject* parent = nullptr);
    ~httpDownloadThread() override;

    void setUrl(const QString& address);
    QUrl url() const { return m_url; }
    // A new file: the size its first answer announces holds for every later
    // answer.
    void setFilePath(const QString& path) {
        m_filePath = path;
        m_announced = -1;
    }
    QString filePath() const { return m_filePath; }
    // Expected MD5 in hexadecimal; empty: none.
    void setChecksum(const QString& md5) { m_checksum = md5; }
    void setCaFile(const QString& path) { m_caFile = path; }
    // Milliseconds without data after which a transfer is given up.
    void setTransferTimeout(int ms) { m_transferTimeout = ms; }

    bool isComplete() const { return m_complete; }
    void setComplete(bool complete) { m_complete = complete; }
    // The last complete file matched its checksum.
    bool isVerified() const { return m_verified; }
    // Ends the running transfer (from any thread); the file keeps what it has.
    void abortDownload();

protected:
    void run() override;

private:
    enum class Body { Undecided, Writing, Rejected, Failed };

    // The reply's handlers, run on this thread (direct to the reply's
    // signals through a context object that lives here).
    void OnDownloadReadyRead(QNetworkReply* reply);
    void OnDownloadProgress(qlonglong received, qlonglong total);
    void OnDownloadFinished(QNetworkReply* reply);
    void decide(QNetworkReply* reply);
    bool checksumMatches();

    QString m_filePath;
    QUrl m_url;
    QString m_checksum;
    QString m_caFile;
    int m_transferTimeout = 30000;
    std::atomic<bool> m_complete{false};
    std::atomic<bool> m_verified{false};

    // Per run, on the thread.
    Body m_body = Body::Undecided;
    qint64 m_offset = 0;
    qint64 m_total = -1;
    qint64 m_announced = -1;  // over the runs of one file

    QMutex m_lock;
    QObject* m_context = nullptr;  // lives on the thread while a transfer runs
    QNetworkReply* m_reply = nullptr;
};

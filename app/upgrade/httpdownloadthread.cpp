/*
 * Fetches the installer with one ranged GET per run and resumes from the length of the file on
 * disk. run() sets up the request and spins a local event loop; the first data leads to decide(),
 * which settles m_body, and later data is appended only while that is Writing. OnDownloadFinished
 * then checks size and checksum. Rejected leaves the file for another run and emits nothing, while
 * Failed deletes it and emits sgl_downloadFailed. m_announced outlives the runs, so each answer
 * for a file must announce the same size.
 */
#include "upgrade/httpdownloadthread.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <memory>

#include "shell/logcategories.h"
#include "shell/singletonreciver.h"
#include "upgrade/downloadrules.h"

namespace {

constexpr QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

}  // namespace

httpDownloadThread::httpDownloadThread(QObject* parent) : QThread(parent) {}

httpDownloadThread::~httpDownloadThread() {
    // run() uses this object's members until it returns, so wait() has to come last, after the
    // transfer and its event loop were told to end.
    abortDownload();
    quit();
    wait();
}

void httpDownloadThread::setUrl(const QString& address) {
    m_url = QUrl(downloadrules::secureAddress(address), QUrl::TolerantMode);
}

void httpDownloadThread::abortDownload() {
    QMutexLocker locker(&m_lock);
    // Both pointers are set only while a transfer runs, and run() clears them under this lock
    // before deleting the reply. An abort posted too late is dropped with the context, since no
    // events are handled after the loop ends.
    if (m_context == nullptr || m_reply == nullptr) return;
    QNetworkReply* reply = m_reply;
    // The reply belongs to the download thread: the abort runs there.
    QMetaObject::invokeMethod(
        m_context, [reply] { reply->abort(); }, Qt::QueuedConnection);
}

void httpDownloadThread::run() {
    if (m_filePath.isEmpty()) return;
    m_complete = false;
    m_verified = false;
    m_body = Body::Undecided;
    // m_announced is left alone here: it must last over the runs of one file.
    m_total = -1;
    if (!downloadrules::isDownloadable(m_url.toString())) {
        qCWarning(lcUpgrade) << "httpDownloadThread: the address is not https, nothing fetched";
        return;
    }
    const QFileInfo info(m_filePath);
    // A file of 500 bytes gives "bytes=500-" below, and a missing one gives "bytes=0-", the whole
    // installer.
    m_offset = info.exists() ? info.size() : 0;

    QEventLoop loop;
    // Made inside run(), so it belongs to this thread; the thread object itself belongs to the
    // thread that created it. Handlers connected through the context therefore run here.
    QObject context;
    QNetworkRequest request(m_url);
    request.setRawHeader("Range", "bytes=" + QByteArray::number(m_offset) + "-");
    // A redirect is not followed but reaches decide() as a 3xx status and is refused, so only the
    // address checked above is fetched.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(m_transferTimeout);
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!m_caFile.isEmpty()) {
        const QList<QSslCertificate> extra = QSslCertificate::fromPath(m_caFile, QSsl::Pem);
        if (extra.isEmpty()) {
            qCWarning(lcUpgrade) << "httpDownloadThread: no certificate read from the update CA file";
        } else {
            // The extra authorities join the default ones instead of replacing them; if none can
            // be read, the defaults still apply.
            QList<QSslCertificate> all = ssl.caCertificates();
            all.append(extra);
            ssl.setCaCertificates(all);
        }
    }
    request.setSslConfiguration(ssl);

    // Created here because a network manager must be used on its own thread. It outlives the
    // reply, which is deleted by hand before run() returns.
    auto manager = std::make_unique<QNetworkAccessManager>();
    QNetworkReply* reply = manager->get(request);
    {
        QMutexLocker locker(&m_lock);
        m_context = &context;
        m_reply = reply;
    }
    connect(reply, &QNetworkReply::readyRead, &context, [this, reply] { OnDownloadReadyRead(reply); });
    connect(reply, &QNetworkReply::downloadProgress, &context,
            [this](qint64 received, qint64 total) { OnDownloadProgress(received, total); });
    connect(reply, &QNetworkReply::finished, &context, [this, reply] { OnDownloadFinished(reply); });
    // Connected after OnDownloadFinished, and slots run in connection order, so the result is
    // settled before the loop ends.
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // For a reply that is already finished the signal may be past, and exec() would wait for it in
    // vain.
    if (!reply->isFinished()) loop.exec();
    {
        QMutexLocker locker(&m_lock);
        m_context = nullptr;
        m_reply = nullptr;
    }
    delete reply;
    qCDebug(lcUpgrade) << "httpDownload thread exit";
}

// Runs on the first data, or at the end when none came, and moves m_body out of Undecided. The
// state is set before each abort(), so that handlers the abort triggers find it settled.
void httpDownloadThread::decide(QNetworkReply* reply) {
    // Without an HTTP status this is 0, which decideBody rejects.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    const qint64 contentLength = length.isValid() ? length.toLongLong() : -1;
    qint64 total = -1;
    const downloadrules::BodyAction action =
        downloadrules::decideBody(status, m_offset, reply->rawHeader("Content-Range"), contentLength, &total);
    if (action == downloadrules::BodyAction::Reject) {
        qCWarning(lcUpgrade) << "httpDownloadThread: answer" << status << "does not continue the file; nothing written";
        m_body = Body::Rejected;
        reply->abort();
        return;
    }
    // If the first answer announced 1000 bytes and a resumed one says "500-1199/1200", the two
    // parts are not of one file.
    if (m_announced >= 0 && total != m_announced) {
        // The bytes already there belong to a file of another size: the
        // file would run past what was announced for it.
        QFile::remove(m_filePath);
        m_body = Body::Failed;
        qCWarning(lcUpgrade) << "httpDownloadThread: the announced size changed; file deleted";
        reply->abort();
        emit singletonReciver::getInstance()->sgl_downloadFailed();
        return;
    }
    m_announced = total;
    QFile file(m_filePath);
    const QIODevice::OpenMode mode =
        action == downloadrules::BodyAction::Restart ? QIODevice::WriteOnly | QIODevice::Truncate : QIODevice::Append;
    // The permissions are set before any byte of the body is written, and a file that cannot be
    // restricted to its owner gets none.
    if (!file.open(mode) || !file.setPermissions(kOwnerOnly)) {
        qCWarning(lcUpgrade) << "httpDownloadThread: the installer file cannot be written";
        m_body = Body::Rejected;
        reply->abort();
        return;
    }
    if (action == downloadrules::BodyAction::Restart) m_offset = 0;
    m_total = total;
    m_body = Body::Writing;
}

void httpDownloadThread::OnDownloadReadyRead(QNetworkReply* reply) {
    if (m_body == Body::Undecided) decide(reply);
    if (m_body != Body::Writing) {
        // Drained so that data nobody wants does not pile up in the reply.
        reply->readAll();
        return;
    }
    QFile file(m_filePath);
    if (!file.open(QIODevice::Append)) {
        m_body = Body::Rejected;
        reply->abort();
        return;
    }
    const QByteArray data = reply->readAll();
    // With 900 of 1000 bytes on disk a block of 100 still fits, while one of 101 fails the
    // download.
    if (file.size() + data.size() > m_total) {
        // More than announced: whatever this is, it is not the installer.
        file.close();
        QFile::remove(m_filePath);
        m_body = Body::Failed;
        qCWarning(lcUpgrade) << "httpDownloadThread: the answer runs past its announced size; file deleted";
        reply->abort();
        emit singletonReciver::getInstance()->sgl_downloadFailed();
        return;
    }
    const qint64 written = file.write(data);
    file.flush();
    // After a short write, on a full disk for example, the file keeps what it got, and the next
    // run resumes from its real length.
    if (written != data.size()) {
        m_body = Body::Rejected;
        reply->abort();
        return;
    }
    emit singletonReciver::getInstance()->sgl_downloadReadyRead(written);
}

// Hashes the whole file from disk, so bytes of earlier runs count too. A file that cannot be read
// counts as a mismatch, which makes the caller delete it.
bool httpDownloadThread::checksumMatches() {
    QFile file(m_filePath);
    if (!file.open(QIODevice::ReadOnly)) return false;
    QCryptographicHash md5(QCryptographicHash::Md5);
    if (!md5.addData(&file)) return false;
    const QString digest = QString::fromLatin1(md5.result().toHex());
    qCDebug(lcUpgrade) << "httpDownloadThread: installer MD5" << digest;
    return digest.compare(m_checksum.trimmed(), Qt::CaseInsensitive) == 0;
}

void httpDownloadThread::OnDownloadProgress(qlonglong received, qlonglong total) {
    // The counts cover this request alone: resuming at 500 of 1000 bytes, the total is 500.
    emit singletonReciver::getInstance()->sgl_downloadProgress(received, total);
}

void httpDownloadThread::OnDownloadFinished(QNetworkReply* reply) {
    qCDebug(lcUpgrade) << "httpDownloadThread::OnDownloadFinished";
    // An answer without a body emits no readyRead, so it has not been judged yet.
    if (m_body == Body::Undecided && reply->error() == QNetworkReply::NoError) decide(reply);
    if (m_body != Body::Writing || reply->error() != QNetworkReply::NoError) return;
    const QFileInfo info(m_filePath);
    // A short file is kept: with 700 of 1000 bytes there, the next run asks for "bytes=700-".
    if (!info.exists() || info.size() != m_total) return;
    if (!m_checksum.isEmpty()) {
        if (!checksumMatches()) {
            QFile::remove(m_filePath);
            qCWarning(lcUpgrade) << "httpDownloadThread: the installer does not match its checksum; file deleted";
            emit singletonReciver::getInstance()->sgl_downloadFailed();
            return;
        }
        m_verified = true;
    }
    // Set before the signal, so that its receivers already see isComplete(). Without a checksum
    // the file is complete but isVerified() stays false.
    m_complete = true;
    emit singletonReciver::getInstance()->sgl_downloadFinish();
}

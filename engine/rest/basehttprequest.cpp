/*
 * Carries out one HTTP exchange at a time and blocks the calling thread by running a local event
 * loop until the reply ends, the timer fires, the body grows too large or cancel() is called. The
 * caller runs init(), then request(), then reads responseData() on success or lastErrorMsg() on
 * failure. CA file and size limit are shared by the process under a lock, while each thread keeps
 * its own network manager and rebuilds it once those settings have changed.
 */
#include "rest/basehttprequest.h"

#include <QEventLoop>
#include <QMutex>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslError>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <atomic>

#include "rest/resttrace.h"

namespace {

// Settings for the whole process, read and written under lock. The generation number rises with
// each change, so a worker can tell by comparison that its manager is out of date.
struct TransportState {
    QMutex lock;
    QString caFile;
    qint64 maxReplyBytes = 16 * 1024 * 1024;
    int generation = 0;
};

TransportState& Transport() {
    static TransportState state;
    return state;
}

// One manager per worker thread, so that connections (and TLS sessions) are
// kept between the exchanges of that worker.
struct WorkerManager {
    std::unique_ptr<QNetworkAccessManager> manager;
    QSslConfiguration ssl;
    // Below the first shared generation, 0, so a fresh thread never looks up to date.
    int generation = -1;
};
// A QNetworkAccessManager may be used only on the thread it lives in, hence one per thread.
thread_local WorkerManager t_worker;

// Runs at the start of an exchange. If SetTransportSettings() raised the generation from 0 to 1, a
// worker still at 0 rebuilds here once and then returns early until the next change.
void RefreshWorker() {
    TransportState& state = Transport();
    QMutexLocker locker(&state.lock);
    if (t_worker.manager && t_worker.generation == state.generation) return;
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!state.caFile.isEmpty()) {
        const QList<QSslCertificate> extra = QSslCertificate::fromPath(state.caFile, QSsl::Pem);
        // With an unreadable CA file the exchange still goes ahead, on the default certificates
        // alone.
        if (extra.isEmpty()) {
            RestTrace("CBaseHttpRequest: no certificate read from the CA file setting\n");
        } else {
            // The extra certificates join the default ones, so servers with publicly issued
            // certificates still verify.
            QList<QSslCertificate> all = ssl.caCertificates();
            all.append(extra);
            ssl.setCaCertificates(all);
        }
    }
    t_worker.ssl = ssl;
    t_worker.generation = state.generation;
    // A new manager drops connections made under the old trust.
    t_worker.manager = std::make_unique<QNetworkAccessManager>();
}

// A line break inside a header would end it early and start another header line.
bool HasLineBreak(const QString& text) { return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')); }

}  // namespace

class CBaseHttpRequestPrivate {
public:
    // Loop and timer belong to the thread that builds the object, so request() must run on that
    // thread; cancel() may come from another.
    QEventLoop loop;
    QTimer timer;
    int connectTimeOut = 15;
    int allOperationTimeOut = 30;
    QString lastErrorMsg;
    QString responseData;
    // Atomic because cancel() sets it while request() polls it on its own thread.
    std::atomic<bool> cancelled{false};
};

CBaseHttpRequest::CBaseHttpRequest() : m_d(std::make_unique<CBaseHttpRequestPrivate>()) {}

CBaseHttpRequest::~CBaseHttpRequest() = default;

// A limit of 0 or less keeps the current one, whereas the CA file is replaced in any case, an
// empty path meaning none.
void CBaseHttpRequest::SetTransportSettings(const QString& caFile, qint64 maxReplyBytes) {
    TransportState& state = Transport();
    QMutexLocker locker(&state.lock);
    state.caFile = caFile;
    if (maxReplyBytes > 0) state.maxReplyBytes = maxReplyBytes;
    ++state.generation;
}

qint64 CBaseHttpRequest::MaxReplyBytes() {
    TransportState& state = Transport();
    QMutexLocker locker(&state.lock);
    return state.maxReplyBytes;
}

void CBaseHttpRequest::init(int connectTimeOut, int allOperationTimeOut) {
    m_d->connectTimeOut = connectTimeOut;
    m_d->allOperationTimeOut = allOperationTimeOut;
    m_d->responseData.clear();
    // This wipes a cancel() made before init(), so a caller that can be cancelled early has to
    // check its own flag afterwards.
    m_d->cancelled = false;
}

void CBaseHttpRequest::setConnectTimeOut(int seconds) { m_d->connectTimeOut = seconds; }

void CBaseHttpRequest::setAllOperationTimeOut(int seconds) { m_d->allOperationTimeOut = seconds; }

const QString& CBaseHttpRequest::responseData() const { return m_d->responseData; }

const QString& CBaseHttpRequest::lastErrorMsg() const { return m_d->lastErrorMsg; }

void CBaseHttpRequest::cancel() {
    m_d->cancelled = true;
    // Posted, not called: a quit that arrives before the loop runs is kept
    // in the queue and ends the loop as soon as it starts.
    QMetaObject::invokeMethod(&m_d->loop, "quit", Qt::QueuedConnection);
}

// Returns true only for a status from 200 to 299 with a body within the limit. An empty body sends
// a GET, any other a POST.
bool CBaseHttpRequest::request(const QString& url, const QMap<QString, QString>& headers, const QString& body) {
    CBaseHttpRequestPrivate& d = *m_d;
    const QUrl target(url, QUrl::TolerantMode);
    const QString scheme = target.scheme().toLower();
    if (!target.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        target.host().isEmpty()) {
        d.lastErrorMsg = QStringLiteral("refused: not an http or https URL");
        return false;
    }
    QNetworkRequest request(target);
    for (auto it = headers.constBegin(); it != headers.constEnd(); ++it) {
        // A wholly empty pair is skipped, but a value without a name refuses the request.
        if (it.key().isEmpty() && it.value().isEmpty()) continue;
        if (it.key().isEmpty() || HasLineBreak(it.key()) || HasLineBreak(it.value())) {
            d.lastErrorMsg = QStringLiteral("refused: header with an empty name or a line break");
            return false;
        }
        request.setRawHeader(it.key().toUtf8(), it.value().toUtf8());
    }
    // A redirect such as 302 then arrives as a finished reply and fails the status check below, so
    // the headers are not sent on to another address.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (d.cancelled) return false;

    RefreshWorker();
    if (scheme == QLatin1String("https")) request.setSslConfiguration(t_worker.ssl);
    const qint64 maxBytes = MaxReplyBytes();

    d.timer.setSingleShot(true);
    // The limit covers the whole exchange, not the pause between packets: 30 seconds gives 30000
    // ms.
    d.timer.setInterval(d.allOperationTimeOut * 1000);
    QObject::connect(&d.timer, &QTimer::timeout, &d.loop, &QEventLoop::quit);
    d.timer.start();

    QNetworkAccessManager* manager = t_worker.manager.get();
    std::unique_ptr<QNetworkReply> reply(body.isEmpty() ? manager->get(request)
                                                        : manager->post(request, body.toUtf8()));
    QByteArray received;
    bool oversized = false;
    // Reading piece by piece lets an oversized body be stopped as it arrives, before the server
    // has sent it all.
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &d.loop, [&]() {
        if (oversized) return;
        received.append(reply->readAll());
        if (received.size() > maxBytes) {
            oversized = true;
            received.clear();
            d.loop.quit();
        }
    });
    QObject::connect(reply.get(), &QNetworkReply::finished, &d.loop, &QEventLoop::quit);
    // Qt says only "SSL handshake failed"; what the check of the server
    // found is what tells a wrong trust setting from a dropped connection.
    QStringList sslProblems;
    QObject::connect(reply.get(), &QNetworkReply::sslErrors, &d.loop, [&](const QList<QSslError>& errors) {
        for (const QSslError& e : errors) sslProblems << e.errorString();
    });
    // The conditions are tested again after each exec(), because a quit left in the queue by an
    // earlier cancel() can end the loop before this reply is done.
    while (!reply->isFinished() && !d.cancelled && !oversized && d.timer.isActive())
        d.loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The handlers capture local variables, and abort() below emits finished(); cutting the
    // connections first keeps late signals from reaching them or the loop.
    QObject::disconnect(reply.get(), nullptr, &d.loop, nullptr);
    d.timer.stop();
    QObject::disconnect(&d.timer, nullptr, &d.loop, nullptr);

    bool ok = false;
    // Cancelling takes precedence over the other outcomes and sets no error text.
    if (d.cancelled) {
        reply->abort();
    } else if (oversized) {
        reply->abort();
        d.lastErrorMsg = QStringLiteral("reply body larger than %1 bytes. Url=%2").arg(maxBytes).arg(url);
    } else if (reply->isFinished() && reply->error() != QNetworkReply::NoError) {
        d.lastErrorMsg = reply->errorString();
        if (!sslProblems.isEmpty())
            d.lastErrorMsg += QStringLiteral(" (%1)").arg(sslProblems.join(QStringLiteral("; ")));
    } else if (reply->isFinished()) {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Picks up bytes that came after the last readyRead, which is why the size is checked once
        // more below.
        received.append(reply->readAll());
        if (status < 200 || status > 299) {
            d.lastErrorMsg =
                QStringLiteral("HTTP status %1 not taken (redirects are not followed). Url=%2").arg(status).arg(url);
        } else if (received.size() > maxBytes) {
            d.lastErrorMsg = QStringLiteral("reply body larger than %1 bytes. Url=%2").arg(maxBytes).arg(url);
        } else {
            d.responseData = QString::fromUtf8(received);
            ok = true;
        }
    } else {
        // Not finished, cancelled or oversized: the timer has run out.
        reply->abort();
        d.lastErrorMsg =
            QStringLiteral("request timeout. All opt time = %1s. Url=%2").arg(d.allOperationTimeOut).arg(url);
    }
    return ok;
}

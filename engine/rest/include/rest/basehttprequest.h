// One HTTP exchange, run synchronously on the calling thread with a local
// event loop. Constructed and used on one thread (a REST worker); cancel() is
// the one call meant for other threads.
#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <memory>

class CBaseHttpRequestPrivate;

class CBaseHttpRequest : public QObject {
    Q_OBJECT
public:
    CBaseHttpRequest();
    ~CBaseHttpRequest() override;

    // Process-wide transport settings: a PEM file of further trusted
    // authorities (empty: the system's only) and the largest reply body taken.
    static void SetTransportSettings(const QString& caFile, qint64 maxReplyBytes);
    static qint64 MaxReplyBytes();

    void init(int connectTimeOut, int allOperationTimeOut);
    void setConnectTimeOut(int seconds);
    void setAllOperationTimeOut(int seconds);

    // GET without a body, POST with one. True when a 2xx reply arrived whole
    // within the time-out; redirects are not followed, certificates are always
    // verified, schemes other than http and https are refused unsent, and a
    // header holding CR or LF stops the request unsent.
    bool request(const QString& url, const QMap<QString, QString>& headers, const QString& body);

    const QString& responseData() const;
    const QString& lastErrorMsg() const;

    // Ends the wait at once, from any thread; a request not yet sent is not sent.
    void cancel();

private:
    std::unique_ptr<CBaseHttpRequestPrivate> m_d;
};

// VlOutlookContactsHttp: reads an Outlook account's contacts with change
// tracking, page after page along the delta links, on the REST pool, and
// hands all gathered entries to the UI thread once (sigRequestResult). An
// address seen on an earlier page of the import is not taken again. Delta
// links are followed only to the configured address's scheme, host and port,
// over https (loopback excepted), and only up to a page cap. The token
// travels only in the Authorization header.
//
// Thread: made and used on the UI thread; OnHttpApiActionResult on a worker.
// The seen set is shared by both, under the mutex.
#pragma once

#include <QList>
#include <QMetaType>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <memory>

#include "config/velmoragcdata.h"
#include "im/imsenddata.h"
#include "rest/ihttpapiactionnotify.h"

class RawHttpApiAction;

struct VlOutlookContacts {
    quint64 userId = 0;
    QList<Im::FriendImportInfo> contacts;
    QString nextUrl;
    QString authorization;
    bool hasMore = false;
};
Q_DECLARE_METATYPE(VlOutlookContacts)

class VlOutlookContactsHttp : public QObject, public VelmoraGcData, public IHttpApiActionNotify {
    Q_OBJECT
public:
    static constexpr int kDefaultPageCap = 100;

    explicit VlOutlookContactsHttp(QObject* parent = nullptr);
    ~VlOutlookContactsHttp() override;

    // Clears the gathered entries and the seen set, then sends the first
    // request; false (nothing sent) without a signed-in user, configuration
    // or token.
    bool requestContacts(const QString& token);
    // Requests of one import at most ("Contacts/OutlookPageCap" of the
    // settings file, 1 to 10000; 100 when unset).
    int pageCap() const { return m_pageCap; }
    int requestsSent() const { return m_requests; }
    // Whether a delta link may be followed from the first page's address.
    static bool mayFollow(const QUrl& next, const QUrl& first);

    void OnHttpApiActionResult(int nResult, const HttpApiParam& param, const HttpApiResponse& resp) override;

signals:
    void sigRequestResult(int nResult, QVariant varInfo);
    void sigRawHttpResult(int nResult, QVariant varInfo);

public slots:
    void slotRawHttpResult(int nResult, QVariant varInfo);

private:
    void send(const QString& url, const QString& authorization);

    std::unique_ptr<RawHttpApiAction> m_action;
    QList<Im::FriendImportInfo> m_gathered;
    QSet<QString> m_seen;
    QMutex m_mutex;
    QUrl m_firstUrl;
    int m_pageCap = kDefaultPageCap;
    int m_requests = 0;
};

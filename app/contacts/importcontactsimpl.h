// ImportContactsImpl: sends address-book entries to the IM service as friend
// imports of at most 100 entries, one request at a time (the next from the
// previous reply), adds up the counts the service reports and ends with one
// sigImportFinished carrying the text for a toast. Every instance hears every
// import reply; only its own packages count. A reply that counts nothing of
// its batch ends the import instead of sending the same batch again. The
// facade reports a timed-out reply without its package id, so the time-out
// of one of this import's packages is taken from the facade's time-out
// signal, which names it.
//
// Thread: the UI thread.
#pragma once

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include "Im.User.pb.h"
#include "im/imbizservice.h"
#include "im/imsenddata.h"

class ImportContactsImpl : public QObject {
    Q_OBJECT
public:
    static constexpr int kBatchSize = 100;

    explicit ImportContactsImpl(QObject* parent = nullptr);
    ~ImportContactsImpl() override;

    // preCounted: entries the caller counts as added without sending them.
    void importContacts(const QList<Im::FriendImportInfo>& contacts, int preCounted);
    bool busy() const { return m_busy; }

signals:
    void sigImportFinished(bool successed, bool noFailed, QString tipMsg);

public slots:
    void slotImportContactsResult(uint32_t pkgId, Im::ImResponseStatus status, Im::User::FriendImportRsp& rsp,
                                  bool bLast);
    void slotRequestTimeout(uint32_t packageId, uint16_t commandId);

private:
    // Sends entries [from, from + batch); the package id, 0 when not sent.
    quint32 sendBatch(int from);
    void finish(QString text);

    QList<Im::FriendImportInfo> m_contacts;
    QSet<quint32> m_pendingPackages;
    int m_addedCount = 0;
    int m_notAddedCount = 0;
    int m_preCounted = 0;
    bool m_busy = false;
    QMetaObject::Connection m_connection;
    QMetaObject::Connection m_timeoutConnection;
};

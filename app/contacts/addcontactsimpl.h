// AddContactsImpl: the add-contact page's view-model (QML type
// AddContactsImpl). It turns typed addresses, separated by semicolons, into
// friend-import entries and hands them to its own importer; the user's own
// address and existing contacts are not sent but count as added.
//
// Thread: the UI thread.
#pragma once

#include <QObject>
#include <QString>

class ImportContactsImpl;

class AddContactsImpl : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool loading READ loading WRITE setLoading NOTIFY loadingChanged)
public:
    explicit AddContactsImpl(QObject* parent = nullptr);
    ~AddContactsImpl() override;

    bool loading() const { return m_loading; }
    // Always stores and always announces.
    void setLoading(bool loading);

    Q_INVOKABLE void addContactsByEnter(QString strEnter);

signals:
    void loadingChanged(bool bLoading);
    void sigImportFinished(bool successed, bool noFailed, QString tipMsg);

public slots:
    void slotImportResult(bool successed, bool noFailed, QString tipMsg);

private:
    ImportContactsImpl* m_import;
    bool m_loading = false;
    QMetaObject::Connection m_connection;
};

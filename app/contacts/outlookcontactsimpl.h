// OutlookContactsImpl: the Outlook import page's view-model (QML type
// OutlookContactsImpl). The page's web view signs in through the code flow
// (every navigation passes acceptNavigation); the token reads the contacts
// page after page, and all entries go to the page's own importer. The outcome
// comes as one sigImportFinished with the text for a toast.
//
// Thread: the UI thread.
#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>

class ContactsOAuthSignIn;
class ImportContactsImpl;
class VlOutlookContactsHttp;

class OutlookContactsImpl : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool loading READ loading WRITE setLoading NOTIFY loadingChanged)
public:
    explicit OutlookContactsImpl(QObject* parent = nullptr);
    ~OutlookContactsImpl() override;

    bool loading() const { return m_loading; }
    // Always stores and always announces.
    void setLoading(bool loading);

    // The address the web view starts at; empty without a usable
    // configuration (the page stays as it is).
    Q_INVOKABLE QUrl startUrl();
    // False for the redirect address: the view must not load it.
    Q_INVOKABLE bool acceptNavigation(const QUrl& url);
    // Called with every loaded address; only a refusal answer acts.
    Q_INVOKABLE void importContacts(QString strRedirectUrl);

    ContactsOAuthSignIn* signIn() const { return m_signIn; }
    VlOutlookContactsHttp* http() const { return m_http; }

signals:
    void loadingChanged(bool bLoading);
    void sigImportFinished(bool successed, bool noFailed, QString tipMsg);

public slots:
    void slotImportResult(bool successed, bool noFailed, QString tipMsg);
    void slotRequestResult(int nResult, QVariant varInfo);

private:
    void onToken(const QString& token);
    void failed();

    ImportContactsImpl* m_importer;
    ContactsOAuthSignIn* m_signIn;
    VlOutlookContactsHttp* m_http;
    bool m_loading = false;
    bool m_ended = false;
};

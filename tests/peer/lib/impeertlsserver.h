// The TLS listener of the local IM server: every accepted connection is a
// QSslSocket that starts the server side of the handshake with the key and
// certificate chain read from one PEM file (key first, then certificates, as
// the test TLS material is made). Runs on the thread that creates it.
#pragma once

#include <QList>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QTcpServer>

class ImPeerTlsServer : public QTcpServer {
    Q_OBJECT
public:
    explicit ImPeerTlsServer(QObject* parent = nullptr);

    // Reads the private key and the certificate chain; false with a reason
    // when either is missing.
    bool loadKeyFile(const QString& path, QString* error);
    // Connections accepted, whether or not their handshake went through.
    int acceptedCount() const { return m_accepted; }

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    QSslKey m_key;
    QList<QSslCertificate> m_chain;
    int m_accepted = 0;
};

/*
 * Accepts TCP connections and hands each on as a QSslSocket with the server side of the TLS
 * handshake already begun. loadKeyFile has to succeed before the first connection arrives, since
 * incomingConnection takes the key and chain from what it stored.
 */
#include "impeertlsserver.h"

#include <QFile>
#include <QSslSocket>
#include <memory>

ImPeerTlsServer::ImPeerTlsServer(QObject* parent) : QTcpServer(parent) {}

bool ImPeerTlsServer::loadKeyFile(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = "cannot read " + path;
        return false;
    }
    const QByteArray pem = file.readAll();
    // The key block alone: QSslKey reads one block of one kind.
    const int begin = pem.indexOf("-----BEGIN");
    const int endMark = pem.indexOf("PRIVATE KEY-----", pem.indexOf("-----END", begin));
    if (begin < 0 || endMark < 0) {
        *error = "no private key in " + path;
        return false;
    }
    // The 16 is the length of "PRIVATE KEY-----", so the block runs through the closing dashes.
    const QByteArray keyBlock = pem.mid(begin, endMark + 16 - begin);
    m_key = QSslKey(keyBlock, QSsl::Rsa, QSsl::Pem, QSsl::PrivateKey);
    m_chain = QSslCertificate::fromData(pem, QSsl::Pem);
    if (m_key.isNull() || m_chain.isEmpty()) {
        *error = "no usable key and certificate in " + path;
        return false;
    }
    return true;
}

void ImPeerTlsServer::incomingConnection(qintptr socketDescriptor) {
    auto owned = std::make_unique<QSslSocket>();
    if (!owned->setSocketDescriptor(socketDescriptor)) return;
    QSslSocket* socket = owned.release();
    socket->setParent(this);
    ++m_accepted;
    socket->setPeerVerifyMode(QSslSocket::VerifyNone);
    // Key and chain must be in place before startServerEncryption, which begins the handshake with
    // them.
    socket->setPrivateKey(m_key);
    socket->setLocalCertificateChain(m_chain);
    addPendingConnection(socket);
    socket->startServerEncryption();
}

/*
 * Sends datagrams to a loopback port over a connected UDP socket; a send waits up to 1.5 s for a
 * pending connect and succeeds only if write takes every byte.
 */
#include "cclientcommunication.h"

#include <QHostAddress>

CClientCommunication::CClientCommunication(quint16 port, QObject* parent) : QUdpSocket(parent) {
    connectToHost(QHostAddress(QHostAddress::LocalHost), port, QIODevice::ReadWrite);
}

CClientCommunication::~CClientCommunication() {
    if (state() == ConnectingState || state() == ConnectedState) disconnectFromHost();
}

bool CClientCommunication::sendMessage(const QByteArray& data) {
    if (state() == ConnectingState) waitForConnected(1500);
    if (state() != ConnectedState) return false;
    if (write(data) != data.size()) return false;
    waitForBytesWritten(30000);
    return true;
}

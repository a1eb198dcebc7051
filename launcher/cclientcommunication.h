// CClientCommunication: one UDP socket connected to 127.0.0.1 on the main
// program's published port, for one hand-over of the start argument.
//
// Thread: the one that made it.
#pragma once

#include <QByteArray>
#include <QUdpSocket>

class CClientCommunication : public QUdpSocket {
    Q_OBJECT
public:
    explicit CClientCommunication(quint16 port, QObject* parent = nullptr);
    ~CClientCommunication() override;

    // Sends the bytes as one datagram, nothing added; true when written.
    bool sendMessage(const QByteArray& data);
};

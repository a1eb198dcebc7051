// The local MAC address, found once, and waits that keep the event loop
// running. UI thread only; one instance kept until the process ends.
#pragma once

#include <QList>
#include <QObject>
#include <QString>

class VLPublicFunc : public QObject {
    Q_OBJECT

public:
    // One network interface as the MAC search sees it.
    struct InterfaceEntry {
        QString name;
        QString hardwareAddress;
        bool loopback = false;
    };

    static VLPublicFunc* getInstance();

    QString localMacAddress() const;
    // Processes events until `milliseconds` have passed, sleeping between them.
    void delay(int milliseconds);
    // Spins without processing events; returns the elapsed milliseconds.
    qint64 busyWait(int milliseconds);

    // The first usable hardware address in system order: not a loopback
    // interface and not all zeros.
    static QString pickMacAddress(const QList<InterfaceEntry>& interfaces);
    // This machine's interfaces, in system order.
    static QList<InterfaceEntry> systemInterfaces();

private:
    VLPublicFunc();
    QString m_localMacAddress;
};

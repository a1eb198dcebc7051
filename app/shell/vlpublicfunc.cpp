#include "shell/vlpublicfunc.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDebug>
#include <QElapsedTimer>
#include <QNetworkInterface>
#include <QTimer>
#include <climits>

#include "shell/logcategories.h"

VLPublicFunc* VLPublicFunc::getInstance() {
    static VLPublicFunc instance;
    return &instance;
}

VLPublicFunc::VLPublicFunc() { m_localMacAddress = pickMacAddress(systemInterfaces()); }

QList<VLPublicFunc::InterfaceEntry> VLPublicFunc::systemInterfaces() {
    QList<InterfaceEntry> entries;
    int number = 1;
    for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
        qCDebug(lcShell) << number++ << iface.name() << iface.hardwareAddress() << iface.humanReadableName();
        entries.append({iface.name(), iface.hardwareAddress(), iface.flags().testFlag(QNetworkInterface::IsLoopBack)});
    }
    return entries;
}

QString VLPublicFunc::pickMacAddress(const QList<InterfaceEntry>& interfaces) {
    for (const InterfaceEntry& entry : interfaces) {
        if (entry.loopback || entry.hardwareAddress.isEmpty()) continue;
        // Loopback and some virtual devices report all zeros: not an address.
        QString digits = entry.hardwareAddress;
        digits.remove(QLatin1Char(':'));
        if (digits.count(QLatin1Char('0')) == digits.size()) continue;
        return entry.hardwareAddress;
    }
    return QString();
}

QString VLPublicFunc::localMacAddress() const { return m_localMacAddress; }

void VLPublicFunc::delay(int milliseconds) {
    // A monotonic deadline: the wait neither ends early at midnight nor
    // stretches when the wall clock is set back. Between events the thread
    // sleeps; the timer wakes it when the time is up.
    const QDeadlineTimer deadline(qMax(0, milliseconds));
    QTimer end;
    end.setSingleShot(true);
    end.setTimerType(Qt::PreciseTimer);
    while (!deadline.hasExpired()) {
        end.start(static_cast<int>(qBound<qint64>(1, deadline.remainingTime(), INT_MAX)));
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

qint64 VLPublicFunc::busyWait(int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() <= milliseconds) {
    }
    return timer.elapsed();
}

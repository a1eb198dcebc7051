/*
 * Reads interfaces through two replaceable functions, one that lists them and one that looks one
 * up by index. Construction starts the timer, settles on an index and records a first state. Each
 * later tick looks that index up again and signals only a difference from the state last reported.
 */
#include "im/networkchecker.h"

#include <QDebug>
#include <QNetworkInterface>

#include "shell/logcategories.h"

namespace {

NetworkChecker::Interface fromQt(const QNetworkInterface& i) {
    NetworkChecker::Interface out;
    out.valid = i.isValid();
    out.index = i.index();
    out.name = i.humanReadableName();
    out.hardwareAddress = i.hardwareAddress();
    out.up = i.flags().testFlag(QNetworkInterface::IsUp);
    out.running = i.flags().testFlag(QNetworkInterface::IsRunning);
    return out;
}

// No address at all, or only zero bytes (what loopback and some tunnels show).
bool noHardwareAddress(const QString& address) {
    // An empty string skips the loop and counts as no address, as does "00:00:00:00:00:00";
    // "00:1a:..." returns false at the 1.
    for (const QChar c : address) {
        if (c != QLatin1Char('0') && c != QLatin1Char(':') && c != QLatin1Char('-')) return false;
    }
    return true;
}

}  // namespace

NetworkChecker::Source NetworkChecker::systemSource() {
    Source s;
    s.all = [] {
        QList<Interface> out;
        for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
            qCDebug(lcHome) << "init iface: " << i;
            out << fromQt(i);
        }
        return out;
    };
    s.byIndex = [](int index) { return fromQt(QNetworkInterface::interfaceFromIndex(index)); };
    return s;
}

NetworkChecker* NetworkChecker::getInstance() {
    static NetworkChecker instance;
    return &instance;
}

NetworkChecker::NetworkChecker(Source source, QObject* parent) : QObject(parent), m_source(std::move(source)) {
    chooseInterface();
}

NetworkChecker::~NetworkChecker() = default;

void NetworkChecker::chooseInterface() {
    connect(&m_timer, &QTimer::timeout, &m_timer, [this] { poll(); });
    m_timer.start(kIntervalMs);
    const QList<Interface> all = m_source.all ? m_source.all() : QList<Interface>();
    for (const Interface& i : all) {
        if (!i.up || noHardwareAddress(i.hardwareAddress)) continue;
        if (i.name.toLower().contains(QLatin1String("vmware"))) continue;
        // With no match the index stays 0, which checkState() reports as 0 on each tick, because
        // the choice is not repeated.
        m_interfaceIndex = i.index;
        break;
    }
    m_current = checkState();
    // The first state counts as already reported, so the first tick signals only if it has changed
    // since construction.
    m_reported = m_current;
}

int NetworkChecker::checkState() {
    const Interface i = (m_interfaceIndex != 0 && m_source.byIndex) ? m_source.byIndex(m_interfaceIndex) : Interface();
    if (!i.valid) {
        qCDebug(lcHome) << "iface is unvalid : " << m_interfaceIndex;
        return 0;
    }
    return i.running ? 1 : 0;
}

void NetworkChecker::poll() {
    m_current = checkState();
    if (m_current == m_reported) return;
    // Stored before the signal, so a slot that calls poll() again does not report the same change
    // twice.
    m_reported = m_current;
    qCDebug(lcHome) << "network state change : " << m_current;
    emit sig_change(m_current);
}

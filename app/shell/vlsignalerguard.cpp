#include "shell/vlsignalerguard.h"

VLSignalerGuard::~VLSignalerGuard() { disconnectAll(); }

bool VLSignalerGuard::connect(QObject* sender, const char* signal, QObject* receiver, const char* method,
                              Qt::ConnectionType type) {
    return keep(QObject::connect(sender, signal, receiver, method, type));
}

bool VLSignalerGuard::keep(const QMetaObject::Connection& c) {
    if (!c) return false;
    m_connections.push_back(c);
    return true;
}

void VLSignalerGuard::disconnectAll() {
    // A handle whose sender or receiver has died is already dead: disconnect
    // on it is a no-op and never touches the freed objects.
    for (const QMetaObject::Connection& c : m_connections) QObject::disconnect(c);
    m_connections.clear();
}

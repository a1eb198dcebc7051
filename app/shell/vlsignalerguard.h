// VLSignalerGuard: connections to the signal hub that end with their owner.
// Each connection's handle is kept, so the guard removes exactly the
// connection it made, also when the sender or the receiver is gone already.
//
// Thread: the owner's thread.
#pragma once

#include <QMetaObject>
#include <QObject>
#include <type_traits>
#include <vector>

class VLSignalerGuard {
public:
    VLSignalerGuard() = default;
    virtual ~VLSignalerGuard();
    VLSignalerGuard(const VLSignalerGuard&) = delete;
    VLSignalerGuard& operator=(const VLSignalerGuard&) = delete;

    // String-based signatures, as QObject::connect takes them. Returns
    // whether the connection was made (a failed one is not recorded).
    bool connect(QObject* sender, const char* signal, QObject* receiver, const char* method,
                 Qt::ConnectionType type = Qt::AutoConnection);
    // Pointer-to-member signal and slot: a renamed or retyped one does not
    // compile.
    template <typename Sender, typename Signal, typename Receiver, typename Slot,
              typename = std::enable_if_t<std::is_member_function_pointer<Signal>::value>>
    bool connect(const Sender* sender, Signal signal, const Receiver* receiver, Slot slot,
                 Qt::ConnectionType type = Qt::AutoConnection) {
        return keep(QObject::connect(sender, signal, receiver, slot, type));
    }
    // Removes every recorded connection now.
    void disconnectAll();
    size_t count() const { return m_connections.size(); }

private:
    bool keep(const QMetaObject::Connection& c);

    std::vector<QMetaObject::Connection> m_connections;
};

/*
 * Queues records whose leading bytes match a signature and notifies a consumer, which pulls them
 * with TakeMessage. The queue owns a record until it is taken, and the destructor hands back the
 * rest. m_lock guards the queue and the pause flag, since records are added and taken on different
 * threads. A full queue pauses the working thread for TCP but drops datagrams for UDP.
 */
#include "rawapplication.h"

#include <strings.h>

#include <cstring>

#include "kvtrace.h"

namespace {
constexpr const char* kSrc = "sessionmanager/rawappmanager";
}

RawApplication::RawApplication(const RAW_APPLICATION_INFO& info, const GRAIN_NOTIFY& notify, IWNetwork* network)
    : m_notify(notify), m_network(network) {
    // Capped at the size of m_signature, so the copy below cannot overrun it.
    m_signatureLen = info.signatureLen > 32 ? 32 : info.signatureLen;
    std::memcpy(m_signature, info.signature, m_signatureLen);
    m_exact = info.exact;
    m_tcp = info.tcp;
    m_udp = info.udp;
}

RawApplication::~RawApplication() {
    // The thread goes first, so it adds nothing while the queue is emptied.
    m_thread.Stop();
    GRAINLIB::WAutoLock lk(&m_lock);
    for (GRAIN_MSG* m : m_messages) {
        if (m->kind == WNET_UDP_DATA || m->kind == WNET_UDP_CLOSED)
            m_network->ReleaseUdpMessage(m->socket, m);
        else
            m_network->ReleaseTcpMessage(m->socket, m);
    }
    m_messages.clear();
}

bool RawApplication::Start() {
    if (!m_tcp) return true;
    return m_thread.Init(m_network, this) != 0;
}

bool RawApplication::Matches(const GRAIN_MSG* msg) const {
    // At least one byte must follow the signature: with 4 signature bytes, a 4-byte record fails
    // and a 5-byte one is compared.
    if (!msg || !msg->data || msg->length <= m_signatureLen) return false;
    if (m_exact) return std::memcmp(msg->data, m_signature, m_signatureLen) == 0;
    return strncasecmp(reinterpret_cast<const char*>(msg->data), reinterpret_cast<const char*>(m_signature),
                       m_signatureLen) == 0;
}

void RawApplication::Notify(DWORD kind, DWORD socket) { GrainNotify(m_notify, kind, socket); }

// The consumer is notified outside the lock: it may take records from within
// the notification while another thread that holds the manager's lock waits
// for this one.
int RawApplication::OnTcpRecvComplete(DWORD /*socket*/, GRAIN_MSG* msg, int* release) {
    // Read before queuing: once the lock is gone, a consumer may take and release the record.
    const DWORD kind = msg->kind;
    const DWORD socket = msg->socket;
    {
        GRAINLIB::WAutoLock lk(&m_lock);
        // With 5000 records queued the thread pauses, yet this one still goes in as number 5001.
        if (m_messages.size() > kMaxQueued - 1 && !m_paused) {
            // TCP data is never dropped: stop pulling it from the host instead.
            m_paused = 1;
            m_thread.Pause(true);
            KVTRACE(kSrc, "Raw application %d's event list is full,so pause working thread.\n", m_id);
        }
        m_messages.push_back(msg);
        *release = 0;
    }
    Notify(kind, socket);
    return 1;
}

int RawApplication::OnUdpRecvComplete(DWORD /*socket*/, GRAIN_MSG* msg, int* release) {
    const DWORD kind = msg->kind;
    const DWORD socket = msg->socket;
    {
        GRAINLIB::WAutoLock lk(&m_lock);
        // *release is still 1 here, so the caller hands the dropped datagram back.
        if (m_messages.size() >= kMaxQueued) return 1;
        m_messages.push_back(msg);
        *release = 0;
    }
    Notify(kind, socket);
    return 1;
}

GRAIN_MSG* RawApplication::TakeMessage() {
    GRAINLIB::WAutoLock lk(&m_lock);
    if (m_messages.empty()) return nullptr;
    GRAIN_MSG* m = m_messages.front();
    m_messages.pop_front();
    // Resuming at 2499 left, not just below 5000, keeps the thread from toggling around the limit.
    if (m_paused && m_messages.size() < kResumeBelow) {
        m_thread.Pause(false);
        m_paused = 0;
        KVTRACE(kSrc, "Raw application %d's event list is low,so resume working thread.\n", m_id);
    }
    return m;
}

DWORD RawApplication::QueuedCount() {
    GRAINLIB::WAutoLock lk(&m_lock);
    return static_cast<DWORD>(m_messages.size());
}

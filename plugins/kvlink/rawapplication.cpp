#include "kvlink/rawapplication.h"

#include <strings.h>

#include <cstring>

#include "kvlink/kvtrace.h"

namespace {
constexpr const char* kSrc = "sessionmanager/rawappmanager";
}

RawApplication::RawApplication(const RAW_APPLICATION_INFO& info, const GRAIN_NOTIFY& notify, IWNetwork* network)
    : notify_(notify), network_(network) {
    signatureLen_ = info.signatureLen > 32 ? 32 : info.signatureLen;
    std::memcpy(signature_, info.signature, signatureLen_);
    exact_ = info.exact;
    tcp_ = info.tcp;
    udp_ = info.udp;
}

RawApplication::~RawApplication() {
    thread_.Stop();
    GRAINLIB::WAutoLock lk(&lock_);
    for (GRAIN_MSG* m : messages_) {
        if (m->kind == WNET_UDP_DATA || m->kind == WNET_UDP_CLOSED)
            network_->ReleaseUdpMessage(m->socket, m);
        else
            network_->ReleaseTcpMessage(m->socket, m);
    }
    messages_.clear();
}

bool RawApplication::Start() {
    if (!tcp_) return true;
    return thread_.Init(network_, this) != 0;
}

bool RawApplication::Matches(const GRAIN_MSG* msg) const {
    if (!msg || !msg->data || msg->length <= signatureLen_) return false;
    if (exact_) return std::memcmp(msg->data, signature_, signatureLen_) == 0;
    return strncasecmp(reinterpret_cast<const char*>(msg->data), reinterpret_cast<const char*>(signature_),
                       signatureLen_) == 0;
}

void RawApplication::Notify(DWORD kind, DWORD socket) { GrainNotify(notify_, kind, socket); }

// The consumer is notified outside the lock: it may take records from within
// the notification while another thread that holds the manager's lock waits
// for this one.
int RawApplication::OnTcpRecvComplete(DWORD /*socket*/, GRAIN_MSG* msg, int* release) {
    const DWORD kind = msg->kind;
    const DWORD socket = msg->socket;
    {
        GRAINLIB::WAutoLock lk(&lock_);
        if (messages_.size() > kMaxQueued - 1 && !paused_) {
            // TCP data is never dropped: stop pulling it from the host instead.
            paused_ = 1;
            thread_.Pause(true);
            KVTRACE(kSrc, "Raw application %d's event list is full,so pause working thread.\n", id_);
        }
        messages_.push_back(msg);
        *release = 0;
    }
    Notify(kind, socket);
    return 1;
}

int RawApplication::OnUdpRecvComplete(DWORD /*socket*/, GRAIN_MSG* msg, int* release) {
    const DWORD kind = msg->kind;
    const DWORD socket = msg->socket;
    {
        GRAINLIB::WAutoLock lk(&lock_);
        if (messages_.size() >= kMaxQueued) return 1;
        messages_.push_back(msg);
        *release = 0;
    }
    Notify(kind, socket);
    return 1;
}

GRAIN_MSG* RawApplication::TakeMessage() {
    GRAINLIB::WAutoLock lk(&lock_);
    if (messages_.empty()) return nullptr;
    GRAIN_MSG* m = messages_.front();
    messages_.pop_front();
    if (paused_ && messages_.size() < kResumeBelow) {
        thread_.Pause(false);
        paused_ = 0;
        KVTRACE(kSrc, "Raw application %d's event list is low,so resume working thread.\n", id_);
    }
    return m;
}

DWORD RawApplication::QueuedCount() {
    GRAINLIB::WAutoLock lk(&lock_);
    return static_cast<DWORD>(messages_.size());
}

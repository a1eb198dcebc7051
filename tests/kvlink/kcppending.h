// Bytes a KCP control block still holds for sending: queued and in flight.
#pragma once

#include <cstdint>

#include "kcp/ikcp.h"

inline uint64_t PendingBytes(const ikcpcb* kcp) {
    uint64_t sum = 0;
    for (const auto* q : {&kcp->snd_queue, &kcp->snd_buf}) {
        for (const KcpSegment& s : *q) {
            sum += s.data.size();
        }
    }
    return sum;
}

// Arbitrary datagrams into a KCP control block configured as a session's,
// which also has data of its own in flight (so acknowledgements, una and
// window fields act on something).
//
// Input: one byte of options (bit 0 stream mode, bit 1 a small receive
// window), then records of a 16-bit little-endian length and that many bytes,
// each one datagram. A record cut short by the end of the input is fed as it is.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "kcp/ikcp.h"
#include "kcp/kcpchannel.h"

namespace {

int CheckOutput(const uint8_t*, int len, ikcpcb* kcp, void*) {
    if (len <= 0 || static_cast<uint32_t>(len) > kcp->mtu) {
        std::abort();
    }
    return 0;
}

void CheckCount(const ikcpcb* kcp) {
    uint64_t pending = 0;
    for (const auto* q : {&kcp->snd_queue, &kcp->snd_buf}) {
        for (const KcpSegment& s : *q) {
            pending += s.data.size();
        }
    }
    if (pending != kcp->unacked_bytes) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint32_t now = 1000;
    CKcpChannel channel([&now] { return now; });
    channel.Create(nullptr, CheckOutput);
    ikcpcb* kcp = channel.Kcp();
    const uint8_t options = size > 0 ? data[0] : 0;
    if (options & 1) {
        kcp->stream = 1;
    }
    if (options & 2) {
        ikcp_wndsize(kcp, 4, 4);
    }
    std::vector<uint8_t> outgoing(5000, 0xA5);
    channel.Send(outgoing.data(), 5000);
    channel.Send(outgoing.data(), 10);
    now += 10;
    channel.Update();

    size_t pos = size > 0 ? 1 : 0;
    std::vector<uint8_t> buf;
    while (pos < size) {
        size_t len = data[pos++];
        if (pos < size) {
            len |= static_cast<size_t>(data[pos++]) << 8;
        }
        if (len > size - pos) {
            len = size - pos;
        }
        // An exactly sized copy, so that a read past the datagram is caught.
        std::vector<uint8_t> datagram(data + pos, data + pos + len);
        pos += len;
        ikcp_input(kcp, datagram.empty() ? nullptr : datagram.data(), static_cast<long>(datagram.size()));
        for (int n; (n = ikcp_peeksize(kcp)) >= 0;) {
            buf.resize(static_cast<size_t>(n) + 1);
            if (ikcp_recv(kcp, buf.data(), static_cast<int>(buf.size())) != n) {
                std::abort();
            }
        }
        CheckCount(kcp);
        now += 7;
        channel.Update();
        CheckCount(kcp);
    }
    return 0;
}

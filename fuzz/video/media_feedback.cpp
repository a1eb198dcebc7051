// The feedback readers of the datagram path: the input is a run of
// datagrams, each a 2-byte little-endian length and its bytes. Each is read
// as a datagram that may end in a transport number (which must then be the
// datagram's last 4 bytes), the number goes to the arrival log, reports and
// requests go to the sender's log (which holds a few datagrams of its own),
// pieces to a joiner that waits for resends; the log's own reports must read
// back, and the estimator's rate stays within its floor and ceiling.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "medley/mediadatagram.h"
#include "medley/mediafeedback.h"
#include "medley/mediaframe.h"
#include "medley/ratecontrol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    medley::DatagramJoiner joiner(true);
    medley::ArrivalLog arrivals;
    medley::SendLog sent;
    medley::RateEstimator rate(300000, 60000, 1000000);
    int64_t now = 0;
    for (int i = 0; i < 16; ++i) sent.Sent(std::string(100, 'x'), i % 2 == 0, now);
    size_t at = 0;
    while (size - at >= 2) {
        const size_t n = std::min<size_t>(data[at] | data[at + 1] << 8, size - at - 2);
        const uint8_t* datagram = data + at + 2;
        at += 2 + n;
        now += 7000;
        medley::DatagramToken token;
        medley::MediaFrameHead head;
        const uint8_t* payload = nullptr;
        int64_t transport = -1;
        if (!medley::ParseDatagram(datagram, n, &token, &head, &payload, &transport)) continue;
        const size_t end = static_cast<size_t>(payload - datagram) + head.length + (transport >= 0 ? 4 : 0);
        if (end != n || transport > 0xFFFFFFFFll) std::abort();
        if (transport >= 0) arrivals.Take(static_cast<uint32_t>(transport), now);
        if (head.fourcc == medley::kFourCCFeedback) {
            std::vector<medley::FeedbackPacket> packets;
            if (sent.Read(payload, head.length, &packets)) rate.OnReport(packets, now);
        } else if (head.fourcc == medley::kFourCCNack) {
            std::string again;
            for (uint32_t s : medley::ParseNacks(payload, head.length)) sent.Resend(s, now, &again);
        } else if (head.fourcc == medley::kFourCCFragment) {
            std::string whole;
            medley::MediaFrameHead picture;
            if (joiner.Take(head, payload, &whole, &picture) &&
                (picture.length + medley::kMediaFrameHeadSize != whole.size() ||
                 !medley::IsPictureFourCC(picture.fourcc)))
                std::abort();
        }
        if (rate.Bps() < 60000 || rate.Bps() > 1000000) std::abort();
        // What the arrival log writes, a sender reads.
        std::string report;
        if (arrivals.Report(now, &report)) {
            medley::SendLog any;
            std::vector<medley::FeedbackPacket> packets;
            if (!any.Read(reinterpret_cast<const uint8_t*>(report.data()), static_cast<uint32_t>(report.size()),
                          &packets))
                std::abort();
        }
        std::string nacks;
        if (arrivals.Nacks(now, &nacks) &&
            medley::ParseNacks(reinterpret_cast<const uint8_t*>(nacks.data()), static_cast<uint32_t>(nacks.size()))
                .empty())
            std::abort();
    }
    return 0;
}

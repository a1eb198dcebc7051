// A simulated datagram link for KCP tests: seeded loss, duplication and
// per-datagram delay (which reorders), driven by a simulated millisecond clock.
#pragma once

#include <cstdint>
#include <map>
#include <random>
#include <vector>

struct KcpLinkProfile {
    double loss = 0;
    double duplicate = 0;
    uint32_t minDelay = 20;
    uint32_t maxDelay = 20;
};

class KcpSimLink {
public:
    KcpSimLink(const KcpLinkProfile& profile, uint32_t seed, const uint32_t* now)
        : profile_(profile), rng_(seed), now_(now) {}

    void Send(const uint8_t* data, int len) {
        ++sent_;
        if (len > maxDatagram_) {
            maxDatagram_ = len;
        }
        if (Chance(profile_.loss)) {
            return;
        }
        const int copies = Chance(profile_.duplicate) ? 2 : 1;
        for (int i = 0; i < copies; ++i) {
            std::uniform_int_distribution<uint32_t> delay(profile_.minDelay, profile_.maxDelay);
            inFlight_.emplace(*now_ + delay(rng_), std::vector<uint8_t>(data, data + len));
        }
    }

    // Hands every datagram due by now to `deliver`, earliest first.
    template <typename F>
    void DeliverDue(F&& deliver) {
        while (!inFlight_.empty() && static_cast<int32_t>(inFlight_.begin()->first - *now_) <= 0) {
            std::vector<uint8_t> datagram = std::move(inFlight_.begin()->second);
            inFlight_.erase(inFlight_.begin());
            deliver(datagram.data(), datagram.size());
        }
    }

    void Clear() { inFlight_.clear(); }
    int sent() const { return sent_; }
    int maxDatagram() const { return maxDatagram_; }

private:
    bool Chance(double p) { return p > 0 && std::uniform_real_distribution<double>(0, 1)(rng_) < p; }

    KcpLinkProfile profile_;
    std::mt19937 rng_;
    const uint32_t* now_;
    std::multimap<uint32_t, std::vector<uint8_t>> inFlight_;
    int sent_ = 0;
    int maxDatagram_ = 0;
};

// A simulated datagram link for KCP tests: seeded loss, duplication and
// per-datagram delay (which reorders), driven by a simulated millisecond clock.
#pragma once

#include <cstdint>
#include <map>
#include <random>
#include <vector>

// Models one direction of a datagram link. Send draws loss, then duplication, then a delay for
// each copy, all from one seeded generator, and files the copies in m_inFlight by due time;
// DeliverDue hands over those whose time has come. The time is read through a pointer, so the
// caller's clock variable must outlive the link, and nothing arrives until the caller moves it on
// and calls DeliverDue.
struct KcpLinkProfile {
    double loss = 0;
    double duplicate = 0;
    uint32_t minDelay = 20;
    uint32_t maxDelay = 20;
};

class KcpSimLink {
public:
    KcpSimLink(const KcpLinkProfile& profile, uint32_t seed, const uint32_t* now)
        : m_profile(profile), m_rng(seed), m_now(now) {}

    void Send(const uint8_t* data, int len) {
        // Counted and measured before the loss draw, so both figures include datagrams that never
        // arrive.
        ++m_sent;
        if (len > m_maxDatagram) {
            m_maxDatagram = len;
        }
        if (Chance(m_profile.loss)) {
            return;
        }
        const int copies = Chance(m_profile.duplicate) ? 2 : 1;
        for (int i = 0; i < copies; ++i) {
            std::uniform_int_distribution<uint32_t> delay(m_profile.minDelay, m_profile.maxDelay);
            m_inFlight.emplace(*m_now + delay(m_rng), std::vector<uint8_t>(data, data + len));
        }
    }

    // Hands every datagram due by now to `deliver`, earliest first.
    template <typename F>
    void DeliverDue(F&& deliver) {
        while (!m_inFlight.empty() && static_cast<int32_t>(m_inFlight.begin()->first - *m_now) <= 0) {
            std::vector<uint8_t> datagram = std::move(m_inFlight.begin()->second);
            // Erased before the callback runs, so deliver may itself call Send on this link
            // without disturbing the loop.
            m_inFlight.erase(m_inFlight.begin());
            deliver(datagram.data(), datagram.size());
        }
    }

    void Clear() { m_inFlight.clear(); }
    int sent() const { return m_sent; }
    int maxDatagram() const { return m_maxDatagram; }

private:
    bool Chance(double p) { return p > 0 && std::uniform_real_distribution<double>(0, 1)(m_rng) < p; }

    KcpLinkProfile m_profile;
    std::mt19937 m_rng;
    const uint32_t* m_now;
    std::multimap<uint32_t, std::vector<uint8_t>> m_inFlight;
    int m_sent = 0;
    int m_maxDatagram = 0;
};

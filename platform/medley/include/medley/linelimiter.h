// Keeps a flood of one kind of log line out of the log file: each kind (the
// caller's key, a format text) has a bucket of kBurst lines that refills one
// line every kRefillMs. Lines over it are held back and counted; the next
// line of that kind let through says how many were. Times are the caller's
// clock (milliseconds, wrapping).
//
// Header-only; not thread-safe (the owner locks).
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>

namespace medley {

class LineLimiter {
public:
    static constexpr uint32_t kBurst = 5;
    static constexpr uint32_t kRefillMs = 2000;

    // Whether a line of kind may go now; when it may and lines of that kind
    // were held back since the last that went, *suppressed is their count
    // (else 0).
    bool Admit(const std::string& kind, uint32_t now, uint64_t* suppressed) {
        *suppressed = 0;
        auto found = m_buckets.find(kind);
        if (found == m_buckets.end()) {
            if (m_buckets.size() >= kMaxKinds) m_buckets.erase(m_buckets.begin());
            found = m_buckets.emplace(kind, Bucket{kBurst, now, 0}).first;
        }
        Bucket& b = found->second;
        const uint32_t refills = (now - b.refilledMs) / kRefillMs;
        if (refills > 0) {
            b.tokens = std::min<uint32_t>(kBurst, b.tokens + std::min<uint32_t>(refills, kBurst));
            b.refilledMs += refills * kRefillMs;
        }
        if (b.tokens == 0) {
            ++b.held;
            return false;
        }
        --b.tokens;
        *suppressed = b.held;
        b.held = 0;
        return true;
    }

private:
    // Kinds are the program's own format texts: few; the bound only guards.
    static constexpr size_t kMaxKinds = 256;
    struct Bucket {
        uint32_t tokens;
        uint32_t refilledMs;
        uint64_t held;
    };
    std::map<std::string, Bucket> m_buckets;
};

}  // namespace medley

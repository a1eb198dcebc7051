#include "video/nearestrowsampler.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VELMORA_SAMPLER_SSSE3 1
#endif

namespace {

#ifdef VELMORA_SAMPLER_SSSE3
bool canShuffle() {
    static const bool can = __builtin_cpu_supports("ssse3");
    return can;
}

__attribute__((target("ssse3"))) void shuffleRow(const uint8_t* line, uint8_t* out, const int* firsts, const int* bases,
                                                 const uint8_t* masks, size_t groups) {
    for (size_t g = 0; g < groups; ++g) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + bases[g]));
        const __m128i mask = _mm_loadu_si128(reinterpret_cast<const __m128i*>(masks + 16 * g));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + firsts[g]), _mm_shuffle_epi8(bytes, mask));
    }
}
#else
bool canShuffle() { return false; }
#endif

}  // namespace

void NearestRowSampler::build(const std::vector<int>& positions, int length) {
    if (length == m_length && positions == m_positions) return;
    m_positions = positions;
    m_length = length;
    m_firsts.clear();
    m_bases.clear();
    m_masks.clear();
    m_shuffle = canShuffle() && length >= 16;
    if (!m_shuffle) return;
    const int n = static_cast<int>(positions.size());
    for (int i = 0; i < n;) {
        // Loaded from the first pick on, or from the row's last 16 bytes
        // near its end, so that no byte past the row is read.
        const int base =
            positions[static_cast<size_t>(i)] < length - 16 ? positions[static_cast<size_t>(i)] : length - 16;
        int count = 0;
        while (i + count < n && count < 16 && positions[static_cast<size_t>(i + count)] - base < 16 &&
               positions[static_cast<size_t>(i + count)] >= base)
            ++count;
        m_firsts.push_back(i);
        m_bases.push_back(base);
        for (int k = 0; k < 16; ++k)
            m_masks.push_back(k < count ? static_cast<uint8_t>(positions[static_cast<size_t>(i + k)] - base) : 0x80);
        i += count;
    }
}

void NearestRowSampler::sample(const uint8_t* line, uint8_t* out) const {
#ifdef VELMORA_SAMPLER_SSSE3
    if (m_shuffle) {
        // Groups in order: a group's spare bytes are overwritten by the next.
        shuffleRow(line, out, m_firsts.data(), m_bases.data(), m_masks.data(), m_firsts.size());
        return;
    }
#endif
    const size_t n = m_positions.size();
    for (size_t i = 0; i < n; ++i) out[i] = line[m_positions[i]];
}

/*
 * Turns a list of byte positions into a plan that is replayed on row after row. build() picks the
 * widest shuffle allowed and cuts the positions into groups, each with an output index, a window
 * offset and shuffle bytes; sample() hands these three arrays to the matching shuffle or, without
 * groups, copies byte by byte. build() has to run first, and the rows need the length it was
 * given.
 */
#include "video/nearestrowsampler.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VELMORA_SAMPLER_X86 1
#endif

namespace {

#ifdef VELMORA_SAMPLER_X86
bool cpuHasWindow16() {
    static const bool can = __builtin_cpu_supports("ssse3");
    return can;
}

bool cpuHasWindow128() {
    static const bool can =
        __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi");
    return can;
}

// The target attribute compiles this one function for SSSE3, so it may run only where
// cpuHasWindow16() is true.
__attribute__((target("ssse3"))) void shuffle16(const uint8_t* line, uint8_t* out, const int* firsts, const int* bases,
                                                const uint8_t* masks, size_t groups) {
    for (size_t g = 0; g < groups; ++g) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + bases[g]));
        const __m128i mask = _mm_loadu_si128(reinterpret_cast<const __m128i*>(masks + 16 * g));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + firsts[g]), _mm_shuffle_epi8(bytes, mask));
    }
}

__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void shuffle128(const uint8_t* line, uint8_t* out,
                                                                       const int* firsts, const int* bases,
                                                                       const uint8_t* masks, size_t groups) {
    for (size_t g = 0; g < groups; ++g) {
        const uint8_t* window = line + bases[g];
        const __m512i low = _mm512_loadu_si512(window);
        const __m512i high = _mm512_loadu_si512(window + 64);
        const __m512i picks = _mm512_loadu_si512(masks + 64 * g);
        // Index bits 0 to 5 pick the byte and bit 6 the half: 70 takes byte 6 of high.
        _mm512_storeu_si512(out + firsts[g], _mm512_permutex2var_epi8(low, picks, high));
    }
}
#else
// Without x86 both say no, so build() settles on Way::Bytes.
bool cpuHasWindow16() { return false; }
bool cpuHasWindow128() { return false; }
#endif

}  // namespace

void NearestRowSampler::build(const std::vector<int>& positions, int length) {
    if (length == m_length && positions == m_positions) return;
    m_positions = positions;
    m_length = length;
    m_firsts.clear();
    m_bases.clear();
    m_masks.clear();
    // A row shorter than the window would make length - window negative and the load leave the
    // row.
    if (m_widest == Way::Window128 && cpuHasWindow128() && length >= 128)
        m_way = Way::Window128;
    else if (m_widest != Way::Bytes && cpuHasWindow16() && length >= 16)
        m_way = Way::Window16;
    else
        m_way = Way::Bytes;
    if (m_way == Way::Bytes) return;
    const int window = m_way == Way::Window128 ? 128 : 16;
    // A group writes 16 or 64 bytes: at most that many picks.
    const int most = m_way == Way::Window128 ? 64 : 16;
    // Unused shuffle bytes: zero from the 16-byte shuffle; the 128-byte one
    // has no zeroing, and the next group or the slack takes what it writes.
    const uint8_t unused = m_way == Way::Window128 ? 0 : 0x80;
    const int n = static_cast<int>(positions.size());
    for (int i = 0; i < n;) {
        // Loaded from the first pick on, or from the row's last window near
        // its end, so that no byte past the row is read.
        const int first = positions[static_cast<size_t>(i)];
        // With length 100 and window 16, a first pick of 90 gets base 84 and shuffle byte 6.
        const int base = first < length - window ? first : length - window;
        int count = 0;
        // The first pick always fits its window, so count is at least 1 and the outer loop
        // advances; a later pick below base or past the window opens a new group. Positions 0, 3,
        // 6 and so on to 18 in 16-byte windows split after 15.
        while (i + count < n && count < most && positions[static_cast<size_t>(i + count)] - base < window &&
               positions[static_cast<size_t>(i + count)] >= base)
            ++count;
        m_firsts.push_back(i);
        m_bases.push_back(base);
        for (int k = 0; k < most; ++k)
            m_masks.push_back(k < count ? static_cast<uint8_t>(positions[static_cast<size_t>(i + k)] - base) : unused);
        i += count;
    }
}

void NearestRowSampler::sample(const uint8_t* line, uint8_t* out) const {
    // Groups in order: a group's spare bytes are overwritten by the next.
#ifdef VELMORA_SAMPLER_X86
    if (m_way == Way::Window128) {
        shuffle128(line, out, m_firsts.data(), m_bases.data(), m_masks.data(), m_firsts.size());
        return;
    }
    if (m_way == Way::Window16) {
        shuffle16(line, out, m_firsts.data(), m_bases.data(), m_masks.data(), m_firsts.size());
        return;
    }
#endif
    const size_t n = m_positions.size();
    for (size_t i = 0; i < n; ++i) out[i] = line[m_positions[i]];
}

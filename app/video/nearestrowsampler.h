// NearestRowSampler: picks given bytes of a row, the same ones for every row
// of a plane (the nearest-pixel columns of a picture drawn smaller). Where
// the CPU can shuffle bytes, neighbouring picks are taken a group at a time:
// one load of a window of the row and one shuffle per group, instead of one
// load and store per byte. The widest shuffle the CPU has is used: 128-byte
// windows (AVX-512 VBMI), else 16-byte windows (SSSE3), else byte by byte.
//
// Thread: any; one sampler is used by one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class NearestRowSampler {
public:
    // Bytes sample() may write past the last pick.
    static constexpr size_t kSlack = 64;

    // The widest way of sampling allowed; the CPU may allow less.
    enum class Way { Bytes, Window16, Window128 };
    explicit NearestRowSampler(Way widest = Way::Window128) : m_widest(widest) {}

    // For output i the byte positions[i] of rows of `length` bytes; every
    // position lies in [0, length). Does nothing when already built so.
    void build(const std::vector<int>& positions, int length);
    // out needs positions.size() + kSlack bytes; the bytes past the picks
    // are overwritten with anything.
    void sample(const uint8_t* line, uint8_t* out) const;
    // The way build() chose.
    Way way() const { return m_way; }

private:
    Way m_widest;
    Way m_way = Way::Bytes;
    std::vector<int> m_positions;
    int m_length = -1;
    // Per group of picks: its first output index, the row offset its window
    // is loaded from, and its shuffle bytes (16 or 64).
    std::vector<int> m_firsts;
    std::vector<int> m_bases;
    std::vector<uint8_t> m_masks;
};

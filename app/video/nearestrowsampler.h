// NearestRowSampler: picks given bytes of a row, the same ones for every row
// of a plane (the nearest-pixel columns of a picture drawn smaller). Where
// the CPU can shuffle bytes, the picks are done sixteen source bytes at a
// time: a group of neighbouring picks that lie within 16 bytes of the row
// is one load and one shuffle, instead of one load and store per byte.
//
// Thread: any; one sampler is used by one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class NearestRowSampler {
public:
    // Bytes sample() may write past the last pick.
    static constexpr size_t kSlack = 16;

    // For output i the byte positions[i] of rows of `length` bytes; every
    // position lies in [0, length). Does nothing when already built so.
    void build(const std::vector<int>& positions, int length);
    // out needs positions.size() + kSlack bytes; the bytes past the picks
    // are overwritten with anything.
    void sample(const uint8_t* line, uint8_t* out) const;

private:
    std::vector<int> m_positions;
    int m_length = -1;
    // Per group of picks: its first output index, the row offset its 16
    // bytes are loaded from, and 16 shuffle bytes.
    std::vector<int> m_firsts;
    std::vector<int> m_bases;
    std::vector<uint8_t> m_masks;
    bool m_shuffle = false;
};

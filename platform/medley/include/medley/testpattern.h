// The test-pattern camera's picture: an 8 x 8 grid of black and white
// blocks, the top four rows the sender's user id and the bottom four the
// frame counter (most significant bit first, row by row). The blocks are
// coarse, so the code reads back from any scaled copy of at least 8 x 8
// pixels. Header-only; any thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace medley {

constexpr int kPatternGrid = 8;

inline bool PatternBit(uint32_t user, uint32_t frame, int row, int col) {
    const int bit = 31 - ((row % 4) * kPatternGrid + col);
    return (((row < 4 ? user : frame) >> bit) & 1u) != 0;
}

// Draws the pattern into planar 4:2:0 planes (chroma (w+1)/2 x (h+1)/2).
inline void DrawTestPattern(uint8_t* y, uint8_t* u, uint8_t* v, int width, int height, uint32_t user, uint32_t frame) {
    if (width <= 0 || height <= 0) return;
    for (int r = 0; r < height; ++r) {
        const int row = r * kPatternGrid / height;
        uint8_t* line = y + static_cast<size_t>(r) * width;
        for (int c = 0; c < width; ++c) line[c] = PatternBit(user, frame, row, c * kPatternGrid / width) ? 235 : 16;
    }
    const size_t chroma = static_cast<size_t>((width + 1) / 2) * static_cast<size_t>((height + 1) / 2);
    for (size_t i = 0; i < chroma; ++i) {
        u[i] = 128;
        v[i] = 128;
    }
}

// Reads the code back from 32-bit pixels (0xAARRGGBB); false when the
// picture is too small. stride in pixels.
inline bool ReadTestPattern(const uint32_t* pixels, int width, int height, size_t stride, uint32_t* user,
                            uint32_t* frame) {
    if (!pixels || width < kPatternGrid || height < kPatternGrid) return false;
    uint32_t words[2] = {0, 0};
    for (int row = 0; row < kPatternGrid; ++row)
        for (int col = 0; col < kPatternGrid; ++col) {
            const int x = (2 * col + 1) * width / (2 * kPatternGrid);
            const int yy = (2 * row + 1) * height / (2 * kPatternGrid);
            const uint32_t p = pixels[static_cast<size_t>(yy) * stride + static_cast<size_t>(x)];
            const int green = (p >> 8) & 0xFF;
            words[row / 4] = (words[row / 4] << 1) | (green > 128 ? 1u : 0u);
        }
    *user = words[0];
    *frame = words[1];
    return true;
}

}  // namespace medley

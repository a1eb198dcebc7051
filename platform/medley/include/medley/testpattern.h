// The test-pattern camera's picture: an 8 x 8 grid of black and white
// blocks, the top four rows the sender's user id and the bottom four the
// frame counter (most significant bit first, row by row). The blocks are
// coarse, so the code reads back from any scaled copy of at least 8 x 8
// pixels. Header-only; any thread.
#pragma once

#include <cmath>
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

// The pattern with motion over it: a texture scrolling both ways and a
// coloured ball going round. Neither moves a pixel across the middle grey,
// so the code reads back as from the still pattern.
inline void DrawMovingTestPattern(uint8_t* y, uint8_t* u, uint8_t* v, int width, int height, uint32_t user,
                                  uint32_t frame) {
    DrawTestPattern(y, u, v, width, height, user, frame);
    if (width <= 0 || height <= 0) return;
    // One period of a triangle wave, -16 to 16.
    const auto wave = [](int at) {
        const int t = at & 63;
        return (t < 32 ? t : 64 - t) - 16;
    };
    const double turn = static_cast<double>(frame);
    const int cx = width / 2 + static_cast<int>(width / 3 * std::sin(turn * 0.07));
    const int cy = height / 2 + static_cast<int>(height / 3 * std::cos(turn * 0.05));
    const int radius = height / 8 > 2 ? height / 8 : 2;
    const int cw = (width + 1) / 2;
    for (int r = 0; r < height; ++r) {
        uint8_t* line = y + static_cast<size_t>(r) * width;
        const int across = wave(r + 2 * static_cast<int>(frame));
        for (int c = 0; c < width; ++c) {
            int value = line[c] + across + wave(c * 3 / 2 + 3 * static_cast<int>(frame));
            const bool inBall = (c - cx) * (c - cx) + (r - cy) * (r - cy) <= radius * radius;
            if (inBall) value += line[c] > 128 ? -50 : 50;
            line[c] = static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
            if (inBall && r % 2 == 0 && c % 2 == 0) {
                const size_t at = static_cast<size_t>(r / 2) * cw + static_cast<size_t>(c / 2);
                u[at] = 90;
                v[at] = 200;
            }
        }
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

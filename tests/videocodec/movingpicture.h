// Synthetic pictures for the video codec tests and benchmarks: a camera-like
// scene that moves (a textured background panning, a bright box crossing it,
// a little sensor noise) and a desktop-like screen (flat windows, text-like
// strokes) with an optional window dragged across it. Deterministic: picture
// n is the same on every run.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace videotest {

inline size_t I420Bytes(int w, int h) {
    return static_cast<size_t>(w) * h + 2 * static_cast<size_t>((w + 1) / 2) * ((h + 1) / 2);
}

// A scene that pans 2 pixels a picture with a box moving across it.
inline std::vector<uint8_t> MovingScene(int w, int h, int n) {
    std::vector<uint8_t> p(I420Bytes(w, h));
    const int cw = (w + 1) / 2;
    const int ch = (h + 1) / 2;
    uint8_t* y = p.data();
    uint8_t* u = y + static_cast<size_t>(w) * h;
    uint8_t* v = u + static_cast<size_t>(cw) * ch;
    const int pan = 2 * n;
    uint32_t noise = 0x9E3779B9u * static_cast<uint32_t>(n + 1);
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            const double x = c + pan;
            double value = 110 + 50 * std::sin(x / 23.0) * std::cos(r / 31.0) + 25 * std::sin((x + r) / 9.0);
            noise = noise * 1664525u + 1013904223u;
            value += static_cast<int>(noise >> 29) - 3;  // a camera's grain, +-3
            y[static_cast<size_t>(r) * w + c] = static_cast<uint8_t>(value < 16 ? 16 : value > 235 ? 235 : value);
        }
    for (int r = 0; r < ch; ++r)
        for (int c = 0; c < cw; ++c) {
            u[static_cast<size_t>(r) * cw + c] = static_cast<uint8_t>(128 + 30 * std::sin((c + n) / 17.0));
            v[static_cast<size_t>(r) * cw + c] = static_cast<uint8_t>(128 + 30 * std::cos(r / 13.0));
        }
    // The box: a quarter of the height, crossing in about eight seconds.
    const int side = h / 4;
    const int bx = (n * 5) % (w - side > 0 ? w - side : 1);
    const int by = h / 3 + static_cast<int>(h / 6 * std::sin(n / 10.0));
    for (int r = by; r < by + side && r < h; ++r)
        for (int c = bx; c < bx + side && c < w; ++c)
            y[static_cast<size_t>(r) * w + c] = static_cast<uint8_t>(((r - by) / 8 + (c - bx) / 8) % 2 ? 220 : 60);
    return p;
}

// A desktop: a backdrop, two windows with text-like rows; with moving set,
// a third window whose left edge is at x = 8 n.
inline std::vector<uint8_t> Desktop(int w, int h, int n, bool moving) {
    std::vector<uint8_t> p(I420Bytes(w, h));
    const int cw = (w + 1) / 2;
    const int ch = (h + 1) / 2;
    uint8_t* y = p.data();
    uint8_t* u = y + static_cast<size_t>(w) * h;
    uint8_t* v = u + static_cast<size_t>(cw) * ch;
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) y[static_cast<size_t>(r) * w + c] = static_cast<uint8_t>(60 + r * 40 / h);
    for (size_t i = 0; i < static_cast<size_t>(cw) * ch; ++i) {
        u[i] = 150;
        v[i] = 110;
    }
    auto window = [&](int x0, int y0, int ww, int wh, int seed) {
        for (int r = y0; r < y0 + wh && r < h; ++r)
            for (int c = x0; c < x0 + ww && c < w; ++c) {
                if (r < 0 || c < 0) continue;
                uint8_t value = 235;
                if (r - y0 < 24) value = 90;  // title bar
                // Text rows: strokes 2 pixels wide in lines of 14.
                else if ((r - y0) % 14 < 9 && (c - x0) % 7 < 2 && ((c - x0) / 7 * 31 + (r - y0) / 14 * 17 + seed) % 5)
                    value = 30;
                y[static_cast<size_t>(r) * w + c] = value;
                if (r % 2 == 0 && c % 2 == 0) {
                    u[static_cast<size_t>(r / 2) * cw + c / 2] = 128;
                    v[static_cast<size_t>(r / 2) * cw + c / 2] = 128;
                }
            }
    };
    window(w / 10, h / 10, w / 2, h / 2, 1);
    window(w / 2, h / 3, w / 3, h / 2, 2);
    if (moving) window((8 * n) % w, h / 5, w / 3, h / 3, 3);
    return p;
}

}  // namespace videotest

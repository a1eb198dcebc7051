// The input of the stream fuzz targets: one byte per cut length (0 ends the
// cut list), then the stream. The stream is also given cut into pieces of
// those lengths in turn (one byte each when the list is empty).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/wintypes.h"

struct CutInput {
    std::vector<BYTE> stream;
    std::vector<std::vector<BYTE>> pieces;
};

inline CutInput SplitCutInput(const uint8_t* data, size_t size) {
    size_t at = 0;
    std::vector<size_t> cuts;
    while (at < size && data[at] != 0 && cuts.size() < 4096) {
        cuts.push_back(data[at++]);
    }
    if (at < size) {
        ++at;  // the list's end marker
    }
    CutInput in;
    in.stream.assign(data + at, data + size);
    for (size_t pos = 0, i = 0; pos < in.stream.size(); ++i) {
        const size_t n = cuts.empty() ? 1 : cuts[i % cuts.size()];
        const size_t take = n < in.stream.size() - pos ? n : in.stream.size() - pos;
        in.pieces.emplace_back(in.stream.begin() + pos, in.stream.begin() + pos + take);
        pos += take;
    }
    return in;
}

// A point of a whiteboard page in page coordinates, shared by the model and
// the network side.
#pragma once

#include <cstdint>

namespace velmora {

struct WBPoint {
    int32_t x = 0;
    int32_t y = 0;
};

inline bool operator==(const WBPoint& a, const WBPoint& b) { return a.x == b.x && a.y == b.y; }
inline bool operator!=(const WBPoint& a, const WBPoint& b) { return !(a == b); }

}  // namespace velmora

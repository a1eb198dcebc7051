// The annotation colours: twelve fixed 0x00BBGGRR values (lowest byte red),
// indexed 1 to 12 by the colour buttons.
#pragma once

#include <cstdint>

namespace markcolors {

constexpr int kCount = 12;
// Index 0 is unused: indices run 1 to 12.
constexpr uint32_t kMarkColors[kCount + 1] = {0,          0x000000FF, 0x00CC6600, 0x00009900, 0x00FF00FF,
                                              0x000099CC, 0x00FFFF33, 0x00000000, 0x00000066, 0x000066FF,
                                              0x0000FF54, 0x00FFFFFF, 0x0000FFF6};

// The first index whose colour is `colour`, or 0 for a colour outside the
// table.
constexpr int indexOfColor(uint32_t colour) {
    for (int i = 1; i <= kCount; ++i)
        if (kMarkColors[i] == colour) return i;
    return 0;
}

}  // namespace markcolors

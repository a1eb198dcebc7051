// The main program's tool codes and 0x00BBGGRR colours turned into the
// model's tool types and packed RGBA colours, and back.
#pragma once

#include <cstdint>

#include "wbmodel/wbtypes.h"

namespace velmora {

inline int WBToolFromCode(uint32_t code) {
    switch (code) {
        case 7:
            return WBTool_Pen;
        case 8:
            return WBTool_Marker;
        case 1:
            return WBTool_Select;
        case 19:
            return WBTool_Drag;
        case 2:
            return WBTool_Erase;
        default:
            return WBTool_None;
    }
}

inline uint32_t WBToolToCode(int type) {
    switch (type) {
        case WBTool_Pen:
            return 7;
        case WBTool_Marker:
            return 8;
        case WBTool_Select:
            return 1;
        case WBTool_Drag:
            return 19;
        case WBTool_Erase:
            return 2;
        default:
            return 0;
    }
}

// 0x00BBGGRR, opaque.
inline WBColor WBColorFromBgr(uint32_t bgr) {
    return {static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF), static_cast<int>((bgr >> 16) & 0xFF),
            255};
}

// Packed RGBA to 0x00BBGGRR (alpha dropped).
inline uint32_t WBColorToBgr(int rgba) {
    const WBColor c = WBColor::FromPacked(rgba);
    return static_cast<uint32_t>(c.red) | (static_cast<uint32_t>(c.green) << 8) | (static_cast<uint32_t>(c.blue) << 16);
}

}  // namespace velmora

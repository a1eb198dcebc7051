// Records shared by the whiteboard model, its Qt presentation and its network
// side: colours, pens, points, rectangles, notifications and the type codes.
#pragma once

#include <cstdint>
#include <string>

namespace velmora {

// Wide strings of the model are UTF-16.
using WBString = std::u16string;

struct WBColor {
    int red = 0;
    int green = 0;
    int blue = 0;
    int alpha = 255;

    // Red in bits 24-31, green 16-23, blue 8-15, alpha 0-7.
    int Packed() const {
        return static_cast<int>((static_cast<uint32_t>(red & 0xFF) << 24) |
                                (static_cast<uint32_t>(green & 0xFF) << 16) |
                                (static_cast<uint32_t>(blue & 0xFF) << 8) | static_cast<uint32_t>(alpha & 0xFF));
    }
    static WBColor FromPacked(int rgba) {
        const uint32_t v = static_cast<uint32_t>(rgba);
        return {static_cast<int>(v >> 24), static_cast<int>((v >> 16) & 0xFF), static_cast<int>((v >> 8) & 0xFF),
                static_cast<int>(v & 0xFF)};
    }
};

struct WBPen {
    int lineWidth = 1;
    WBColor color;
    int lineStyle = 0;  // 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot, 5 custom
    bool fill = false;
};

struct WBPoint {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const WBPoint& o) const { return x == o.x && y == o.y; }
    bool operator!=(const WBPoint& o) const { return !(*this == o); }
};

struct WBRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

enum WBNotifyType : int32_t {
    WBNotify_ScrollBy = 1,
    WBNotify_ObjectDone = 2,
    WBNotify_ObjectChanged = 3,
    WBNotify_Pointer = 4,
    WBNotify_ScrollRate = 5,
    WBNotify_ObjectErased = 6,
};

struct WBNotifyMsg {
    int32_t docId = 0;
    int32_t type = 0;
    int64_t p1 = 0;
    int64_t p2 = 0;
};

enum WBToolType : int32_t {
    WBTool_None = 0,
    WBTool_Pen = 1,
    WBTool_Marker = 2,
    WBTool_Select = 3,
    WBTool_Drag = 4,
    WBTool_Erase = 5,
};

enum WBObjectType : int32_t {
    WBObject_Path = 0,
    WBObject_Line = 1,
    WBObject_Indicator = 2,
    WBObject_MarkPath = 3,
};

// Default page size.
constexpr int kWBDefaultPageWidth = 800;
constexpr int kWBDefaultPageHeight = 1024;

// Limits on what a board may hold, whoever asks: pages per document, a page's
// side, a view's side, and the zoom range in percent (-1 fit width and -2 fit
// page besides).
constexpr int kWBMaxPages = 100;
constexpr int kWBMaxPageSide = 4096;
constexpr int kWBMaxViewSide = 8192;
constexpr int kWBMinZoom = 10;
constexpr int kWBMaxZoom = 400;

inline int WBClampPageSide(int side) { return side < 1 ? 1 : (side > kWBMaxPageSide ? kWBMaxPageSide : side); }
inline int WBClampViewSide(int side) { return side < 1 ? 1 : (side > kWBMaxViewSide ? kWBMaxViewSide : side); }
// Percent values are brought into 10-400; -1, -2 and values below 1 are left
// for the caller (0 means "no change" on the wire).
inline int WBClampZoom(int zoom) {
    return zoom < 1 ? zoom : (zoom < kWBMinZoom ? kWBMinZoom : (zoom > kWBMaxZoom ? kWBMaxZoom : zoom));
}

}  // namespace velmora

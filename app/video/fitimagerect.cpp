/*
 * Computes, in coordinates that start at 0,0, where an image lands inside an area; the widget
 * overload only adds a null check and passes the widget's rectangle on.
 */
#include "video/fitimagerect.h"

#include <QWidget>
#include <cmath>

bool fitImageRect(const QRect& area, int imageWidth, int imageHeight, QRect& out) {
    const QRect r(0, 0, area.width(), area.height());
    if (r.height() == 0) {
        out = QRect(0, 0, 0, 0);
        return false;
    }
    out = r;
    // Leaves before the divisions below, with out already set to the whole rectangle.
    if (imageWidth == 0 || imageHeight == 0) return false;
    const float ri = static_cast<float>(imageWidth) / static_cast<float>(imageHeight);
    const float ra = static_cast<float>(r.width()) / static_cast<float>(r.height());
    if (std::fabs(ra - ri) / ri < 0.1f) return true;
    // The relatively wider image keeps the full width: 1920x1080 in 400x300 gives ratios 1.78 and
    // 1.33, so sh is 225 and the top 37.
    if (ri > ra) {
        const int sh = static_cast<int>(std::ceil(static_cast<float>(r.width()) * static_cast<float>(imageHeight) /
                                                  static_cast<float>(imageWidth)));
        out = QRect(r.x(), r.y() + (r.height() - sh) / 2, r.width(), sh);
    } else {
        const int sw = static_cast<int>(std::ceil(static_cast<float>(r.height()) * ri));
        out = QRect(r.x() + (r.width() - sw) / 2, r.y(), sw, r.height());
    }
    return true;
}

bool fitImageRect(const QWidget* widget, int imageWidth, int imageHeight, QRect& out) {
    if (!widget) {
        out = QRect(0, 0, 0, 0);
        return false;
    }
    return fitImageRect(widget->rect(), imageWidth, imageHeight, out);
}

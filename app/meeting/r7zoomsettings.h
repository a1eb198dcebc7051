// The Bramble device camera's zoom settings the zoom preview keeps: the
// picture rectangle inside a 230 x 174 preview and the resolution text
// "w*h". Read with their defaults until the camera settings page writes
// them.
//
// Thread: the UI thread.
#pragma once

#include <QRect>
#include <QString>

namespace R7ZoomSettings {

constexpr int kPreviewWidth = 230;
constexpr int kPreviewHeight = 174;

QRect pictureRect();   // default (0, 0, 230, 174)
QString resolution();  // default "1280*720"
// Back to the defaults (a new meeting window).
void reset();

// The device's zoom values for a picture rectangle: scaling, x and y in
// 1/10000 of the preview; a width outside 1..230 counts as 230.
struct Zoom {
    int scaling, x, y;
};
Zoom zoomFor(const QRect& picture);

}  // namespace R7ZoomSettings

#include "meeting/r7zoomsettings.h"

#include "meeting/r7zoomdemo.h"

// The values are the camera settings page's (R7ZoomDemo): one store, one
// scaling formula.
namespace R7ZoomSettings {

QRect pictureRect() { return R7ZoomDemo::storedRect(); }

QString resolution() { return R7ZoomDemo::storedResolution(); }

void reset() { R7ZoomDemo::resetZoomSetting(); }

Zoom zoomFor(const QRect& picture) {
    const int width = picture.width() >= 1 && picture.width() <= kPreviewWidth ? picture.width() : kPreviewWidth;
    const int x = qBound(0, picture.x(), kPreviewWidth);
    const int y = qBound(0, picture.y(), kPreviewHeight);
    return {R7ZoomDemo::scalingOf(kPreviewWidth, width), R7ZoomDemo::permyriad(x, kPreviewWidth),
            R7ZoomDemo::permyriad(y, kPreviewHeight)};
}

}  // namespace R7ZoomSettings

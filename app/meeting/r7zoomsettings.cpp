#include "meeting/r7zoomsettings.h"

#include <QSettings>

namespace R7ZoomSettings {

namespace {
const char kPicture[] = "picGeometry";
const char kResolution[] = "resolution";
const QRect kDefaultPicture(0, 0, kPreviewWidth, kPreviewHeight);
}  // namespace

QRect pictureRect() {
    const QRect r = QSettings().value(QLatin1String(kPicture), kDefaultPicture).toRect();
    return r.isValid() ? r : kDefaultPicture;
}

QString resolution() { return QSettings().value(QLatin1String(kResolution), QStringLiteral("1280*720")).toString(); }

void reset() {
    QSettings settings;
    settings.setValue(QLatin1String(kPicture), kDefaultPicture);
    settings.setValue(QLatin1String(kResolution), QStringLiteral("1280*720"));
}

Zoom zoomFor(const QRect& picture) {
    const int width = picture.width() >= 1 && picture.width() <= kPreviewWidth ? picture.width() : kPreviewWidth;
    const int x = qBound(0, picture.x(), kPreviewWidth);
    const int y = qBound(0, picture.y(), kPreviewHeight);
    return {kPreviewWidth * 100 / width, x * 10000 / kPreviewWidth, y * 10000 / kPreviewHeight};
}

}  // namespace R7ZoomSettings

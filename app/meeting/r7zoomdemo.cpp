/*
 * Keeps the camera preview's picture rectangle, zoom and resolution in QSettings and converts the
 * rectangle to device values. Nothing is cached: each read opens the settings again and falls back
 * to the default for a missing key.
 */
#include "meeting/r7zoomdemo.h"

#include <QSettings>

namespace {

// Renaming a key makes values stored earlier unreachable, and reads then give the defaults.
const QString kPicture = QStringLiteral("picGeometry");
const QString kZoom = QStringLiteral("r7VideoZoom");
const QString kResolution = QStringLiteral("resolution");
const QString kDefaultResolution = QStringLiteral("1280*720");

QRect defaultRect() { return QRect(0, 0, R7ZoomDemo::kPreviewWidth, R7ZoomDemo::kPreviewHeight); }

}  // namespace

void R7ZoomDemo::resetZoomSetting() { store(defaultRect(), 0, kDefaultResolution); }

QRect R7ZoomDemo::storedRect() {
    QSettings settings(QStringLiteral("Velmora"), QString());
    return settings.value(kPicture, defaultRect()).toRect();
}

int R7ZoomDemo::storedZoom() {
    QSettings settings(QStringLiteral("Velmora"), QString());
    return settings.value(kZoom, 0).toInt();
}

QString R7ZoomDemo::storedResolution() {
    QSettings settings(QStringLiteral("Velmora"), QString());
    return settings.value(kResolution, kDefaultResolution).toString();
}

void R7ZoomDemo::store(const QRect& rect, int zoom, const QString& resolution) {
    QSettings settings(QStringLiteral("Velmora"), QString());
    settings.setValue(kPicture, rect);
    settings.setValue(kZoom, zoom);
    // A device-style "1920,1080" is stored as "1920*1080", the form ResolutionText::parseStar
    // reads.
    QString text = resolution;
    settings.setValue(kResolution, text.replace(QLatin1Char(','), QLatin1Char('*')));
}

// A stored rectangle at (23, 87) with width 115 gives x 1000, y 5000 and scaling 200.
void R7ZoomDemo::storedDeviceZoom(int& x, int& y, int& scaling, QString& resolution) {
    const QRect r = storedRect();
    x = permyriad(r.x(), kPreviewWidth);
    y = permyriad(r.y(), kPreviewHeight);
    scaling = scalingOf(kPreviewWidth, r.width());
    resolution = storedResolution();
}

int R7ZoomDemo::scalingOf(int previewWidth, int rectWidth) {
    if (previewWidth <= 0 || rectWidth <= 0) return 100;
    // The division drops the fraction: 230 over 150 gives 153.
    return static_cast<int>(100LL * previewWidth / rectWidth);
}

int R7ZoomDemo::permyriad(int value, int size) {
    // The 64-bit factor below keeps the product from overflowing int, which it would for values
    // above 214748.
    if (size <= 0) return 0;
    return static_cast<int>(10000LL * value / size);
}

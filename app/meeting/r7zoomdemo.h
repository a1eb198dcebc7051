// R7ZoomDemo: the stored zoom of the Bramble device camera ("picGeometry",
// "r7VideoZoom", "resolution" in the Qt settings of the organization
// "Velmora") and the device values they give. One scaling formula serves the
// stored and the current rectangle: 100 x preview width / rectangle width,
// 100 for a width of 0 or less (a stored width of 0 reads as the preview's).
//
// Thread: the UI thread.
#pragma once

#include <QRect>
#include <QString>

class R7ZoomDemo {
public:
    static constexpr int kPreviewWidth = 230;
    static constexpr int kPreviewHeight = 174;

    // Writes the defaults: (0, 0, 230, 174), zoom 0, "1280*720".
    static void resetZoomSetting();
    // The stored device values (x and y in 1/10000 of the preview, scaling
    // in percent) and the stored resolution text ("w*h").
    static void storedDeviceZoom(int& x, int& y, int& scaling, QString& resolution);

    static QRect storedRect();
    static int storedZoom();
    static QString storedResolution();
    static void store(const QRect& rect, int zoom, const QString& resolution);

    // 100 x previewWidth / rectWidth; 100 when either is 0 or less.
    static int scalingOf(int previewWidth, int rectWidth);
    // value x 10000 / size; 0 when size is 0 or less.
    static int permyriad(int value, int size);
};

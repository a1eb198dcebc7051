/*
 * Holds the mask rectangle in members and leaves storage and arithmetic to the static functions of
 * R7ZoomDemo. Setters emit even for an unchanged value. The device's view of the rectangle is
 * derived on demand from the mask members and m_width and m_height, so nothing has to be refreshed
 * after a setter.
 */
#include "settings/r7zoomimpl.h"

#include <QRect>

#include "meeting/r7zoomdemo.h"

R7ZoomImpl::R7ZoomImpl(QObject* parent) : QObject(parent) {}

R7ZoomImpl::~R7ZoomImpl() = default;

void R7ZoomImpl::setMaskX(int value) {
    m_maskX = value;
    emit maskXChanged(value);
}
void R7ZoomImpl::setMaskY(int value) {
    m_maskY = value;
    emit maskYChanged(value);
}
void R7ZoomImpl::setMaskWidth(int value) {
    m_maskWidth = value;
    emit maskWidthChanged(value);
}
void R7ZoomImpl::setMaskHeight(int value) {
    m_maskHeight = value;
    emit maskHeightChanged(value);
}
void R7ZoomImpl::setMaskZoom(int value) {
    m_maskZoom = value;
    emit maskZoomChanged(value);
}
void R7ZoomImpl::setHeight(int value) {
    m_height = value;
    emit heightChanged(value);
}
void R7ZoomImpl::setWidth(int value) {
    m_width = value;
    emit widthChanged(value);
}

bool R7ZoomImpl::load() {
    const QRect r = R7ZoomDemo::storedRect();
    setMaskX(r.x());
    setMaskY(r.y());
    setMaskWidth(r.width());
    setMaskHeight(r.height());
    setMaskZoom(R7ZoomDemo::storedZoom());
    return true;
}

bool R7ZoomImpl::save() { return true; }

bool R7ZoomImpl::reset() { return true; }

QString R7ZoomImpl::savedResolution() const { return R7ZoomDemo::storedResolution(); }

// The rectangle comes from the members but the zoom from the argument; m_maskZoom is neither read
// nor changed here.
void R7ZoomImpl::saveZoomSettings(int zoom, const QString& resolution) {
    R7ZoomDemo::store(QRect(m_maskX, m_maskY, m_maskWidth, m_maskHeight), zoom, resolution);
}

int R7ZoomImpl::xPermyriad() const { return R7ZoomDemo::permyriad(m_maskX, m_width); }

int R7ZoomImpl::yPermyriad() const { return R7ZoomDemo::permyriad(m_maskY, m_height); }

// With a width of 230, a mask width of 115 gives 200.
int R7ZoomImpl::scaling() const { return R7ZoomDemo::scalingOf(m_width, m_maskWidth); }

// Compares derived device values, so a new width or height counts as a change even when the mask
// stays put.
bool R7ZoomImpl::isZoomChanged() const {
    int x = 0, y = 0, s = 0;
    QString resolution;
    R7ZoomDemo::storedDeviceZoom(x, y, s, resolution);
    return x != xPermyriad() || y != yPermyriad() || s != scaling();
}

/*
 * Keeps one picture behind a mutex: setImage() replaces it, and requestImage() reads it through
 * image().
 */
#include "video/vlvideoprovider.h"

#include <QDebug>
#include <QMutexLocker>

#include "shell/logcategories.h"
#include "shell/uithread.h"

VlVideoProvider::VlVideoProvider(ImageType type, Flags flags) : QQuickImageProvider(type, flags) {}

VlVideoProvider::~VlVideoProvider() = default;

void VlVideoProvider::setImage(const QImage& image) {
    VL_ASSERT_UI_THREAD();
    QMutexLocker lock(&m_mutex);
    m_image = image;
}

QImage VlVideoProvider::image() const {
    QMutexLocker lock(&m_mutex);
    return m_image;
}

QImage VlVideoProvider::requestImage(const QString&, QSize* size, const QSize&) {
    // Working on one copy keeps the reported size and the returned picture in step even if
    // setImage runs meanwhile.
    const QImage copy = image();
    if (copy.isNull()) qCDebug(lcVideo) << "requestImage m_img.isNull";
    if (size) *size = copy.size();
    return copy;
}

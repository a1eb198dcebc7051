/*
 * Feeds video frames to QML through an image provider and works out the size to draw them at. This
 * object owns the provider until attachEngine() registers it; from then on the engine does, and
 * once the engine is destroyed setFrame() drops its frames. calcRanderRegRegion() works from the
 * frame size that setFrame() recorded.
 */
#include "settings/vlvideopreviewimpl.h"

#include <QQmlEngine>
#include <cmath>

#include "shell/coreservices.h"
#include "video/vlvideoprovider.h"

VlVideoPreviewImpl::VlVideoPreviewImpl(QObject* parent) : QObject(parent), m_provider(new VlVideoProvider) {
    if (QQmlEngine* engine = CoreServices::qmlEngine()) attachEngine(engine);
}

VlVideoPreviewImpl::~VlVideoPreviewImpl() {
    if (m_engine) {
        // Only our own provider is taken out; the engine deletes it.
        if (m_engine->imageProvider(m_providerId) == m_provider) m_engine->removeImageProvider(m_providerId);
    } else if (!m_providerGone) {
        delete m_provider;
    }
}

void VlVideoPreviewImpl::setProviderId(const QString& id) {
    m_providerId = id;
    emit providerIdChanged(id);
}

void VlVideoPreviewImpl::attachEngine(QQmlEngine* engine) {
    if (!engine || m_engine || m_providerGone) return;
    // An id already in use is left to its provider; ours then stays unregistered and is deleted by
    // the destructor.
    if (engine->imageProvider(m_providerId) != nullptr) return;
    engine->addImageProvider(m_providerId, m_provider);
    m_engine = engine;
    connect(engine, &QObject::destroyed, this, [this] { m_providerGone = true; });
}

void VlVideoPreviewImpl::setFrame(const QImage& frame) {
    if (frame.isNull() || m_providerGone) return;
    if (m_imageWidth != frame.width()) {
        m_imageWidth = frame.width();
        emit imageWidthChanged(m_imageWidth);
    }
    if (m_imageHeight != frame.height()) {
        m_imageHeight = frame.height();
        emit imageHeightChanged(m_imageHeight);
    }
    // Stored before the signal, so an image request made in answer to it finds the new frame.
    m_provider->setImage(frame);
    emit refreshVideoProviw();
}

bool VlVideoPreviewImpl::calcRanderRegRegion(int recWidth, int recHeight) {
    if (m_imageWidth == 0 || m_imageHeight == 0 || recWidth <= 0 || recHeight <= 0) return false;
    const float r = static_cast<float>(m_imageWidth) / static_cast<float>(m_imageHeight);
    const float a = static_cast<float>(recWidth) / static_cast<float>(recHeight);
    int width = recWidth;
    int height = recHeight;
    // Shapes less than 10% apart fill the whole area, slightly stretched. A 1280x720 frame (1.78)
    // fills 400x240 (1.67), but in 400x300 (1.33) it becomes 400x225.
    if (std::fabs(a - r) / r >= 0.1f) {
        if (r > a) {
            width = recWidth;
            height = static_cast<int>(std::ceil(static_cast<double>(recWidth) * m_imageHeight / m_imageWidth));
        } else {
            width = static_cast<int>(std::ceil(recHeight * r));
            height = recHeight;
        }
    }
    if (m_randerWidth != width) {
        m_randerWidth = width;
        emit randerWidthChanged(width);
    }
    if (m_randerHeight != height) {
        m_randerHeight = height;
        emit randerHeightChanged(height);
    }
    return true;
}

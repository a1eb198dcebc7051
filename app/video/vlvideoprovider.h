// VlVideoProvider: an image provider that holds one picture and hands a copy
// of it to every request, whatever the identifier and size asked for. The QML
// engine owns a registered provider; setImage and requests run on the UI
// thread (the picture is guarded all the same, as Quick may ask from its
// loader thread).
//
// Thread: the UI thread (requests from any thread).
#pragma once

#include <QImage>
#include <QMutex>
#include <QQuickImageProvider>

class VlVideoProvider : public QQuickImageProvider {
public:
    explicit VlVideoProvider(ImageType type = QQuickImageProvider::Image, Flags flags = Flags());
    ~VlVideoProvider() override;

    void setImage(const QImage& image);
    QImage image() const;

    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;

private:
    mutable QMutex m_mutex;
    QImage m_image;
};

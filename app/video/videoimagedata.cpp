#include "video/videoimagedata.h"

#include <libyuv/convert_argb.h>

#include <QMetaObject>
#include <QMutexLocker>
#include <ctime>
#include <mutex>

#include "medley/mediaframe.h"
#include "video/videoimagedatamgr.h"

namespace {

std::mutex g_clockLock;
VideoImageData::Clock g_clock;

}  // namespace

void VideoImageData::setClock(Clock clock) {
    std::lock_guard<std::mutex> lock(g_clockLock);
    g_clock = std::move(clock);
}

int64_t VideoImageData::now() {
    std::lock_guard<std::mutex> lock(g_clockLock);
    return g_clock ? g_clock() : static_cast<int64_t>(std::time(nullptr));
}

VideoImageData::VideoImageData() : QObject(nullptr) { setLastUseTime(now()); }

VideoImageData::~VideoImageData() = default;

VideoImageData* VideoImageData::create() {
    auto* holder = new VideoImageData();  // owned by the collector from here on
    VideoImageDataMgr::getInstance()->collect(holder);
    return holder;
}

int64_t VideoImageData::currentTime() const { return now(); }

int VideoImageData::frameCallback(void* userData, const BITMAPINFOHEADER* info, const BYTE* data, DWORD size) {
    auto* holder = static_cast<VideoImageData*>(userData);
    if (!holder) return 0;
    QMutexLocker lock(&holder->m_mutex);
    holder->setLastUseTime(now());
    if (!info || !data || size == 0) return 0;
    holder->convert(*info, data, size);
    return 0;
}

void VideoImageData::convert(const BITMAPINFOHEADER& info, const BYTE* data, DWORD size) {
    const int w = info.biWidth;
    const int h = info.biHeight;
    // The render manager is outside code: a size it should never send, or
    // data shorter than the planes of that size, is refused.
    if (w <= 0 || h <= 0 || w > medley::kMaxFrameSide || h > medley::kMaxFrameSide || size < medley::I420Size(w, h)) {
        ++m_rejected;
        return;
    }
    m_frameWidth = w;
    m_frameHeight = h;
    const int chromaStride = (w + 1) / 2;
    const size_t chromaSize = static_cast<size_t>(chromaStride) * static_cast<size_t>((h + 1) / 2);
    const BYTE* y = data;
    const BYTE* first = data + static_cast<size_t>(w) * static_cast<size_t>(h);
    const BYTE* second = first + chromaSize;
    const BYTE* u = info.biCompression == FOURCC_YV12 ? second : first;
    const BYTE* v = info.biCompression == FOURCC_YV12 ? first : second;

    // Reuse a target that no tile holds any more; else make a new one.
    QImage* target = nullptr;
    for (QImage& image : m_pool)
        if (!image.isNull() && image.width() == w && image.height() == h && image.isDetached()) {
            target = &image;
            break;
        }
    if (!target) {
        for (QImage& image : m_pool)
            if (image.isNull() || image.isDetached()) {
                target = &image;
                break;
            }
        if (!target) target = &m_pool[0];
        *target = QImage(w, h, QImage::Format_RGB32);
        if (target->isNull()) {
            ++m_rejected;
            return;
        }
    }
    libyuv::I420ToARGB(y, w, u, chromaStride, v, chromaStride, target->bits(), target->bytesPerLine(), w, h);
    ++m_converted;
    if (m_hasPending) {
        ++m_dropped;
        m_pending = *target;
        return;
    }
    m_pending = *target;
    m_hasPending = true;
    QMetaObject::invokeMethod(
        this, [this] { deliver(); }, Qt::QueuedConnection);
}

void VideoImageData::deliver() {
    QImage image;
    {
        QMutexLocker lock(&m_mutex);
        image = m_pending;
        m_pending = QImage();
        m_hasPending = false;
    }
    if (!image.isNull()) emit updateImage(image);
}

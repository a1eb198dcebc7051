#include "video/videoimagedata.h"

#include <libyuv/convert_argb.h>
#include <libyuv/scale.h>
#include <libyuv/scale_argb.h>

#include <QMetaObject>
#include <QMutexLocker>
#include <algorithm>
#include <ctime>
#include <mutex>

#include "medley/mediaframe.h"
#include "video/fitimagerect.h"
#include "video/videoimagedatamgr.h"

namespace {

const QString kFrameSizeKey = QStringLiteral("FrameSize");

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
    int chromaStride = (w + 1) / 2;
    const size_t chromaSize = static_cast<size_t>(chromaStride) * static_cast<size_t>((h + 1) / 2);
    const BYTE* y = data;
    const BYTE* first = data + static_cast<size_t>(w) * static_cast<size_t>(h);
    const BYTE* second = first + chromaSize;
    const BYTE* u = info.biCompression == FOURCC_YV12 ? second : first;
    const BYTE* v = info.biCompression == FOURCC_YV12 ? first : second;

    const QSize out = convertSize(w, h);
    const int ow = out.width();
    const int oh = out.height();

    // Reuse a target that no tile holds any more; else make a new one.
    QImage* target = nullptr;
    for (QImage& image : m_pool)
        if (!image.isNull() && image.width() == ow && image.height() == oh && image.isDetached()) {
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
        *target = QImage(ow, oh, QImage::Format_RGB32);
        if (target->isNull()) {
            ++m_rejected;
            return;
        }
    }
    // Smaller than the frame: halve with a 2x2 box while the half is still
    // at least the size shown (exact and cheap, and it averages away the
    // detail that plain subsampling would alias), convert, and take the
    // last step of less than 2:1 by nearest pixels. libyuv's filters for
    // arbitrary ratios cost more here than converting the whole frame.
    const BYTE* sy = y;
    const BYTE* su = u;
    const BYTE* sv = v;
    int sw = w;
    int sh = h;
    int lumaStride = w;
    int halfIndex = 0;
    while (sw / 2 >= ow && sh / 2 >= oh) {
        // An odd side is still averaged whole (slower, but rare: cameras
        // send even sizes), so that nothing is cut off.
        const int hw = sw / 2;
        const int hh = sh / 2;
        const int hc = (hw + 1) / 2;
        const size_t hy = static_cast<size_t>(hw) * static_cast<size_t>(hh);
        const size_t hcs = static_cast<size_t>(hc) * static_cast<size_t>((hh + 1) / 2);
        std::vector<uint8_t>& half = m_half[halfIndex];
        halfIndex ^= 1;  // never write the planes being read
        half.resize(hy + 2 * hcs);
        libyuv::I420Scale(sy, lumaStride, su, chromaStride, sv, chromaStride, sw, sh, half.data(), hw, half.data() + hy,
                          hc, half.data() + hy + hcs, hc, hw, hh, libyuv::kFilterBox);
        sy = half.data();
        su = half.data() + hy;
        sv = half.data() + hy + hcs;
        sw = hw;
        sh = hh;
        lumaStride = hw;
        chromaStride = hc;
    }
    if (sw == ow && sh == oh) {
        libyuv::I420ToARGB(sy, lumaStride, su, chromaStride, sv, chromaStride, target->bits(), target->bytesPerLine(),
                           ow, oh);
    } else {
        const int argbStride = sw * 4;
        m_argb.resize(static_cast<size_t>(argbStride) * static_cast<size_t>(sh));
        libyuv::I420ToARGB(sy, lumaStride, su, chromaStride, sv, chromaStride, m_argb.data(), argbStride, sw, sh);
        libyuv::ARGBScale(m_argb.data(), argbStride, sw, sh, target->bits(), target->bytesPerLine(), ow, oh,
                          libyuv::kFilterNone);
    }
    target->setText(kFrameSizeKey, QStringLiteral("%1x%2").arg(w).arg(h));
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

void VideoImageData::setViewSize(DWORD viewer, const QSize& size) {
    QMutexLocker lock(&m_viewLock);
    m_views.insert(viewer, size);
}

void VideoImageData::removeView(DWORD viewer) {
    QMutexLocker lock(&m_viewLock);
    m_views.remove(viewer);
}

QSize VideoImageData::convertSize(int w, int h) const {
    QMutexLocker lock(&m_viewLock);
    if (m_views.isEmpty()) return QSize(w, h);
    int ow = 0;
    int oh = 0;
    for (const QSize& view : m_views) {
        QRect shown;
        fitImageRect(QRect(QPoint(0, 0), view), w, h, shown);
        ow = std::max(ow, shown.width());
        oh = std::max(oh, shown.height());
    }
    // Shown at the frame's size or larger somewhere, or nowhere yet: the
    // frame's own pixels.
    if (ow >= w || oh >= h || ow <= 0 || oh <= 0) return QSize(w, h);
    return QSize(ow, oh);
}

QSize VideoImageData::frameSize(const QImage& image) {
    const QString text = image.text(kFrameSizeKey);
    const int x = text.indexOf('x');
    if (x > 0) {
        bool okW = false;
        bool okH = false;
        const int w = text.leftRef(x).toInt(&okW);
        const int h = text.midRef(x + 1).toInt(&okH);
        if (okW && okH) return QSize(w, h);
    }
    return image.size();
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

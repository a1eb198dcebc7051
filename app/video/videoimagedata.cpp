#include "video/videoimagedata.h"

#include <libyuv/convert_argb.h>

#include <QMetaObject>
#include <QMutexLocker>
#include <algorithm>
#include <cmath>
#include <ctime>
#include <mutex>

#include "medley/mediaframe.h"
#include "shell/uithread.h"
#include "video/fitimagerect.h"
#include "video/nearestrowsampler.h"
#include "video/videoimagedatamgr.h"

namespace {

const QString kFrameSizeKey = QStringLiteral("FrameSize");

// Rows sampled and converted at a time (even, so that a band's chroma rows
// are its own): small enough for the band to stay in the cache.
constexpr int kBandRows = 16;

// For each of `to` pixels the one of `from` it shows when drawn scaled by
// nearest pixels: QPainter's raster steps (16.16 fixed point, truncated
// step, pixel centres), so that a tile of that size shows what the painter
// would make of the whole frame. Kept while the sizes stay (builtFrom);
// true when made anew.
bool samplePositions(int from, int to, int& builtFrom, std::vector<int>& out) {
    if (builtFrom == from && out.size() == static_cast<size_t>(to)) return false;
    builtFrom = from;
    out.resize(static_cast<size_t>(to));
    const int step = static_cast<int>(65536.0 / (static_cast<double>(to) / static_cast<double>(from)));
    quint32 position = static_cast<quint32>(std::ceil(0.5 * step) - 1);
    for (int i = 0; i < to; ++i, position += static_cast<quint32>(step))
        out[static_cast<size_t>(i)] = std::min(static_cast<int>(position >> 16), from - 1);
    return true;
}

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
    VL_ASSERT_UI_THREAD();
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
        m_poolFrameSize[target - m_pool] = QSize();
        if (target->isNull()) {
            ++m_rejected;
            return;
        }
    }
    uchar* pixels = target->bits();
    const int pixelStride = target->bytesPerLine();
    if (ow == w && oh == h) {
        libyuv::I420ToARGB(y, w, u, chromaStride, v, chromaStride, pixels, pixelStride, w, h);
    } else {
        // Smaller than the frame: an I420 picture of the size shown. Its
        // luma is the nearest pixels at the places the painter samples when
        // it draws the whole frame into that rectangle, so the tile shows the
        // same picture and only the pixels shown are read. Its chroma, one
        // sample per 2x2 block of shown pixels as any I420 picture carries,
        // is the frame's chroma under the block's top-left pixel.
        const int cw = (ow + 1) / 2;
        if (samplePositions(w, ow, m_columnsFrom, m_columns)) {
            std::vector<int> chromaColumns(static_cast<size_t>(cw));
            for (size_t i = 0; i < chromaColumns.size(); ++i) chromaColumns[i] = m_columns[2 * i] >> 1;
            m_lumaSampler.build(m_columns, w);
            m_chromaSampler.build(chromaColumns, chromaStride);
        }
        samplePositions(h, oh, m_rowsFrom, m_rows);
        // A band of rows at a time: sampled into a small buffer that stays
        // in the cache and converted from there.
        const size_t bandChroma = static_cast<size_t>(cw) * (kBandRows / 2);
        m_sampled[0].resize(static_cast<size_t>(ow) * kBandRows + NearestRowSampler::kSlack);
        m_sampled[1].resize(bandChroma + NearestRowSampler::kSlack);
        m_sampled[2].resize(bandChroma + NearestRowSampler::kSlack);
        uint8_t* planeY = m_sampled[0].data();
        uint8_t* planeU = m_sampled[1].data();
        uint8_t* planeV = m_sampled[2].data();
        for (int top = 0; top < oh; top += kBandRows) {
            const int rows = std::min(kBandRows, oh - top);
            // Rows in order: a row's spare bytes land where the next goes.
            for (int j = 0; j < rows; ++j) {
                const auto sy = static_cast<size_t>(m_rows[static_cast<size_t>(top + j)]);
                m_lumaSampler.sample(y + sy * static_cast<size_t>(w), planeY + static_cast<size_t>(j) * ow);
            }
            // top is even: the band's chroma rows are its own.
            for (int j = 0; j < (rows + 1) / 2; ++j) {
                const size_t chromaRow = static_cast<size_t>(m_rows[static_cast<size_t>(top + 2 * j)] >> 1) *
                                         static_cast<size_t>(chromaStride);
                const size_t at = static_cast<size_t>(j) * static_cast<size_t>(cw);
                m_chromaSampler.sample(u + chromaRow, planeU + at);
                m_chromaSampler.sample(v + chromaRow, planeV + at);
            }
            libyuv::I420ToARGB(planeY, ow, planeU, cw, planeV, cw, pixels + static_cast<size_t>(top) * pixelStride,
                               pixelStride, ow, rows);
        }
    }
    // The stamp stays with the image: written again only when it changes.
    QSize& stamped = m_poolFrameSize[target - m_pool];
    if (stamped != QSize(w, h)) {
        target->setText(kFrameSizeKey, QStringLiteral("%1x%2").arg(w).arg(h));
        stamped = QSize(w, h);
    }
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

void VideoImageData::releaseFrames() {
    VL_ASSERT_UI_THREAD();
    QMutexLocker lock(&m_mutex);
    for (int i = 0; i < 3; ++i) {
        m_pool[i] = QImage();
        m_poolFrameSize[i] = QSize();
        std::vector<uint8_t>().swap(m_sampled[i]);
    }
    m_pending = QImage();
    m_hasPending = false;
}

bool VideoImageData::holdsFrames() const {
    QMutexLocker lock(&m_mutex);
    for (const QImage& image : m_pool)
        if (!image.isNull()) return true;
    return !m_pending.isNull();
}

void VideoImageData::setViewSize(DWORD viewer, const QSize& size) {
    VL_ASSERT_UI_THREAD();
    QMutexLocker lock(&m_viewLock);
    m_views.insert(viewer, size);
}

void VideoImageData::removeView(DWORD viewer) {
    VL_ASSERT_UI_THREAD();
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
    VL_ASSERT_UI_THREAD();
    QImage image;
    {
        QMutexLocker lock(&m_mutex);
        image = m_pending;
        m_pending = QImage();
        m_hasPending = false;
    }
    if (!image.isNull()) emit updateImage(image);
}

// The frame holder's conversion with whatever a render manager might hand
// it: the first 12 bytes are the width, the height and the FourCC (signed,
// little-endian), the rest the frame data. Nothing may be read past the
// data; a frame that fits converts to an image of its size, and once more,
// for a tile showing it smaller, to an image of the size shown that still
// names the frame's size.
#include <QCoreApplication>
#include <QImage>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "medley/mediaframe.h"
#include "video/videoimagedata.h"
#include "video/videoimagedatamgr.h"

namespace {

constexpr size_t kMaxInput = 1 << 20;

int32_t Read32(const uint8_t* p) {
    uint32_t v = 0;
    std::memcpy(&v, p, 4);
    return static_cast<int32_t>(v);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 12 || size > kMaxInput) return 0;
    static int argc = 1;
    static char name[] = "fuzz_video_frame";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)app;
    BITMAPINFOHEADER info{};
    info.biWidth = Read32(data);
    info.biHeight = Read32(data + 4);
    info.biCompression = static_cast<DWORD>(Read32(data + 8));
    // An exact-size copy, so that a read past the end is caught.
    std::vector<BYTE> frame(data + 12, data + size);
    VideoImageDataMgr* mgr = VideoImageDataMgr::getInstance();
    VideoImageData* holder = mgr->acquire(1);
    const bool fits = info.biWidth > 0 && info.biHeight > 0 && info.biWidth <= medley::kMaxFrameSide &&
                      info.biHeight <= medley::kMaxFrameSide &&
                      frame.size() >= medley::I420Size(info.biWidth, info.biHeight);
    QImage shown;
    QObject::connect(holder, &VideoImageData::updateImage, [&shown](const QImage& img) { shown = img; });
    VideoImageData::frameCallback(holder, &info, frame.empty() ? nullptr : frame.data(),
                                  static_cast<DWORD>(frame.size()));
    QCoreApplication::processEvents();
    if (fits && !frame.empty() && (shown.width() != info.biWidth || shown.height() != info.biHeight)) std::abort();
    if (!fits && !shown.isNull()) std::abort();
    if (fits && !frame.empty()) {
        // A tile a third as wide and a fifth as high as the frame, at least 1 x 1.
        holder->setViewSize(1, QSize(info.biWidth / 3 + 1, info.biHeight / 5 + 1));
        const QSize expected = holder->convertSize(info.biWidth, info.biHeight);
        shown = QImage();
        VideoImageData::frameCallback(holder, &info, frame.data(), static_cast<DWORD>(frame.size()));
        QCoreApplication::processEvents();
        if (shown.size() != expected || expected.width() > info.biWidth || expected.height() > info.biHeight ||
            VideoImageData::frameSize(shown) != QSize(info.biWidth, info.biHeight))
            std::abort();
        holder->removeView(1);
    }
    mgr->release(1);
    mgr->sweep(true);
    return 0;
}

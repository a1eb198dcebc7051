// Reading the test-pattern code back from what a tile shows: its painted
// pixels inside the rectangle the frame is fitted into.
#pragma once

#include <QImage>
#include <QPixmap>
#include <vector>

#include "medley/mediaframe.h"
#include "medley/mediainterfaces.h"
#include "medley/testpattern.h"
#include "video/cvideoui.h"
#include "video/fitimagerect.h"

inline bool ReadShownPattern(CVideoUI* tile, uint32_t* user, uint32_t* frame) {
    QRect shown;
    fitImageRect(tile, tile->frameSize().width(), tile->frameSize().height(), shown);
    const QImage image = tile->grab(shown).toImage().convertToFormat(QImage::Format_RGB32);
    return medley::ReadTestPattern(reinterpret_cast<const uint32_t*>(image.constBits()), image.width(), image.height(),
                                   static_cast<size_t>(image.bytesPerLine() / 4), user, frame);
}

// A 4:2:0 frame of the pattern, with the description a render hands over.
struct PatternPlanes {
    PatternPlanes(int w, int h, uint32_t user, uint32_t frame) : data(medley::I420Size(w, h)) {
        info.biWidth = w;
        info.biHeight = h;
        info.biCompression = FOURCC_I420;
        const size_t y = static_cast<size_t>(w) * static_cast<size_t>(h);
        const size_t c = (data.size() - y) / 2;
        medley::DrawTestPattern(data.data(), data.data() + y, data.data() + y + c, w, h, user, frame);
    }
    BITMAPINFOHEADER info{};
    std::vector<BYTE> data;
};

// Picture size for an upload's record: the size from the picture's header
// (QImageReader), the resolution from the header where the format keeps it
// (PNG pHYs, JPEG JFIF, BMP), and the screen's logical resolution.
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QScreen>
#include <cmath>
#include <cstdint>

#include "cfilemanager.h"

namespace {

// PNG and BMP keep pixels per metre, so multiplying by this gives dots per inch: 3780 per metre
// becomes about 96.01.
constexpr double kInchesPerMeter = 0.0254;
// Only this much of the file is searched, so a resolution stored further in counts as absent and
// ReadImageHeader falls back to a full decode.
constexpr qint64 kHeaderBytes = 64 * 1024;

// Each byte is widened to uint32_t before the shift, because a top byte of 0x80 or more would
// otherwise be shifted into the sign bit of an int.
uint32_t Be32(const unsigned char* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | p[3];
}
uint16_t Be16(const unsigned char* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
uint32_t Le32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// Dots per inch from the first bytes of the file; false when the header
// holds none (or the format is not one of these).
bool HeaderDpi(const QByteArray& head, double* x, double* y) {
    const auto* p = reinterpret_cast<const unsigned char*>(head.constData());
    const size_t n = static_cast<size_t>(head.size());
    static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (n >= 8 && std::equal(kPng, kPng + 8, p)) {
        // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC, hence 12 bytes
        // beyond the data. After the signature, a 13-byte IHDR at 8 puts the next chunk at 8 + 12
        // + 13 = 33.
        size_t at = 8;
        while (at + 12 <= n) {
            const uint32_t len = Be32(p + at);
            const unsigned char* type = p + at + 4;
            if (std::equal(type, type + 4, "IDAT")) return false;
            if (std::equal(type, type + 4, "pHYs") && len == 9 && at + 8 + 9 <= n) {
                const unsigned char* d = p + at + 8;
                if (d[8] != 1) return false;  // aspect ratio only
                *x = Be32(d) * kInchesPerMeter;
                *y = Be32(d + 4) * kInchesPerMeter;
                return *x > 0 && *y > 0;
            }
            // Checked before the step, so that a corrupt huge length cannot wrap the offset where
            // size_t has 32 bits.
            if (len > n) return false;
            at += 12 + static_cast<size_t>(len);
        }
        return false;
    }
    if (n >= 4 && p[0] == 0xFF && p[1] == 0xD8) {
        size_t at = 2;
        while (at + 4 <= n && p[at] == 0xFF) {
            const unsigned char marker = p[at + 1];
            // The segment length counts its own two bytes but not the marker's two. That is why
            // less than 2 is malformed and the step below is 2 + len.
            const size_t len = Be16(p + at + 2);
            if (marker == 0xDA || len < 2) return false;  // image data: no JFIF header before it
            // The comparison covers five bytes, "JFIF" and its terminating zero. A length of at
            // least 14 puts the densities, which end at offset 16 of the segment, inside the
            // checked range.
            if (marker == 0xE0 && len >= 14 && at + 2 + len <= n && std::equal(p + at + 4, p + at + 9, "JFIF")) {
                const unsigned char units = p[at + 11];
                const double dx = Be16(p + at + 12);
                const double dy = Be16(p + at + 14);
                // Unit 1 is dots per inch and unit 2 dots per centimetre, so 118 becomes 299.72.
                // With other units the densities give only an aspect ratio.
                if (units == 1) {
                    *x = dx;
                    *y = dy;
                } else if (units == 2) {
                    *x = dx * 2.54;
                    *y = dy * 2.54;
                } else {
                    return false;
                }
                return *x > 0 && *y > 0;
            }
            at += 2 + len;
        }
        return false;
    }
    // 46 bytes are needed because the vertical resolution occupies offsets 42 to 45.
    if (n >= 46 && p[0] == 'B' && p[1] == 'M') {
        const double dx = static_cast<int32_t>(Le32(p + 38)) * kInchesPerMeter;
        const double dy = static_cast<int32_t>(Le32(p + 42)) * kInchesPerMeter;
        if (dx <= 0 || dy <= 0) return false;
        *x = dx;
        *y = dy;
        return true;
    }
    return false;
}

}  // namespace

void ScreenDpi(double* x, double* y) {
    *x = 96;
    *y = 96;
    // Without an application object the cast yields null, and with a plain QCoreApplication it
    // fails too; both keep 96.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        *x = screen->logicalDotsPerInchX();
        *y = screen->logicalDotsPerInchY();
    }
}

void ScaleToScreen(int* width, int* height, double imageDpiX, double imageDpiY, double screenDpiX, double screenDpiY) {
    // The horizontal resolution alone decides for both sides. On a 96 dpi screen the limit is 120:
    // a picture at exactly 120 stays as it is, while 3000 pixels at 300 dpi become (288000 + 150)
    // / 300 = 960.5, cut to 960.
    if (!(imageDpiX > 1.25 * screenDpiX) || imageDpiY <= 0) return;
    *width = static_cast<int>(std::trunc((*width * screenDpiX + 0.5 * imageDpiX) / imageDpiX));
    *height = static_cast<int>(std::trunc((*height * screenDpiY + 0.5 * imageDpiY) / imageDpiY));
    if (*width <= 0) *width = 400;
    if (*height <= 0) *height = 300;
}

bool ReadImageHeader(const std::string& path, int* width, int* height, double* resolutionX, double* resolutionY) {
    const QString name = QString::fromStdString(path);
    QImageReader reader(name);
    const QSize size = reader.size();
    if (!size.isValid()) return false;
    double dpiX = 96;
    double dpiY = 96;
    QFile file(name);
    QByteArray head;
    if (file.open(QIODevice::ReadOnly)) head = file.read(kHeaderBytes);
    // If the file could not be opened, head is empty and matches no format, so this also leads to
    // the decode below.
    if (!HeaderDpi(head, &dpiX, &dpiY)) {
        // Formats whose resolution is not read above: a full decode.
        QImage image;
        QImageReader full(name);
        if (full.read(&image) && image.dotsPerMeterX() > 0 && image.dotsPerMeterY() > 0) {
            dpiX = image.dotsPerMeterX() * kInchesPerMeter;
            dpiY = image.dotsPerMeterY() * kInchesPerMeter;
        } else {
            // HeaderDpi may have stored a zero before returning false, so the defaults have to be
            // set again here.
            dpiX = dpiY = 96;
        }
    }
    *width = size.width();
    *height = size.height();
    *resolutionX = dpiX;
    *resolutionY = dpiY;
    return true;
}

bool MeasureImageFile(const std::string& path, int* width, int* height) {
    int w = 0;
    int h = 0;
    double dpiX = 96;
    double dpiY = 96;
    // Working on locals leaves the caller's width and height untouched when the header cannot be
    // read.
    if (!ReadImageHeader(path, &w, &h, &dpiX, &dpiY)) return false;
    double screenX = 96;
    double screenY = 96;
    ScreenDpi(&screenX, &screenY);
    ScaleToScreen(&w, &h, dpiX, dpiY, screenX, screenY);
    *width = w;
    *height = h;
    return true;
}

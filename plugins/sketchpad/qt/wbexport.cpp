/*
 * Renders pages into offscreen pixmaps through a temporary draw driver and hands the pixels to
 * libtiff row by row, or lets Qt save a single image as PNG. SaveDocAsTiff carries one TIFF handle
 * and one driver through its page loop; the ok flag ends the row and page loops at the first
 * failure, after which the file is closed and only then removed. Each page gets its previous
 * driver back before its pixels are read, so the document does not keep the export's driver.
 */
#include "wbexport.h"

#include <sys/stat.h>
#include <tiffio.h>

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QString>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "sketchpadlog.h"

using namespace velmora;

namespace wbexport {

// Adding 0.5 turns the truncation of the cast into rounding. For 255 the sum is 65535.5, cut to
// 65535, the largest uint16_t; a larger i would not fit.
uint16_t TransferEntry(int i) {
    if (i <= 0) return 0;
    return static_cast<uint16_t>(std::pow(i / 255.0, 1.0 / 2.2) * 65535.0 + 0.5);
}

namespace {

// Removes what the export wrote, and only a plain file.
void RemoveWritten(const QByteArray& path) {
    // lstat does not follow a symbolic link, so a link, a device or a pipe given as the path stays
    // in place.
    struct stat st {};
    if (::lstat(path.constData(), &st) == 0 && S_ISREG(st.st_mode)) std::remove(path.constData());
}

// Restores a page's own driver when the export is done with it.
struct DriverRestore {
    IPage* page;
    IDrawDriver* previous;
    // Runs at the end of the block that draws the page, also when drawing throws.
    ~DriverRestore() { page->SetDrawDriver(previous); }
};

}  // namespace

bool SaveDocAsTiff(const WBString& path, IDoc* doc, IWhiteBoardPlatformDelegate* delegate) {
    // Checked before TIFFOpen, whose "w" mode truncates an existing file, so a refused call leaves
    // an old file as it was.
    if (!doc || doc->GetPageCount() < 1 || !delegate || path.empty()) return false;
    const QByteArray file =
        QString::fromUtf16(reinterpret_cast<const ushort*>(path.data()), static_cast<int>(path.size())).toUtf8();
    TIFF* tif = TIFFOpen(file.constData(), "w");
    if (!tif) {
        qCWarning(lcSketchpad, "[whiteboard] SaveDocAsTiff: cannot open the file");
        return false;
    }
    std::vector<uint16_t> transfer(256);
    for (int i = 0; i < 256; ++i) transfer[static_cast<size_t>(i)] = TransferEntry(i);
    float refBlackWhite[6] = {0.0f, 255.0f, 0.0f, 255.0f, 0.0f, 255.0f};

    std::unique_ptr<IDrawDriver> driver(delegate->CreateDrawDriver());
    bool ok = true;
    QPainter painter;
    for (int i = 0; ok && i < doc->GetPageCount(); ++i) {
        IPage* page = doc->GetPage(i);
        const int width = page->GetPageWidth();
        const int height = page->GetPageHeight();
        std::unique_ptr<IImage> image(delegate->CreateImage(width, height));
        if (!image || !image->GetPixmap() || image->GetPixmap()->isNull()) {
            ok = false;
            break;
        }
        {
            DriverRestore restore{page, page->GetDrawDriver()};
            page->SetDrawDriver(driver.get());
            if (driver) {
                driver->Init(nullptr, image.get());
                // The page is rendered at its own size, whatever its view's.
                driver->SetScale(1.0f, 1.0f);
            }
            painter.begin(image->GetPixmap());
            painter.setRenderHint(QPainter::Antialiasing);
            painter.fillRect(0, 0, width, height, QColor(255, 255, 255, 255));
            // Ended before DrawAll, since Qt allows only one active painter on a pixmap at a time.
            painter.end();
            page->DrawAll();
        }
        // This format holds one QRgb per pixel, which the cast of the scan lines below relies on.
        const QImage pixels = image->GetPixmap()->toImage().convertToFormat(QImage::Format_RGB32);
        const uint32_t w = static_cast<uint32_t>(pixels.width());
        const uint32_t h = static_cast<uint32_t>(pixels.height());
        // The tags are set anew for each page, because TIFFWriteDirectory starts the next
        // directory with defaults.
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, w);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, h);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 1);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_NONE);
        TIFFSetField(tif, TIFFTAG_REFERENCEBLACKWHITE, refBlackWhite);
        // libtiff takes three tables here because three samples per pixel were set above; at 8
        // bits per sample each table has 256 entries.
        TIFFSetField(tif, TIFFTAG_TRANSFERFUNCTION, transfer.data(), transfer.data(), transfer.data());
        std::vector<uint8_t> row(static_cast<size_t>(w) * 3);
        for (uint32_t y = 0; ok && y < h; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(static_cast<int>(y)));
            for (uint32_t x = 0; x < w; ++x) {
                row[3 * x] = static_cast<uint8_t>(qRed(line[x]));
                row[3 * x + 1] = static_cast<uint8_t>(qGreen(line[x]));
                row[3 * x + 2] = static_cast<uint8_t>(qBlue(line[x]));
            }
            if (TIFFWriteScanline(tif, row.data(), y, 0) < 0) ok = false;
        }
        if (ok && !TIFFWriteDirectory(tif)) ok = false;
    }
    driver.reset();
    TIFFClose(tif);
    if (!ok) {
        qCWarning(lcSketchpad, "[whiteboard] SaveDocAsTiff: the file could not be written");
        RemoveWritten(file);
    }
    return ok;
}

bool SaveAsPng(const WBString& path, IImage* image) {
    if (!image || !image->GetPixmap() || image->GetPixmap()->isNull()) return false;
    const QString file =
        QString::fromUtf16(reinterpret_cast<const ushort*>(path.data()), static_cast<int>(path.size()));
    // Quality -1 selects Qt's default compression.
    return image->GetPixmap()->save(file, "PNG", -1);
}

}  // namespace wbexport

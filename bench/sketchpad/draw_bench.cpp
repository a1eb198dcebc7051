// Whiteboard drawing and export against bare Qt and libtiff.
//
// BM_PenStrokesVersusBarePainter: 1,000 strokes of 100 points through the
// page, the pen tool and its objects, then one paint of the page through the
// QPainter driver, against the same points drawn as bare QPainterPaths with
// the same pen, one painter per path as the driver opens them (goal: at most
// 1.5 times the bare time).
// BM_FivePageExportVersusBare: a five-page board saved as TIFF against the
// same pages painted by bare QPainter and written by libtiff with the same
// tags (goal: at most 1.5 times).
// Each runs interleaved rounds (the order alternating) and prints both
// medians and the median of the per-round ratios.
#include <benchmark/benchmark.h>
#include <tiffio.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "qtwbdrawdriver.h"
#include "qtwbimage.h"
#include "vldoc.h"
#include "vlpage.h"
#include "vlwhiteboard.h"
#include "wbexport.h"

using namespace velmora;

namespace {

// Times whole drawing passes by wall clock: each benchmark hands two callables, which return their
// own milliseconds, to RunInterleaved, which fills the counters. Both sides take their coordinates
// from StrokePoint, and BarePen has to keep the width and colour given to the page's pen, or the
// ratio compares different work. The stroke benchmark builds a new page for every pass, while the
// export benchmark fills a document once and saves it repeatedly. App has to run before the first
// QPixmap or painter, because Qt needs a QGuiApplication for them.
void App() {
    static int argc = 1;
    // Static, because QGuiApplication keeps referring to argc and argv for as long as it lives.
    static char* argv[] = {const_cast<char*>("bench_sketchpad"), nullptr};
    if (QGuiApplication::instance()) return;
    // A platform already set in the environment wins. This has to come before the constructor,
    // which loads the platform plugin.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    new QGuiApplication(argc, argv);
}

double NowMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Sorts a copy, so the caller's order survives. With an even count it returns the upper of the two
// middle values: 1, 2, 3, 4 gives 3.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// Rounds alternate which side runs first; the medians of both sides and of
// the per-round ratios are printed.
template <class Path, class Bare>
void RunInterleaved(benchmark::State& state, Path& pathPass, Bare& barePass) {
    std::vector<double> paths, bares, ratios;
    bool pathFirst = false;
    for (auto _ : state) {
        // The path pass runs exactly once a round: here when it goes first, with its time held in
        // `before`, or after the bare pass otherwise. The first round starts with the bare side.
        const double before = pathFirst ? pathPass() : 0;
        const double bare = barePass();
        const double path = pathFirst ? before : pathPass();
        pathFirst = !pathFirst;
        paths.push_back(path);
        bares.push_back(bare);
        // The median of these need not equal path_ms / bare_ms. Rounds of 10/5, 12/10 and 30/12
        // give ratios 2, 1.2 and 2.5, median 2, while the medians 12 and 10 would give 1.2.
        ratios.push_back(path / bare);
    }
    state.counters["path_ms"] = Median(paths);
    state.counters["bare_ms"] = Median(bares);
    state.counters["ratio"] = Median(ratios);
}

// StrokePoint keeps x within 20 to 779 and y within 20 to 999, so its points lie inside this page.
// A smaller page would have strokes clipped and change the work measured.
constexpr int kPageW = 800;
constexpr int kPageH = 1024;

// Stroke s, point i: a wavy line across the page.
WBPoint StrokePoint(int s, int i) { return {20 + (i * 7 + s * 3) % 760, 20 + (s * 37 + (i * i) % 50) % 980}; }

// The view factories return null and PNG saving reports false, so the board runs without any
// window; draw drivers, images and TIFF export are the parts that do real work.
struct Delegate : IWhiteBoardPlatformDelegate {
    IView* CreateView() override { return nullptr; }
    IContainerView* CreateContainerView() override { return nullptr; }
    IDrawDriver* CreateDrawDriver() override { return new CQtWBDrawDriver; }
    int NewId() override { return 1; }
    bool SaveDocAsTiff(const WBString& path, IDoc* doc) override { return wbexport::SaveDocAsTiff(path, doc, this); }
    bool SaveAsPng(const WBString&, IImage*) override { return false; }
    IImage* CreateImage(int w, int h) override {
        auto* image = new CQtWBImage;
        image->Create(w, h);
        return image;
    }
};

// Width, colour, caps and joins all affect what is rasterised, so a change here or in the pages'
// pen settings has to be made on both sides.
QPen BarePen() {
    QPen pen(QColor(200, 30, 40, 255));
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setWidth(4);
    return pen;
}

void DrawBare(QPixmap& pixmap, int strokes, int points) {
    {
        // The inner scope ends this painter before the loop opens its own, since a paint device
        // takes one active painter at a time.
        QPainter p(&pixmap);
        // A new QPixmap has undefined content, and a reused one still holds the previous pass.
        p.fillRect(0, 0, pixmap.width(), pixmap.height(), Qt::white);
    }
    const QPen pen = BarePen();
    for (int s = 0; s < strokes; ++s) {
        QPainterPath path;
        const WBPoint first = StrokePoint(s, 0);
        path.moveTo(first.x, first.y);
        for (int i = 1; i < points; ++i) {
            const WBPoint pt = StrokePoint(s, i);
            path.lineTo(pt.x, pt.y);
        }
        QPainter p(&pixmap);
        // The hints and the pen are set for each stroke because a new painter starts with default
        // state.
        p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        p.setPen(pen);
        p.drawPath(path);
    }
}

// The page's strokes drawn through the pen tool in page coordinates.
void DrawThroughTool(IPage* page, int strokes, int points) {
    for (int s = 0; s < strokes; ++s) {
        const WBPoint first = StrokePoint(s, 0);
        page->OnMouseDown(first.x, first.y);
        // The press takes point 0 and the release the last point, so the moves cover what lies
        // between. For 100 points that is one press, 98 moves and one release, matching one moveTo
        // and 99 lineTo calls on the bare side.
        for (int i = 1; i < points - 1; ++i) {
            const WBPoint pt = StrokePoint(s, i);
            page->OnMouseMove(pt.x, pt.y);
        }
        const WBPoint last = StrokePoint(s, points - 1);
        page->OnMouseUp(last.x, last.y);
    }
}

// Page and view get the same size, which leaves no scale between them. The line width and colour
// repeat those of BarePen.
std::unique_ptr<CVLPage> MakePage(CVLWhiteBoard* owner) {
    auto page = std::make_unique<CVLPage>();
    page->SetWhiteBoard(owner);
    page->SetPageSize(kPageW, kPageH);
    page->SetViewSize(kPageW, kPageH);
    page->SetPermission(65535);
    page->SetLineWidth(4);
    page->SetPenColor(200, 30, 40, 255);
    page->SetCurTool(WBTool_Pen);
    return page;
}

void BM_PenStrokesVersusBarePainter(benchmark::State& state) {
    App();
    Delegate delegate;
    // Declared after the delegate, so the board is destroyed while the delegate it was given still
    // exists.
    CVLWhiteBoard root;
    root.Init(&delegate, nullptr, kPageW, kPageH);
    const int strokes = 1000;
    const int points = 100;
    QPixmap bareTarget(kPageW, kPageH);
    auto pathPass = [&] {
        // A new page for every pass keeps strokes from piling up between rounds. Building it, the
        // driver and the image stays outside the timed span.
        auto page = MakePage(&root);
        CQtWBDrawDriver driver;
        CQtWBImage image;
        image.Create(kPageW, kPageH);
        const double start = NowMs();
        DrawThroughTool(page.get(), strokes, points);
        driver.Init(nullptr, &image);
        page->SetDrawDriver(&driver);
        {
            // Timed on purpose, because DrawBare clears its pixmap within its own timed span too.
            QPainter p(image.GetPixmap());
            p.fillRect(0, 0, kPageW, kPageH, Qt::white);
        }
        page->DrawAll();
        const double ms = NowMs() - start;
        // Locals are destroyed in reverse order, so the driver goes before the page. Detaching it
        // here keeps the page from holding a pointer to a destroyed driver.
        page->SetDrawDriver(nullptr);
        return ms;
    };
    auto barePass = [&] {
        const double start = NowMs();
        DrawBare(bareTarget, strokes, points);
        return NowMs() - start;
    };
    RunInterleaved(state, pathPass, barePass);
}
// Each iteration is one round of both sides; an odd number gives the median a true middle value.
BENCHMARK(BM_PenStrokesVersusBarePainter)->Iterations(5)->Unit(benchmark::kMillisecond);

void WriteBareTiff(const std::string& file, int pages, int strokesPerPage) {
    TIFF* tif = TIFFOpen(file.c_str(), "w");
    if (!tif) return;
    // The transfer function has one entry for each value of an 8-bit sample, hence 256. Its
    // entries come from the exporter's own function, so both files carry the same curve.
    std::vector<uint16_t> transfer(256);
    for (int i = 0; i < 256; ++i) transfer[static_cast<size_t>(i)] = wbexport::TransferEntry(i);
    // Pairs of black and white reference values, one pair for each of the three channels.
    float ref[6] = {0, 255, 0, 255, 0, 255};
    for (int n = 0; n < pages; ++n) {
        QPixmap pixmap(kPageW, kPageH);
        DrawBare(pixmap, strokesPerPage, 100);
        // Format_RGB32 stores each pixel as one 32-bit QRgb, which the cast of the scan line below
        // depends on.
        const QImage img = pixmap.toImage().convertToFormat(QImage::Format_RGB32);
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(kPageW));
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(kPageH));
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 1);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_NONE);
        TIFFSetField(tif, TIFFTAG_REFERENCEBLACKWHITE, ref);
        TIFFSetField(tif, TIFFTAG_TRANSFERFUNCTION, transfer.data(), transfer.data(), transfer.data());
        // One packed row of 2,400 bytes. Pixel x fills bytes 3x to 3x + 2, so pixel 2 goes into
        // bytes 6, 7 and 8.
        std::vector<uint8_t> row(static_cast<size_t>(kPageW) * 3);
        for (int y = 0; y < kPageH; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
            for (int x = 0; x < kPageW; ++x) {
                row[3 * x] = static_cast<uint8_t>(qRed(line[x]));
                row[3 * x + 1] = static_cast<uint8_t>(qGreen(line[x]));
                row[3 * x + 2] = static_cast<uint8_t>(qBlue(line[x]));
            }
            TIFFWriteScanline(tif, row.data(), static_cast<uint32_t>(y), 0);
        }
        // Finishes this page's directory and starts an empty one, which is why the loop sets all
        // the tags again for each page.
        TIFFWriteDirectory(tif);
    }
    TIFFClose(tif);
}

void BM_FivePageExportVersusBare(benchmark::State& state) {
    App();
    Delegate delegate;
    CVLWhiteBoard root;
    root.Init(&delegate, nullptr, kPageW, kPageH);
    const int pages = 5;
    const int strokes = 50;
    CVLDoc doc;
    doc.SetWhiteBoard(&root);
    for (int n = 0; n < pages; ++n) {
        IPage* page = doc.AddPage(kPageW, kPageH);
        page->SetWhiteBoard(&root);
        page->SetPermission(65535);
        page->Pen()->SetLineWidth(4);
        page->Pen()->SetPenColor(200, 30, 40, 255);
        page->SetCurTool(WBTool_Pen);
        // The point count of 100 is also written out in WriteBareTiff, so the two have to change
        // together.
        DrawThroughTool(page, strokes, 100);
    }
    // The process id keeps the files of runs going on at the same time apart.
    const std::string dir =
        (std::filesystem::temp_directory_path() / ("bench_sketchpad_" + std::to_string(::getpid()))).string();
    const std::string pathFile = dir + "_model.tiff";
    const std::string bareFile = dir + "_bare.tiff";
    const WBString widePath(pathFile.begin(), pathFile.end());
    auto pathPass = [&] {
        const double start = NowMs();
        benchmark::DoNotOptimize(doc.SaveAsTiff(widePath));
        return NowMs() - start;
    };
    auto barePass = [&] {
        const double start = NowMs();
        WriteBareTiff(bareFile, pages, strokes);
        return NowMs() - start;
    };
    RunInterleaved(state, pathPass, barePass);
    // The rounds reuse the same two file names, so removing them once at the end is enough.
    std::remove(pathFile.c_str());
    std::remove(bareFile.c_str());
}
BENCHMARK(BM_FivePageExportVersusBare)->Iterations(9)->Unit(benchmark::kMillisecond);

}  // namespace

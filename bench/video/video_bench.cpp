// Video tiles offscreen: 1, 6 and 25 tiles receiving 1280x720 I420 frames
// through the frame holder (conversion at the size the tile shows, when
// smaller than the frame), the queued signal and the tile's paint, against
// the same number of widgets of the same sizes, on the same background,
// painting ready 1280x720 QImages scaled into the same rectangles; one
// iteration is one frame for every tile and one render of the area. After
// the runs the pairs are printed with the tile size, the median CPU time per
// tile frame over interleaved repetitions, the frames dropped and the ratio of
// the medians (goal <= 1.5x). Also the relayout of 25 and 100 tiles.
//
// Own main: the widgets need a QApplication (offscreen) before any run.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QGridLayout>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../support/pairedruns.h"
#include "medley/mediaframe.h"
#include "medley/testpattern.h"
#include "video/cmultivideoui.h"
#include "video/cvideoui.h"
#include "video/fitimagerect.h"
#include "video/videofakes.h"
#include "video/videoimagedata.h"
#include "video/videoimagedatamgr.h"

namespace {

constexpr int kW = 1280;
constexpr int kH = 720;
const QSize kArea(1920, 1080);

std::vector<uint8_t> Planes(uint32_t user) {
    std::vector<uint8_t> planes(medley::I420Size(kW, kH));
    const size_t y = static_cast<size_t>(kW) * kH;
    const size_t c = (planes.size() - y) / 2;
    medley::DrawTestPattern(planes.data(), planes.data() + y, planes.data() + y + c, kW, kH, user, 1);
    return planes;
}

struct Totals {
    double dropped = 0;
    QSize tile;       // the first tile's size
    QSize converted;  // the size its frames were converted at
    std::vector<QRect> tiles;
};
std::map<std::string, Totals> g_totals;

void BM_Tiles_Holder(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    FakeContainer container;
    container.users.SetLocalUserID(1);
    CMultiVideoUI area;
    area.SetContainer(&container);
    area.resize(kArea);
    area.setLayoutMode(2);
    for (int i = 0; i < n; ++i) {
        container.addUser(100 + i, QString("User %1").arg(i));
        area.addUserVideo(100 + i, 0);
    }
    area.relayout();
    area.grid()->activate();
    const std::vector<uint8_t> planes = Planes(7);
    BITMAPINFOHEADER info{};
    info.biWidth = kW;
    info.biHeight = kH;
    info.biCompression = FOURCC_I420;
    QImage target(kArea, QImage::Format_RGB32);
    std::vector<VideoImageData*> holders;
    for (CVideoUI* t : area.tiles()) holders.push_back(t->frameHolder());
    // Warm-up: the holders' buffers and the tiles' images exist before timing.
    for (int warm = 0; warm < 3; ++warm) {
        for (VideoImageData* h : holders)
            VideoImageData::frameCallback(h, &info, planes.data(), static_cast<DWORD>(planes.size()));
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents();
    }
    for (auto _ : state) {
        for (VideoImageData* h : holders)
            VideoImageData::frameCallback(h, &info, planes.data(), static_cast<DWORD>(planes.size()));
        QCoreApplication::sendPostedEvents();  // the queued signals
        QCoreApplication::sendPostedEvents();
        QPainter painter(&target);
        area.render(&painter);
    }
    double dropped = 0;
    for (VideoImageData* h : holders) dropped += static_cast<double>(h->droppedCount());
    state.counters["dropped"] = dropped;
    state.SetItemsProcessed(state.iterations() * n);
    Totals& totals = g_totals["holder/" + std::to_string(n)];
    totals.dropped = dropped;
    totals.tile = area.tiles().front()->size();
    totals.converted = area.tiles().front()->lastImage().size();
    totals.tiles.clear();
    for (CVideoUI* t : area.tiles()) totals.tiles.push_back(t->geometry());
}

// The baseline: widgets that paint a ready image scaled into the same rectangle.
class ImageTile : public QWidget {
public:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::black);
        QRect r;
        fitImageRect(this, image.width(), image.height(), r);
        p.drawImage(r, image);
    }
    QImage image;
};

// The tiled area's background, as the video area paints it.
class ReadyArea : public QWidget {
public:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(40, 44, 54));
    }
};

void BM_Tiles_ReadyImage(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    ReadyArea area;
    area.resize(kArea);
    auto* grid = new QGridLayout(&area);
    grid->setContentsMargins(1, 1, 1, 1);
    grid->setSpacing(2);
    int c = 1;
    while (c < n / c) ++c;
    if (n % c && c == n / c) ++c;
    std::vector<ImageTile*> tiles;
    for (int i = 0; i < n; ++i) {
        auto* t = new ImageTile;
        grid->addWidget(t, i / c, 2 * (i % c), 1, 2);
        tiles.push_back(t);
    }
    grid->activate();
    QImage ready(kW, kH, QImage::Format_RGB32);
    ready.fill(Qt::gray);
    QImage target(kArea, QImage::Format_RGB32);
    for (auto _ : state) {
        for (ImageTile* t : tiles) {
            t->image = ready;
            t->update();
        }
        QPainter painter(&target);
        area.render(&painter);
    }
    state.SetItemsProcessed(state.iterations() * n);
    Totals& totals = g_totals["ready/" + std::to_string(n)];
    totals.tile = tiles.front()->size();
    totals.converted = ready.size();
    totals.tiles.clear();
    for (ImageTile* t : tiles) totals.tiles.push_back(t->geometry());
}

void BM_Relayout(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    FakeContainer container;
    container.users.SetLocalUserID(1);
    CMultiVideoUI area;
    area.SetContainer(&container);
    area.resize(kArea);
    area.setLayoutMode(2);
    for (int i = 0; i < n; ++i) {
        container.addUser(100 + i, QString("User %1").arg(i));
        area.addUserVideo(100 + i, 0);
    }
    for (auto _ : state) area.relayout();
}

}  // namespace

// Repetitions of both sides run interleaved (see main), so that a change of
// load on this machine falls on both.
BENCHMARK(BM_Tiles_Holder)->Arg(1)->Arg(6)->Arg(25)->Unit(benchmark::kMicrosecond)->MinTime(0.3)->Repetitions(9);
BENCHMARK(BM_Tiles_ReadyImage)->Arg(1)->Arg(6)->Arg(25)->Unit(benchmark::kMicrosecond)->MinTime(0.3)->Repetitions(9);
BENCHMARK(BM_Relayout)->Arg(25)->Arg(100)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    if (!benchpairs::InitializeInterleaved(argc, argv)) return 1;
    // Each repetition's CPU time per tile frame.
    benchpairs::CollectingReporter reporter(true);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%-22s %10s %10s %12s %12s %8s %8s %6s\n", "1280x720 frames", "tile", "converted", "holder (us)",
                "ready (us)", "dropped", "ratio", "goal");
    for (int n : {1, 6, 25}) {
        const double held_us = reporter.median("BM_Tiles_Holder/" + std::to_string(n));
        const double ready_us = reporter.median("BM_Tiles_ReadyImage/" + std::to_string(n));
        if (held_us <= 0 || ready_us <= 0) continue;
        const Totals& held = g_totals["holder/" + std::to_string(n)];
        const Totals& ready = g_totals["ready/" + std::to_string(n)];
        // A fair pair draws as many frames into tiles of the same places.
        if (held.tiles != ready.tiles) std::printf("warning: %d tiles are not laid out alike on both sides\n", n);
        const std::string label = std::to_string(n) + " tiles";
        auto size = [](const QSize& s) { return std::to_string(s.width()) + "x" + std::to_string(s.height()); };
        std::printf("%-22s %10s %10s %12.1f %12.1f %8.0f %7.2fx %5.1fx\n", label.c_str(), size(held.tile).c_str(),
                    size(held.converted).c_str(), held_us, ready_us, held.dropped, held_us / ready_us, 1.5);
    }
    benchmark::Shutdown();
    return 0;
}

// The camera preview of the video page offscreen: stand-in test-pattern
// frames at 1280x720 and 1920x1080 (30 fps cameras) through frame holder 0
// (converted at the size the preview draws, 241 x 136), the queued signal,
// the preview's provider "settingVideoProvider" and a Qt Quick Image of the
// drawn size, against the same frames converted to QImages beforehand and
// served by a bare QQuickImageProvider to an Image of the same size. One
// iteration is one frame and one render of the scene. After the runs the
// pairs are printed with the median CPU time per frame over interleaved
// repetitions, the frames dropped and the ratio of the medians (goal <= 1.5x).
//
// Own main: Qt Quick needs a QGuiApplication (offscreen, software scene graph).
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickImageProvider>
#include <QQuickItem>
#include <QQuickView>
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
#include "settings/videosettingimpl.h"
#include "settings/vlvideopreviewimpl.h"
#include "video/videoimagedata.h"
#include "video/videoimagedatamgr.h"

namespace {

const QSize kDrawn(241, 136);

std::vector<uint8_t> Planes(int w, int h, uint32_t counter) {
    std::vector<uint8_t> planes(medley::I420Size(w, h));
    const size_t y = static_cast<size_t>(w) * h;
    const size_t c = (planes.size() - y) / 2;
    medley::DrawTestPattern(planes.data(), planes.data() + y, planes.data() + y + c, w, h, 7, counter);
    return planes;
}

// An Image of the drawn size whose source is reloaded per frame, as the page does.
std::unique_ptr<QQuickView> MakeView(QQmlEngine* engine, const QString& provider) {
    auto view = std::make_unique<QQuickView>(engine, nullptr);
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    view->setColor(Qt::black);
    view->resize(261, 221);
    QQmlComponent component(engine);
    component.setData(QStringLiteral("import QtQuick 2.15\n"
                                     "Rectangle { color: \"black\"; width: 261; height: 221\n"
                                     "  property alias image: img\n"
                                     "  Image { id: img; objectName: \"img\"; anchors.centerIn: parent; cache: false;"
                                     "          width: %1; height: %2 } }\n")
                          .arg(kDrawn.width())
                          .arg(kDrawn.height())
                          .toUtf8(),
                      QUrl());
    auto* root = qobject_cast<QQuickItem*>(component.create(engine->rootContext()));
    root->setParentItem(view->contentItem());
    root->setProperty("objectName", provider);
    return view;
}

void Reload(QQuickView* view, const QString& provider) {
    auto* root = view->contentItem()->childItems().value(0);
    QObject* img = root ? root->findChild<QObject*>(QStringLiteral("img")) : nullptr;
    if (!img) return;
    img->setProperty("source", QString());
    img->setProperty("source", QStringLiteral("image://") + provider);
}

struct Totals {
    double dropped = 0;
    QSize converted;
};
std::map<std::string, Totals> g_totals;

void BM_Preview_Holder(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0));
    const int h = w * 9 / 16;
    QQmlEngine engine;
    VideoSettingImpl video;
    VlVideoPreviewImpl* preview = video.videoPreviewImpl();
    preview->attachEngine(&engine);
    VideoImageData* holder = VideoImageDataMgr::getInstance()->acquire(0);
    holder->setViewSize(VideoSettingImpl::kPreviewViewer, kDrawn);
    QObject::connect(holder, &VideoImageData::updateImage, &video, &VideoSettingImpl::slotUpdateImage,
                     Qt::QueuedConnection);
    auto view = MakeView(&engine, preview->providerId());
    QObject::connect(preview, &VlVideoPreviewImpl::refreshVideoProviw,
                     [&] { Reload(view.get(), preview->providerId()); });
    const std::vector<uint8_t> planes = Planes(w, h, 1);
    BITMAPINFOHEADER info{};
    info.biWidth = w;
    info.biHeight = h;
    info.biCompression = FOURCC_I420;
    for (int warm = 0; warm < 3; ++warm) {
        VideoImageData::frameCallback(holder, &info, planes.data(), static_cast<DWORD>(planes.size()));
        QCoreApplication::sendPostedEvents();
        view->grabWindow();
    }
    for (auto _ : state) {
        VideoImageData::frameCallback(holder, &info, planes.data(), static_cast<DWORD>(planes.size()));
        QCoreApplication::sendPostedEvents();  // the queued frame
        benchmark::DoNotOptimize(view->grabWindow());
    }
    Totals& totals = g_totals["holder/" + std::to_string(w)];
    totals.dropped = static_cast<double>(holder->droppedCount());
    totals.converted = video.lastFrame().size();
    state.counters["dropped"] = totals.dropped;
    holder->removeView(VideoSettingImpl::kPreviewViewer);
    VideoImageDataMgr::getInstance()->release(0);
}

class ReadyProvider : public QQuickImageProvider {
public:
    ReadyProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}
    QImage requestImage(const QString&, QSize* size, const QSize&) override {
        if (size) *size = image.size();
        return image;
    }
    QImage image;
};

void BM_Preview_ReadyImage(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0));
    const int h = w * 9 / 16;
    QQmlEngine engine;
    auto* provider = new ReadyProvider;  // the engine owns it
    engine.addImageProvider(QStringLiteral("ready"), provider);
    auto view = MakeView(&engine, QStringLiteral("ready"));
    QImage ready(w, h, QImage::Format_RGB888);
    ready.fill(Qt::gray);
    for (auto _ : state) {
        provider->image = ready;
        Reload(view.get(), QStringLiteral("ready"));
        benchmark::DoNotOptimize(view->grabWindow());
    }
    g_totals["ready/" + std::to_string(w)].converted = ready.size();
}

}  // namespace

BENCHMARK(BM_Preview_Holder)->Arg(1280)->Arg(1920)->Unit(benchmark::kMicrosecond)->MinTime(0.3)->Repetitions(7);
BENCHMARK(BM_Preview_ReadyImage)->Arg(1280)->Arg(1920)->Unit(benchmark::kMicrosecond)->MinTime(0.3)->Repetitions(7);

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("QT_QUICK_BACKEND", "software", 0);
    QGuiApplication app(argc, argv);
    if (!benchpairs::InitializeInterleaved(argc, argv)) return 1;
    benchpairs::CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%-18s %10s %12s %12s %8s %8s %6s\n", "30 fps frames", "converted", "holder (us)", "ready (us)",
                "dropped", "ratio", "goal");
    for (int w : {1280, 1920}) {
        const double held_us = reporter.median("BM_Preview_Holder/" + std::to_string(w));
        const double ready_us = reporter.median("BM_Preview_ReadyImage/" + std::to_string(w));
        if (held_us <= 0 || ready_us <= 0) continue;
        const Totals& held = g_totals["holder/" + std::to_string(w)];
        const std::string label = std::to_string(w) + "x" + std::to_string(w * 9 / 16);
        const std::string conv = std::to_string(held.converted.width()) + "x" + std::to_string(held.converted.height());
        std::printf("%-18s %10s %12.1f %12.1f %8.0f %7.2fx %5.1fx\n", label.c_str(), conv.c_str(), held_us, ready_us,
                    held.dropped, held_us / ready_us, 1.5);
    }
    benchmark::Shutdown();
    return 0;
}

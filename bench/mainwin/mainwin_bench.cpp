// The home window's first frame: VlMainWinMgr::show on a fresh engine until
// the window has swapped its first frame, against a bare QML Window with one
// Text loaded and shown the same way in the same run. Needs a display (run
// under xvfb-run); the goal is at most 4 times the bare window.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QQuickWindow>
#include <QTimer>
#include <cstdio>
#include <memory>

#include "qml/qmlresources.h"
#include "top/vlmainwinmgr.h"
#include "top/vlqmlengine.h"

namespace {

double g_seconds[2] = {0, 0};
int g_runs[2] = {0, 0};

// Waits for the first swapped frame of the engine's first window; false on a
// time-out.
bool waitFirstFrame(QQmlApplicationEngine& engine) {
    if (engine.rootObjects().isEmpty()) return false;
    auto* win = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    if (win == nullptr) return false;
    QEventLoop loop;
    QObject::connect(win, &QQuickWindow::frameSwapped, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, [&loop] { loop.exit(1); });
    return loop.exec() == 0;
}

void BM_MainWindowFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        createQmlSingletons();
        {
            VlQmlEngine engine;
            engine.setup();
            QElapsedTimer timer;
            timer.start();
            VlMainWinMgr::getInstance()->show();
            if (!waitFirstFrame(engine)) {
                state.SkipWithError("no frame of the main window");
                break;
            }
            const double s = timer.nsecsElapsed() / 1e9;
            state.SetIterationTime(s);
            g_seconds[0] += s;
            ++g_runs[0];
        }
        destroyQmlSingletons();
    }
}

void BM_BareWindowFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        QQmlApplicationEngine engine;
        QElapsedTimer timer;
        timer.start();
        engine.loadData(
            "import QtQuick 2.15\nimport QtQuick.Window 2.15\n"
            "Window { width: 364; height: 694; visible: true; Text { text: \"Velmora\" } }\n");
        if (!waitFirstFrame(engine)) {
            state.SkipWithError("no frame of the bare window");
            break;
        }
        const double s = timer.nsecsElapsed() / 1e9;
        state.SetIterationTime(s);
        g_seconds[1] += s;
        ++g_runs[1];
    }
}

BENCHMARK(BM_BareWindowFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_MainWindowFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        std::fprintf(stderr, "bench_mainwin needs a display: run it under xvfb-run\n");
        return 0;
    }
    QApplication app(argc, argv);
    initQmlResources();
    {
        // One-time costs (GL set-up, the QtQuick modules) go to neither side.
        QQmlApplicationEngine warmUp;
        warmUp.loadData("import QtQuick 2.15\nimport QtQuick.Window 2.15\nWindow { visible: true }\n");
        waitFirstFrame(warmUp);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (g_runs[0] > 0 && g_runs[1] > 0) {
        const double mainMs = g_seconds[0] / g_runs[0] * 1000;
        const double bareMs = g_seconds[1] / g_runs[1] * 1000;
        std::printf("main window %.1f ms, bare window %.1f ms, ratio %.2f (goal <= 4)\n", mainMs, bareMs,
                    mainMs / bareMs);
    }
    return 0;
}

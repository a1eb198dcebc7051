// The online-support window's first opening as a user sees it: on a private
// Xvfb, each run a fresh process with a fresh home, the time from the call
// that builds and shows the window (which loads the web module and its
// browser engine) to the first successful load of the installed page,
// against a bare program that makes a QWebEngineView and loads the same page
// (construction to load). The two programs run in interleaved rounds, the
// order swapped every round; the medians and their ratio are printed (goal:
// the window at most 1.2 times the bare view).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "../../support/privatexvfb.h"

namespace {

// BENCH_ROUNDS shortens a run while looking into a figure; the goal is read
// from the full one.
const int kRounds = qEnvironmentVariableIntValue("BENCH_ROUNDS") > 0 ? qEnvironmentVariableIntValue("BENCH_ROUNDS") : 9;
constexpr double kGoal = 1.2;

QString g_display;
std::vector<double> g_window;
std::vector<double> g_bare;

// One run of a program: its reported milliseconds, or a negative value.
double RunOnce(const QString& program) {
    QTemporaryDir home;
    if (!home.isValid()) return -1;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.path() + "/.config");
    env.insert("XDG_DATA_HOME", home.path() + "/.local/share");
    env.insert("XDG_CACHE_HOME", home.path() + "/.cache");
    env.insert("XDG_RUNTIME_DIR", home.path());
    env.insert("DISPLAY", g_display);
    env.insert("QT_QPA_PLATFORM", "xcb");
    // The browser's sandbox cannot start for root; both programs run without
    // it then, alike.
    if (geteuid() == 0) env.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, QStringList());
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished(5000);
        return -1;
    }
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("support page loaded in ([0-9.]+) ms")).match(p.readAllStandardOutput());
    return m.hasMatch() ? m.captured(1).toDouble() : -1;
}

void BM_SupportWindowFirstOpeningVersusBareView(benchmark::State& state) {
    const QString bin = QCoreApplication::applicationDirPath();
    const QString window = bin + "/supportpage_open";
    const QString bare = bin + "/supportpage_bare";
    int round = 0;
    for (auto _ : state) {
        // Swapped every round, so neither always runs on a warmer cache.
        const bool windowFirst = round++ % 2 == 0;
        const double a = RunOnce(windowFirst ? window : bare);
        const double b = RunOnce(windowFirst ? bare : window);
        const double w = windowFirst ? a : b;
        const double v = windowFirst ? b : a;
        if (w < 0 || v < 0) {
            std::fprintf(stderr, "window %.1f ms, bare view %.1f ms (negative: no report)\n", w, v);
            state.SkipWithError("a program did not report its page loaded");
            return;
        }
        g_window.push_back(w);
        g_bare.push_back(v);
        state.SetIterationTime(w / 1000.0);
        state.counters["bare_ms"] = v;
    }
}
void BM_Register() {
    benchmark::RegisterBenchmark("BM_SupportWindowFirstOpeningVersusBareView",
                                 BM_SupportWindowFirstOpeningVersusBareView)
        ->Iterations(kRounds)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchxvfb::PrivateXvfb xvfb;
    if (xvfb.display().isEmpty()) {
        std::fprintf(stderr, "Xvfb did not start (install xvfb)\n");
        return 1;
    }
    g_display = xvfb.display();
    std::printf("private X server on %s\n", qPrintable(g_display));
    benchmark::Initialize(&argc, argv);
    BM_Register();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double w = Median(g_window);
    const double v = Median(g_bare);
    std::printf("\nsupport window, first opening to page loaded (median of %zu fresh processes): %.1f ms\n",
                g_window.size(), w);
    std::printf("bare QWebEngineView loading the same page, interleaved: %.1f ms\n", v);
    std::printf("ratio %.2f (goal <= %.1f)\n", v > 0 ? w / v : 0.0, kGoal);
    return 0;
}

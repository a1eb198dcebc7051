// Start-up of the client as a user sees it: on a private Xvfb (1920x1080x24,
// no window manager) and a fresh home with a profile pointing at 127.0.0.1,
// the time from exec to the first painted welcome window and the
// proportional memory (PSS) 10 s later, idle. Median of 5 runs, printed
// beside a comparable QML client (1.4 s, 228 MB) and a bare Qt Widgets window
// started the same way.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "../../support/privatexvfb.h"

namespace {

constexpr double kQmlClientSeconds = 1.4;
constexpr double kQmlClientMegabytes = 228.0;
constexpr int kIdleSeconds = 10;

QString g_display;
std::vector<double> g_seconds[2];
std::vector<double> g_megabytes[2];

double PssMegabytes(qint64 pid) {
    QFile f(QString("/proc/%1/smaps_rollup").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("Pss:")) return line.mid(4).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

// One run: exec, wait for the painted line, wait idle, read PSS, stop.
bool RunOnce(const QString& program, const QString& paintedLine, bool profile, double& seconds, double& mb) {
    QTemporaryDir home;
    if (!home.isValid()) return false;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.path() + "/.config");
    env.insert("XDG_DATA_HOME", home.path() + "/.local/share");
    env.insert("XDG_RUNTIME_DIR", home.path());
    env.insert("DISPLAY", g_display);
    env.insert("QT_QPA_PLATFORM", "xcb");
    // The painted line is a debug line, on the terminal only with this switch.
    env.insert("VELMORA_DEBUG_OUTPUT", "1");
    const QString bin = QCoreApplication::applicationDirPath();
    if (profile) {
        QProcess tool;
        tool.setProcessEnvironment(env);
        tool.start(bin + "/velmora-profile", {"--front", "127.0.0.1:1089", "--web", "http://127.0.0.1/"});
        if (!tool.waitForFinished(20000) || tool.exitCode() != 0) return false;
    }
    QProcess p;
    p.setProcessEnvironment(env);
    QElapsedTimer timer;
    timer.start();
    p.start(program, QStringList());
    QByteArray err;
    while (!err.contains(paintedLine.toUtf8())) {
        if (p.state() == QProcess::NotRunning || timer.elapsed() > 60000) return false;
        p.waitForReadyRead(5);
        err += p.readAllStandardError();
    }
    seconds = timer.nsecsElapsed() / 1e9;
    QThread::sleep(kIdleSeconds);
    mb = PssMegabytes(p.processId());
    ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
    if (!p.waitForFinished(20000)) p.kill();
    return mb > 0;
}

void Measure(benchmark::State& state, int which) {
    const QString bin = QCoreApplication::applicationDirPath();
    const QString program = which == 0 ? bin + "/Velmora" : bin + "/startup_barewindow";
    const QString line = which == 0 ? "welcome window painted" : "bare window painted";
    for (auto _ : state) {
        double s = 0, mb = 0;
        if (!RunOnce(program, line, which == 0, s, mb)) {
            state.SkipWithError("the window was not painted");
            return;
        }
        state.SetIterationTime(s);
        state.counters["PSS_MB"] = mb;
        g_seconds[which].push_back(s);
        g_megabytes[which].push_back(mb);
    }
}

void BM_VelmoraStartup(benchmark::State& state) { Measure(state, 0); }
void BM_BareWidgetsWindow(benchmark::State& state) { Measure(state, 1); }
BENCHMARK(BM_VelmoraStartup)->Iterations(1)->Repetitions(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareWidgetsWindow)->Iterations(1)->Repetitions(5)->UseManualTime()->Unit(benchmark::kMillisecond);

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

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const double s = Median(g_seconds[0]), mb = Median(g_megabytes[0]);
    const double bs = Median(g_seconds[1]), bmb = Median(g_megabytes[1]);
    std::printf("\nVelmora start-up (median of %zu): %.3f s to the first painted window, %.1f MB PSS idle after %d s\n",
                g_seconds[0].size(), s, mb, kIdleSeconds);
    std::printf("comparable QML client: %.1f s, %.0f MB; ratios %.2f (goal <= 0.5) and %.2f (goal <= 0.6)\n",
                kQmlClientSeconds, kQmlClientMegabytes, s / kQmlClientSeconds, mb / kQmlClientMegabytes);
    std::printf("bare Qt Widgets window, same run: %.3f s, %.1f MB\n", bs, bmb);
    return 0;
}

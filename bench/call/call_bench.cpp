// A two-client call on loopback. The local conference server (with its media
// server) and two scripted participants run in processes of their own as
// `make run` starts them; each participant sends its camera at the default
// 640 x 480 and 15 frames a second and receives the other's, and A also sends
// its microphone (the test tone), which B receives, decodes and hands to its
// playback stream. Over the run: each participant's CPU (share of one core)
// and memory (PSS) at each quarter, and the growth from the first quarter to
// the end. Then mouth to ear, measured in this process through the same
// components and a media server of its own: the test microphone at A goes
// from silence to the tone, and the time until the first decoded block at B
// carries it (twenty times; the median and the worst). What sound devices
// add on top (the sound server's capture and playback buffers) is not in it.
//
// Goals: under 25% of one core per client, under 150 ms mouth to ear, no
// growth over ten minutes (bench_call 600).
//
// bench_call [SECONDS] (20 unless given).
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "mediapeer.h"
#include "medley/mediaframe.h"
#include "medley/mediainterfaces.h"
#include "medley/medleycontrol.h"
#include "nexel32/host.h"
#include "support/procstat.h"
#include "velmora_test_paths.h"

namespace {

constexpr double kCpuGoalPercent = 25.0;
constexpr double kMouthToEarGoalMs = 150.0;
constexpr int kToneHz = 1000;
constexpr int kTrials = 20;

// A program of the call, its output read line by line.
class Program {
public:
    bool Start(const QString& program, const QStringList& args, const QString& home) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!home.isEmpty()) {
            env.insert("HOME", home);
            env.insert("XDG_CONFIG_HOME", home + "/.config");
            env.insert("XDG_DATA_HOME", home + "/.local/share");
            env.insert("XDG_CACHE_HOME", home + "/.cache");
        }
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(program, args);
        return m_process.waitForStarted(10000);
    }
    // A line starting with `prefix`, said already or within ms; empty when
    // none. Lines come in any order.
    QString LineStarting(const QString& prefix, int ms = 20000) {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < ms) {
            while (m_process.canReadLine()) m_lines << QString::fromUtf8(m_process.readLine()).trimmed();
            for (const QString& line : m_lines)
                if (line.startsWith(prefix)) return line;
            if (m_process.state() != QProcess::Running) return {};
            m_process.waitForReadyRead(100);
        }
        return {};
    }
    QString Pid() const { return QString::number(m_process.processId()); }
    void Stop() {
        if (m_process.state() == QProcess::NotRunning) return;
        m_process.terminate();
        if (!m_process.waitForFinished(10000)) m_process.kill();
        m_process.waitForFinished(5000);
    }
    ~Program() { Stop(); }

private:
    QProcess m_process;
    QStringList m_lines;
};

struct Reading {
    long long ticks = 0;
    long pssKb = 0;
};

Reading Read(const QString& pid) {
    return {procstat::CpuTicks(QStringLiteral("/proc/%1/stat").arg(pid)), procstat::PssKb(pid)};
}

// The call of two participant processes; false when it could not be set up.
bool RunCall(int seconds) {
    const QString bin = QString::fromStdString(testpaths::BinDir());
    QTemporaryDir serverHome, homeA, homeB;
    Program server;
    if (!server.Start(bin + "/peer_conference",
                      {"--port", "0", "--config", QString::fromStdString(testpaths::DemoConfig())}, serverHome.path()))
        return false;
    const QString port = server.LineStarting("PORT ").mid(5);
    if (port.isEmpty()) return false;
    // B is in the room first, so that it hears A's microphone open.
    Program b, a;
    if (!b.Start(bin + "/peer_participant", {port}, homeB.path()) || b.LineStarting("JOINED").isEmpty()) return false;
    if (!a.Start(bin + "/peer_participant", {port, "--tone", QString::number(kToneHz)}, homeA.path()) ||
        a.LineStarting("JOINED").isEmpty())
        return false;
    if (b.LineStarting("RECEIVES VIDEO").isEmpty() || a.LineStarting("RECEIVES VIDEO").isEmpty()) {
        std::printf("the participants do not see each other\n");
        return false;
    }
    if (b.LineStarting("RECEIVES AUDIO").isEmpty()) {
        std::printf("B does not hear A\n");
        return false;
    }
    const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
    Program* clients[2] = {&a, &b};
    const char* names[2] = {"A (camera, microphone)", "B (camera)"};
    std::vector<Reading> readings[2];
    for (int i = 0; i < 2; ++i) readings[i].push_back(Read(clients[i]->Pid()));
    QElapsedTimer run;
    run.start();
    const int quarter = std::max(1, seconds / 4);
    for (int q = 0; q < 4; ++q) {
        procstat::IdleFor(quarter);
        for (int i = 0; i < 2; ++i) readings[i].push_back(Read(clients[i]->Pid()));
    }
    const double elapsed = static_cast<double>(run.elapsed()) / 1000.0;
    std::printf("two-client call, 640x480 at 15 frames a second each, one microphone, %.0f s:\n", elapsed);
    for (int i = 0; i < 2; ++i) {
        const std::vector<Reading>& r = readings[i];
        const double cpu = 100.0 * static_cast<double>(r.back().ticks - r.front().ticks) / tick / elapsed;
        std::printf("  %s: CPU %.1f%% of a core (goal under %.0f%%) %s\n", names[i], cpu, kCpuGoalPercent,
                    cpu < kCpuGoalPercent ? "ok" : "OVER");
        std::printf("    PSS by quarter: ");
        for (const Reading& each : r) std::printf("%.1f ", static_cast<double>(each.pssKb) / 1024.0);
        const double growth = static_cast<double>(r.back().pssKb - r[1].pssKb) / 1024.0;
        std::printf("MB; growth after the first quarter %+.1f MB%s\n", growth,
                    seconds >= 600 ? "" : " (the goal is read from a ten-minute run)");
    }
    a.Stop();
    b.Stop();
    server.Stop();
    return true;
}

// What B's streaming component decodes of A's sound: when a block with the
// tone in it first came after `since`.
struct Ear : IMediaDataSink {
    std::mutex lock;
    std::chrono::steady_clock::time_point since;
    std::chrono::steady_clock::time_point heard;
    bool loud = false;
    std::atomic<bool> quiet{true};
    long OnMediaData(BYTE, BYTE, BYTE* data, DWORD length, DWORD, DWORD) override {
        const auto* s = reinterpret_cast<const int16_t*>(data);
        double sum = 0;
        for (DWORD i = 0; i < length / 2; ++i) sum += static_cast<double>(s[i]) * s[i];
        const double rms = length >= 2 ? std::sqrt(sum / (length / 2)) : 0;
        std::lock_guard<std::mutex> guard(lock);
        quiet = rms < 50;
        if (!loud && rms > 500 && std::chrono::steady_clock::now() > since) {
            loud = true;
            heard = std::chrono::steady_clock::now();
        }
        return 0;
    }
};

template <class T>
T* Make(IComponentFactory* host, REFCLSID clsid, REFIID iid) {
    T* out = nullptr;
    if (FAILED(host->CreateComponent(clsid, iid, nullptr, reinterpret_cast<void**>(&out)))) return nullptr;
    return out;
}

bool WaitFor(const std::function<bool()>& pred, int ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

bool RunMouthToEar() {
    nexel32::HostOptions options;
    options.pluginFolders = {testpaths::BinDir()};
    IComponentFactory* host = nullptr;
    if (FAILED(nexel32::CreateComponentFactory(options, &host))) return false;
    mediapeer::MediaPeer server;
    if (!server.Start(0)) return false;
    const std::string addr = "MEDIA:127.0.0.1:" + std::to_string(server.Port());
    int sessionsDummy = 0;
    auto* sessions = reinterpret_cast<ISessionManager2*>(&sessionsDummy);  // not used by the stand-in
    medley::SetMicrophoneToneHz(kToneHz);
    medley::SetMicrophoneAmplitude(0);
    auto* mic = Make<IAudioDevice>(host, CLSID_AudioDevice, IID_IAudioDevice);
    auto* speaker = Make<IAudioDevice>(host, CLSID_AudioDevice, IID_IAudioDevice);
    auto* mediaA = Make<IMultiAVMP>(host, CLSID_MultiAVMP, IID_IMultiAVMP);
    auto* mediaB = Make<IMultiAVMP>(host, CLSID_MultiAVMP, IID_IMultiAVMP);
    bool ok = mic && speaker && mediaA && mediaB;
    Ear ear;
    std::vector<double> ms;
    if (ok) {
        mediaA->Init(mic, nullptr, sessions);
        mediaB->Init(speaker, nullptr, sessions);
        mediaA->SetMediaServer(GUID_NULL, 20, 0, 0, addr.c_str(), nullptr);
        mediaB->SetMediaServer(GUID_NULL, 30, 0, 0, addr.c_str(), nullptr);
        mic->OpenCaptureDev(0);
        mediaA->AddStreamSource(MEDIA_KIND_AUDIO, 0, mic);
        speaker->OpenPlayDev(0);
        const DWORD stream = speaker->OpenPlayStream(1, 0);
        mediaB->SetMediaDataSink(20, 0, MEDIA_KIND_AUDIO, 0, &ear);
        mediaB->StartRecv(20, MEDIA_KIND_AUDIO, 0, stream);
        ok = server.WaitFor([&] { return server.AudioSubscriptions().size() == 1; }, 5000);
        for (int i = 0; ok && i < kTrials; ++i) {
            {
                std::lock_guard<std::mutex> guard(ear.lock);
                ear.loud = false;
                ear.since = std::chrono::steady_clock::now();
            }
            medley::SetMicrophoneAmplitude(8000);
            const auto t0 = std::chrono::steady_clock::now();
            ok = WaitFor(
                [&] {
                    std::lock_guard<std::mutex> guard(ear.lock);
                    return ear.loud;
                },
                5000);
            if (!ok) break;
            {
                std::lock_guard<std::mutex> guard(ear.lock);
                ms.push_back(std::chrono::duration<double, std::milli>(ear.heard - t0).count());
            }
            medley::SetMicrophoneAmplitude(0);
            ok = WaitFor([&] { return ear.quiet.load(); }, 5000);
            // Onsets fall anywhere within a capture block.
            std::this_thread::sleep_for(std::chrono::milliseconds(37));
        }
        mediaB->SetMediaDataSink(0, 0, 0, 0, nullptr);
        mediaA->Shutdown();
        mediaB->Shutdown();
        mic->CloseCaptureDev();
    }
    for (IUnknown* c : std::initializer_list<IUnknown*>{mediaA, mediaB, mic, speaker})
        if (c) c->Release();
    server.Stop();
    host->Release();
    medley::ResetDevices();
    if (!ok || ms.empty()) return false;
    std::sort(ms.begin(), ms.end());
    const double median = ms[ms.size() / 2];
    std::printf(
        "mouth to ear (test microphone to B's decoded sound, %zu onsets): median %.1f ms, worst %.1f ms "
        "(goal under %.0f ms) %s\n",
        ms.size(), median, ms.back(), kMouthToEarGoalMs, ms.back() < kMouthToEarGoalMs ? "ok" : "OVER");
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int seconds = 20;
    if (argc > 1) {
        seconds = std::atoi(argv[1]);
        if (seconds < 4) {
            std::fprintf(stderr, "usage: %s [SECONDS] (at least 4; 20 unless given)\n", argv[0]);
            return 2;
        }
    }
    const bool call = RunCall(seconds);
    if (!call) std::printf("the call could not be set up\n");
    const bool ear = RunMouthToEar();
    if (!ear) std::printf("mouth to ear could not be measured\n");
    return call && ear ? 0 : 1;
}

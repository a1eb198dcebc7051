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
// add on top (the sound server's capture and playback buffers) is not in it:
// that is the third figure, through a pulseaudio of the bench's own. A's
// microphone is a steady 1 kHz source of it, B's speaker one of its null
// sinks, chosen by name from the audio devices' lists; the source is
// unmuted at the server and the tone timed where A's component gets it,
// where B's decodes it and on B's sink's monitor (what B's speaker plays).
// A's own mute lifted (SetMicMute) is timed to B's speaker as well. A's test
// camera runs beside it: each picture is timed at A's preview and where B's
// render hands it on (by the frame counter the pattern carries), and that
// delay less the sound's, from A's component to B's speaker, is how far B's
// pictures trail or lead the voice (goal within 80 ms either way). Last,
// ten seconds of A's voice on: the gaps (2 ms or more of quiet) in the tone
// on B's sink's monitor, and the latency B's playback stream reports.
//
// Last, calls over shaped links (shapedcall.h), each by UDP and on TCP
// alone, with a moving test camera: per stream the rate on the wire,
// sound's capture-to-arrival delay, the share played or concealed and the
// gaps over 60 ms, and the far end's frames a second, their age and PSNR,
// with no shaping, 2 Mbit/s up and 10 down with 40 ms each way, 1 Mbit/s
// up, and 3 % loss with 20 ms jitter; then, by UDP, links thinner than what
// is sent, from second 10 of each call: 400 kbit/s up behind a 1,000-packet
// queue, 300 kbit/s down at one receiver, 2 % loss with 80 +/- 20 ms, a 4 s
// outage, and a camera with a moving screen share on 600 kbit/s up, with
// the rate each sender's pictures settled at and from when.
//
// Goals: under 25% of one core per client, under 150 ms mouth to ear, no
// growth over ten minutes (bench_call 600).
//
// bench_call [SECONDS] (20 unless given); bench_call --links [SECONDS]: the
// shaped calls alone, the thin links measured for SECONDS (25 unless given).
// VELMORA_BENCH_LINKS=<text>: only the links whose name holds it;
// VELMORA_BENCH_MEDIA_LOG=1: after each shaped call, what each client's media
// layer logged (the transport it took, its rates, key frames asked).
#include <pulse/pulseaudio.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "call/shapedcall.h"
#include "mediapeer.h"
#include "medley/mediaframe.h"
#include "medley/mediainterfaces.h"
#include "medley/medleycontrol.h"
#include "medley/playstream.h"
#include "medley/soundcapture.h"
#include "medley/testpattern.h"
#include "nexel32/host.h"
#include "platform/utf16.h"
#include "soundserver.h"
#include "support/procstat.h"
#include "velmora_test_paths.h"

namespace {

constexpr double kCpuGoalPercent = 25.0;
constexpr double kMouthToEarGoalMs = 150.0;
constexpr double kLipSyncGoalMs = 80.0;
constexpr int kGapSeconds = 10;
constexpr int kToneHz = 1000;
constexpr int kTrials = 20;
constexpr int kSettledTrials = 5;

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

using Clock = std::chrono::steady_clock;

// 16 kHz mono 16-bit sound as it arrives, on any thread: when it first held
// sound after `since`, and whether it has been silent a while. A steady
// stream (a capture or a sink's monitor) places the onset at its sample,
// the block's arrival less the samples that followed it; decoded sound comes
// a packet at a time, so there it is the block's arrival.
class Onset {
public:
    explicit Onset(bool steady) : m_steady(steady) {}

    void Arm(Clock::time_point since) {
        std::lock_guard<std::mutex> guard(m_lock);
        m_since = since;
        m_loud = false;
        m_silent = false;
    }

    void Add(const uint8_t* data, size_t length) {
        const auto now = Clock::now();
        const auto* s = reinterpret_cast<const int16_t*>(data);
        const size_t n = length / 2;
        size_t at = n;
        int peak = 0;
        for (size_t i = 0; i < n; ++i) {
            const int v = std::abs(static_cast<int>(s[i]));
            peak = std::max(peak, v);
            if (at == n && v > kLoud) at = i;
        }
        {
            std::lock_guard<std::mutex> guard(m_lock);
            if (m_counting) CountGaps(s, n);
            ++m_blocks;
            m_quietBlocks = peak < kQuiet ? m_quietBlocks + 1 : 0;
            if (!m_silent && peak < kQuiet && now > m_since) {
                m_silent = true;
                m_silentAt = now - std::chrono::microseconds(n * 1000000 / medley::kVoiceRate);
            }
            if (!m_loud && at < n && now > m_since) {
                m_loud = true;
                m_heard = m_steady ? now - std::chrono::microseconds((n - at) * 1000000 / medley::kVoiceRate) : now;
            }
        }
        m_changed.notify_all();
    }

    // Milliseconds from `since` to the onset; negative when none came within ms.
    double WaitLoud(int ms) {
        std::unique_lock<std::mutex> guard(m_lock);
        if (!m_changed.wait_for(guard, std::chrono::milliseconds(ms), [&] { return m_loud; })) return -1;
        return std::max(0.0, std::chrono::duration<double, std::milli>(m_heard - m_since).count());
    }

    // Milliseconds from `since` to the start of the first silent block;
    // negative when none came within ms.
    double WaitSilent(int ms) {
        std::unique_lock<std::mutex> guard(m_lock);
        if (!m_changed.wait_for(guard, std::chrono::milliseconds(ms), [&] { return m_silent; })) return -1;
        return std::max(0.0, std::chrono::duration<double, std::milli>(m_silentAt - m_since).count());
    }

    // Waits until `blocks` blocks in a row, all come after the call, were
    // silent.
    bool WaitQuiet(int blocks, int ms) {
        std::unique_lock<std::mutex> guard(m_lock);
        const uint64_t from = m_blocks;
        return m_changed.wait_for(guard, std::chrono::milliseconds(ms), [&] {
            return m_quietBlocks >= blocks && m_blocks - from >= static_cast<uint64_t>(blocks);
        });
    }

    // Gaps in a steady tone: from Count(true) to Count(false), runs of
    // quiet of kGapSamples or more, and the milliseconds listened.
    void Count(bool on) {
        std::lock_guard<std::mutex> guard(m_lock);
        m_counting = on;
        m_quietRun = 0;
    }
    int Gaps() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_gaps;
    }
    double CountedMs() {
        std::lock_guard<std::mutex> guard(m_lock);
        return static_cast<double>(m_counted) * 1000.0 / medley::kVoiceRate;
    }

private:
    static constexpr int kLoud = 1000;
    static constexpr int kQuiet = 200;
    // 2 ms: a 1 kHz tone is never that long near zero.
    static constexpr int kGapSamples = medley::kVoiceRate / 500;
    void CountGaps(const int16_t* s, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            const bool quiet = std::abs(static_cast<int>(s[i])) < kQuiet;
            m_quietRun = quiet ? m_quietRun + 1 : 0;
            if (m_quietRun == kGapSamples) ++m_gaps;
        }
        m_counted += n;
    }
    bool m_counting = false;
    int m_quietRun = 0;
    int m_gaps = 0;
    uint64_t m_counted = 0;
    const bool m_steady;
    std::mutex m_lock;
    std::condition_variable m_changed;
    Clock::time_point m_since;
    Clock::time_point m_heard;
    bool m_loud = false;
    bool m_silent = false;
    Clock::time_point m_silentAt;
    int m_quietBlocks = 0;
    uint64_t m_blocks = 0;
};

// What B's streaming component decodes of A's sound.
struct DecodedEar : IMediaDataSink {
    explicit DecodedEar(bool steady = false) : onset(steady) {}
    Onset onset;
    long OnMediaData(BYTE, BYTE, BYTE* data, DWORD length, DWORD, DWORD) override {
        onset.Add(data, length);
        return 0;
    }
};

// What A's streaming component gets of A's microphone.
struct CapturedMouth : IAudioDataSink {
    Onset onset{true};
    long OnAudioData(BYTE* data, DWORD length, uintptr_t) override {
        onset.Add(data, length);
        return 0;
    }
};

// When each picture of the test camera, by its frame counter, first came to
// a render's callback.
struct PictureTimes {
    std::mutex lock;
    std::map<uint32_t, Clock::time_point> at;
    static int Callback(void* self, const BITMAPINFOHEADER* info, const BYTE* data, DWORD size) {
        const auto now = Clock::now();
        const int w = info->biWidth;
        const int h = info->biHeight;
        if (info->biCompression != medley::kFourCCI420 || w < medley::kPatternGrid || h < medley::kPatternGrid ||
            size < static_cast<DWORD>(w) * static_cast<DWORD>(h))
            return 0;
        std::vector<uint32_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint32_t>(data[i]) << 8;
        uint32_t user = 0, frame = 0;
        if (!medley::ReadTestPattern(pixels.data(), w, h, static_cast<size_t>(w), &user, &frame)) return 0;
        auto* times = static_cast<PictureTimes*>(self);
        std::lock_guard<std::mutex> guard(times->lock);
        times->at.emplace(frame, now);
        return 0;
    }
    // Milliseconds from `from`'s time of each picture to this one's, for the
    // pictures both saw.
    // pictures both saw; with windows, only those `from` saw within one.
    using Window = std::pair<Clock::time_point, Clock::time_point>;
    std::vector<double> Since(PictureTimes& from, const std::vector<Window>& windows = {}) {
        std::lock_guard<std::mutex> a(lock);
        std::lock_guard<std::mutex> b(from.lock);
        std::vector<double> out;
        for (const auto& entry : at) {
            auto it = from.at.find(entry.first);
            if (it == from.at.end()) continue;
            const bool inside = windows.empty() || std::any_of(windows.begin(), windows.end(), [&](const Window& w) {
                                    return it->second >= w.first && it->second < w.second;
                                });
            if (inside) out.push_back(std::chrono::duration<double, std::milli>(entry.second - it->second).count());
        }
        std::sort(out.begin(), out.end());
        return out;
    }
};

template <class T>
T* Make(IComponentFactory* host, REFCLSID clsid, REFIID iid) {
    T* out = nullptr;
    if (FAILED(host->CreateComponent(clsid, iid, nullptr, reinterpret_cast<void**>(&out)))) return nullptr;
    return out;
}

// A device's place in a list of the audio device by its name; -1 when absent.
int IndexByName(IAudioDevice* audio, bool microphones, const char* wanted) {
    const int count = microphones ? audio->GetCaptureDeviceCount() : audio->GetPlayDeviceCount();
    for (int i = 0; i < count; ++i) {
        char16_t name[AV_DEVICE_NAME_CHARS] = {};
        const BOOL got = microphones ? audio->GetCaptureDeviceName(i, name) : audio->GetPlayDeviceName(i, name);
        if (got && platform::Utf16ToUtf8Lossy(name) == wanted) return i;
    }
    return -1;
}

// Two streaming components of the host on a media server of their own: A
// sends its microphone, B receives it into a play stream of its speaker.
class Call {
public:
    Call() {
        nexel32::HostOptions options;
        options.pluginFolders = {testpaths::BinDir()};
        if (FAILED(nexel32::CreateComponentFactory(options, &m_host))) m_host = nullptr;
    }
    ~Call() {
        if (renderB && renderHandle) renderB->SetFrameCallback(renderHandle, nullptr, nullptr);
        if (camera && previewHandle) preview()->SetFrameCallback(previewHandle, nullptr, nullptr);
        if (mediaB) mediaB->SetMediaDataSink(0, 0, 0, 0, nullptr);
        if (mediaA) mediaA->Shutdown();
        if (mediaB) mediaB->Shutdown();
        if (mic) mic->CloseAllDevices();
        if (speaker) speaker->CloseAllDevices();
        if (camera) camera->StopCapture();
        if (previewRender) previewRender->Release();
        for (IUnknown* c : std::initializer_list<IUnknown*>{mediaA, mediaB, mic, speaker, camera, renderB})
            if (c) c->Release();
        m_server.Stop();
        if (m_host) m_host->Release();
        medley::ResetDevices();
    }
    // Opens A's microphone and B's speaker of those names and starts the
    // sound's road; with pictures, also A's test camera at 640 x 480 and 15
    // frames a second to a render of B, both timed. False when any step fails.
    bool Start(const char* microphone, const char* speakerName, IMediaDataSink* decoded, PictureTimes* sent = nullptr,
               PictureTimes* drawn = nullptr) {
        if (!m_host || !m_server.Start(0)) return false;
        mic = Make<IAudioDevice>(m_host, CLSID_AudioDevice, IID_IAudioDevice);
        speaker = Make<IAudioDevice>(m_host, CLSID_AudioDevice, IID_IAudioDevice);
        mediaA = Make<IMultiAVMP>(m_host, CLSID_MultiAVMP, IID_IMultiAVMP);
        mediaB = Make<IMultiAVMP>(m_host, CLSID_MultiAVMP, IID_IMultiAVMP);
        if (!mic || !speaker || !mediaA || !mediaB) return false;
        if (sent && drawn) {
            camera = Make<IVideoDevice>(m_host, CLSID_VideoDevice, IID_IVideoDevice);
            renderB = Make<IVideoRenderManager>(m_host, CLSID_RemoteVideoRenderManager, IID_IVideoRenderManager);
            if (!camera || !renderB || !preview()) return false;
        }
        const int in = IndexByName(mic, true, microphone);
        const int out = IndexByName(speaker, false, speakerName);
        if (in < 0 || out < 0) return false;
        const std::string addr = "MEDIA:127.0.0.1:" + std::to_string(m_server.Port());
        auto* sessions = reinterpret_cast<ISessionManager2*>(&m_sessionsDummy);  // not used by the stand-in
        mediaA->Init(mic, nullptr, sessions);
        mediaB->Init(speaker, renderB, sessions);
        mediaA->SetMediaServer(GUID_NULL, 20, 0, 0, addr.c_str(), nullptr);
        mediaB->SetMediaServer(GUID_NULL, 30, 0, 0, addr.c_str(), nullptr);
        if (FAILED(mic->OpenCaptureDev(in)) || FAILED(mediaA->AddStreamSource(MEDIA_KIND_AUDIO, 0, mic))) return false;
        speaker->SetPlayVolume(100);
        if (FAILED(speaker->OpenPlayDev(out))) return false;
        const DWORD stream = speaker->OpenPlayStream(1, 0);
        mediaB->SetMediaDataSink(20, 0, MEDIA_KIND_AUDIO, 0, decoded);
        mediaB->StartRecv(20, MEDIA_KIND_AUDIO, 0, stream);
        if (camera) {
            Video_CapEnc_Param param = bench::BenchCameraParam();
            previewHandle = preview()->CreateRender(0, nullptr);
            renderHandle = renderB->CreateRender(0, nullptr);
            if (previewHandle == 0 || renderHandle == 0) return false;
            preview()->SetFrameCallback(previewHandle, sent, &PictureTimes::Callback);
            renderB->SetFrameCallback(renderHandle, drawn, &PictureTimes::Callback);
            if (FAILED(camera->StartCapture(&param)) || FAILED(mediaA->AddStreamSource(MEDIA_KIND_VIDEO, 0, camera)) ||
                FAILED(mediaB->StartRecv(20, MEDIA_KIND_VIDEO, 0, static_cast<DWORD>(renderHandle))))
                return false;
        }
        return m_server.WaitFor([&] { return m_server.AudioSubscriptions().size() == 1; }, 5000);
    }

    IAudioDevice* mic = nullptr;
    IAudioDevice* speaker = nullptr;
    IMultiAVMP* mediaA = nullptr;
    IMultiAVMP* mediaB = nullptr;
    IVideoDevice* camera = nullptr;
    IVideoRenderManager* renderB = nullptr;

    // What B's speaker says its sink adds to what B's component hands it.
    int PlayLatencyMs() {
        IAudioPlayStreams* play = nullptr;
        if (!speaker || FAILED(speaker->QueryInterface(IID_IAudioPlayStreams, reinterpret_cast<void**>(&play))) ||
            !play)
            return -1;
        const int ms = play->PlayLatencyMs();
        play->Release();
        return ms;
    }

private:
    // The camera's local preview.
    IVideoRenderManager* preview() {
        if (!previewRender && camera &&
            FAILED(camera->QueryInterface(IID_IVideoRenderManager, reinterpret_cast<void**>(&previewRender))))
            previewRender = nullptr;
        return previewRender;
    }
    IVideoRenderManager* previewRender = nullptr;
    int previewHandle = 0;
    int renderHandle = 0;
    IComponentFactory* m_host = nullptr;
    mediapeer::MediaPeer m_server;
    int m_sessionsDummy = 0;
};

// Median and worst of a run of times, in milliseconds.
struct Spread {
    std::vector<double> ms;
    double Median() const {
        std::vector<double> s = ms;
        std::sort(s.begin(), s.end());
        return s.empty() ? 0 : s[s.size() / 2];
    }
    double Worst() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
};

void PrintGoal(const char* what, const Spread& spread, const char* counted = "onsets") {
    std::printf("%s, %zu %s: median %.1f ms, worst %.1f ms (goal under %.0f ms) %s\n", what, spread.ms.size(), counted,
                spread.Median(), spread.Worst(), kMouthToEarGoalMs, spread.Worst() < kMouthToEarGoalMs ? "ok" : "OVER");
}

bool RunMouthToEar() {
    medley::SetMicrophoneToneHz(kToneHz);
    medley::SetMicrophoneAmplitude(0);
    DecodedEar ear;
    Spread spread;
    // The test devices stand in only where no sound server answers: the
    // machine's own is kept out of this part.
    const char* machineServer = std::getenv("PULSE_SERVER");
    const std::string saved = machineServer ? machineServer : "";
    QTemporaryDir nowhere;
    setenv("PULSE_SERVER", ("unix:" + nowhere.path().toStdString() + "/no-sound-server").c_str(), 1);
    {
        Call call;
        bool ok = call.Start("Test Microphone 1", "Test Speaker 1", &ear);
        for (int i = 0; ok && i < kTrials; ++i) {
            ear.onset.Arm(Clock::now());
            medley::SetMicrophoneAmplitude(8000);
            const double ms = ear.onset.WaitLoud(5000);
            ok = ms >= 0;
            if (ok) spread.ms.push_back(ms);
            medley::SetMicrophoneAmplitude(0);
            ok = ok && ear.onset.WaitQuiet(1, 5000);
            // Onsets fall anywhere within a capture block.
            std::this_thread::sleep_for(std::chrono::milliseconds(37));
        }
        if (!ok) return false;
    }
    if (machineServer)
        setenv("PULSE_SERVER", saved.c_str(), 1);
    else
        unsetenv("PULSE_SERVER");
    PrintGoal("mouth to ear (test microphone to B's decoded sound)", spread);
    return true;
}

// Mutes and unmutes a source of the sound server through its own connection;
// each change returns once the server has made it.
class SourceMute {
public:
    SourceMute() {
        m_loop = pa_threaded_mainloop_new();
        if (!m_loop) return;
        m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "bench_call");
        pa_context_set_state_callback(m_context, &SourceMute::Signal, m_loop);
        if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 ||
            pa_threaded_mainloop_start(m_loop) < 0)
            return;
        pa_threaded_mainloop_lock(m_loop);
        for (;;) {
            const pa_context_state_t state = pa_context_get_state(m_context);
            if (state == PA_CONTEXT_READY) m_ready = true;
            if (!PA_CONTEXT_IS_GOOD(state) || m_ready) break;
            pa_threaded_mainloop_wait(m_loop);
        }
        pa_threaded_mainloop_unlock(m_loop);
    }
    ~SourceMute() {
        if (!m_loop) return;
        pa_threaded_mainloop_lock(m_loop);
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
        pa_threaded_mainloop_unlock(m_loop);
        pa_threaded_mainloop_stop(m_loop);
        pa_threaded_mainloop_free(m_loop);
    }
    bool Ready() const { return m_ready; }
    bool Set(const std::string& source, bool mute) {
        if (!m_ready) return false;
        pa_threaded_mainloop_lock(m_loop);
        m_done = false;
        pa_operation* op =
            pa_context_set_source_mute_by_name(m_context, source.c_str(), mute ? 1 : 0, &SourceMute::Done, this);
        while (op && !m_done && pa_operation_get_state(op) == PA_OPERATION_RUNNING) pa_threaded_mainloop_wait(m_loop);
        if (op) pa_operation_unref(op);
        const bool ok = m_ok;
        pa_threaded_mainloop_unlock(m_loop);
        return op && ok;
    }

private:
    static void Signal(pa_context*, void* loop) {
        pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
    }
    static void Done(pa_context*, int success, void* self) {
        auto* s = static_cast<SourceMute*>(self);
        s->m_ok = success != 0;
        s->m_done = true;
        pa_threaded_mainloop_signal(s->m_loop, 0);
    }
    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    bool m_ready = false;
    bool m_done = false;
    bool m_ok = false;
};

// Mouth to ear through a sound server of the bench's own; false when it ran
// and failed, true when it was measured or pulseaudio is missing.
bool RunDevicesMouthToEar() {
    const char* source = "bench_mouth";
    const char* sink = "bench_ear";
    QTemporaryDir folder;
    testsound::PrivateSoundServer sound;
    if (!sound.Start(folder.path().toStdString() + "/pulse", {{sink, "Bench Speakers"}},
                     {{source, "Bench Microphone", kToneHz, true}})) {
        std::printf("mouth to ear through sound devices: not measured (pulseaudio could not be started)\n");
        return true;
    }
    SourceMute mouth;
    // Placed at their samples like the others, so that the parts add up.
    DecodedEar decoded(true);
    CapturedMouth captured;
    Onset heard(true);
    // B's speaker heard on its sink's monitor, in blocks of 20 ms.
    medley::SoundCapture monitor;
    monitor.Start(std::string(sink) + ".monitor", medley::kVoiceRate / 50 * 2,
                  [&](const uint8_t* data, size_t length) { heard.Add(data, length); });
    Spread ear, toA, acrossAB, toSpeaker, unmuted, settled, sinkLatency;
    PictureTimes sentPictures, drawnPictures;
    std::vector<PictureTimes::Window> steadySound;  // when A's voice played on, by A's clock
    bool ok = mouth.Ready() && mouth.Set(source, true);
    {
        Call call;
        ok = ok && call.Start("Bench Microphone", "Bench Speakers", &decoded, &sentPictures, &drawnPictures) &&
             SUCCEEDED(call.mic->AddAudioDataSink(&captured, 0));
        // Quiet everywhere: what came before the mute has played out.
        const auto allQuiet = [&] {
            return heard.WaitQuiet(10, 5000) && captured.onset.WaitQuiet(2, 5000) && decoded.onset.WaitQuiet(2, 5000);
        };
        for (int i = 0; ok && i < kTrials; ++i) {
            ok = allQuiet();
            const auto since = Clock::now();
            for (Onset* o : {&heard, &captured.onset, &decoded.onset}) o->Arm(since);
            ok = ok && mouth.Set(source, false);
            const double atSpeaker = heard.WaitLoud(5000);
            const double atA = captured.onset.WaitLoud(0);
            const double atB = decoded.onset.WaitLoud(0);
            ok = ok && atSpeaker >= 0 && atA >= 0 && atB >= 0;
            if (ok) {
                ear.ms.push_back(atSpeaker);
                toA.ms.push_back(atA);
                acrossAB.ms.push_back(atB - atA);
                toSpeaker.ms.push_back(atSpeaker - atB);
            }
            ok = ok && mouth.Set(source, true);
            std::this_thread::sleep_for(std::chrono::milliseconds(37));
        }
        // A's mute lifted, the source playing on.
        ok = ok && mouth.Set(source, false);
        for (int i = 0; ok && i < kTrials; ++i) {
            ok = SUCCEEDED(call.mic->SetMicMute(1)) && heard.WaitQuiet(10, 5000);
            heard.Arm(Clock::now());
            ok = ok && SUCCEEDED(call.mic->SetMicMute(0));
            const double atSpeaker = heard.WaitLoud(5000);
            ok = ok && atSpeaker >= 0;
            if (ok) unmuted.ms.push_back(atSpeaker);
            std::this_thread::sleep_for(std::chrono::milliseconds(37));
        }
        // A's mute in a call that has run a while: how long B still hears
        // A is how late B hears A.
        for (int i = 0; ok && i < kSettledTrials; ++i) {
            heard.Arm(Clock::now());
            ok = SUCCEEDED(call.mic->SetMicMute(0)) && heard.WaitLoud(5000) >= 0;
            // The first 200 ms may still hold the onset's edge.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            heard.Count(true);
            const auto steadyFrom = Clock::now();
            std::this_thread::sleep_for(std::chrono::milliseconds(800));
            heard.Count(false);
            steadySound.emplace_back(steadyFrom, Clock::now());
            sinkLatency.ms.push_back(call.PlayLatencyMs());
            heard.Arm(Clock::now());
            ok = ok && SUCCEEDED(call.mic->SetMicMute(1));
            const double silent = heard.WaitSilent(5000);
            ok = ok && silent >= 0;
            if (ok) settled.ms.push_back(silent);
        }
        // Ten seconds of A's voice on, for the gaps B's speaker lets through.
        if (ok) {
            heard.Arm(Clock::now());
            ok = SUCCEEDED(call.mic->SetMicMute(0)) && heard.WaitLoud(5000) >= 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            heard.Count(true);
            std::this_thread::sleep_for(std::chrono::seconds(kGapSeconds));
            heard.Count(false);
        }
        if (call.mic) call.mic->RemoveAudioDataSink(&captured);
    }
    monitor.Stop();
    if (!ok) {
        std::printf("mouth to ear through sound devices could not be measured\n");
        return false;
    }
    PrintGoal("mouth to ear through sound devices (server's tone source unmuted to B's sink's monitor)", ear);
    std::printf(
        "  of which, by medians: the source to A's component %.1f ms, A's component to B's decoded sound %.1f ms, "
        "B's decoded sound to B's sink %.1f ms\n",
        toA.Median(), acrossAB.Median(), toSpeaker.Median());
    PrintGoal("A's mute lifted (SetMicMute) to B's sink's monitor", unmuted);
    PrintGoal("A's mute (SetMicMute) after a second of sound to silence on B's sink's monitor", settled, "mutes");
    std::printf("  B's playback stream to its sink, as the sound server reports it: median %.0f ms\n",
                sinkLatency.Median());
    std::printf("  gaps in the steady tone on B's sink's monitor (2 ms or more of quiet): %d in %.1f s\n", heard.Gaps(),
                heard.CountedMs() / 1000.0);
    // Lips against the voice while A speaks on: a picture taken then, from
    // A's camera to B's render, against A's sound from A's component to B's
    // speaker (how long B still hears A after A's mute).
    Spread pictures, speaking;
    pictures.ms = drawnPictures.Since(sentPictures);
    speaking.ms = drawnPictures.Since(sentPictures, steadySound);
    if (speaking.ms.empty()) {
        std::printf("pictures beside the sound: none of A's pictures reached B's render while A spoke\n");
        return false;
    }
    const double offset = speaking.Median() - settled.Median();
    std::printf(
        "pictures beside the sound at B: A's camera to B's render, all %zu pictures median %.1f ms (5%% %.1f, 95%% "
        "%.1f); the %zu taken while A spoke on median %.1f ms, A's sound then %.1f ms: pictures %s the voice by %.1f "
        "ms (goal within %.0f ms) %s\n",
        pictures.ms.size(), pictures.Median(), pictures.ms[pictures.ms.size() / 20],
        pictures.ms[pictures.ms.size() * 19 / 20], speaking.ms.size(), speaking.Median(), settled.Median(),
        offset >= 0 ? "trail" : "lead", std::fabs(offset), kLipSyncGoalMs,
        std::fabs(offset) <= kLipSyncGoalMs ? "ok" : "OVER");
    return true;
}
}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int seconds = 20;
    const bool linksOnly = argc > 1 && std::string(argv[1]) == "--links";
    if (linksOnly) {
        const int thin = argc > 2 ? std::atoi(argv[2]) : 25;
        if (thin < 6) {
            std::fprintf(stderr, "usage: %s --links [SECONDS] (at least 6; 25 unless given)\n", argv[0]);
            return 2;
        }
        QTemporaryDir nowhere;
        setenv("PULSE_SERVER", ("unix:" + nowhere.path().toStdString() + "/no-sound-server").c_str(), 1);
        return bench::RunShapedCalls(10, thin) ? 0 : 1;
    }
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
    const bool devices = RunDevicesMouthToEar();
    // The test devices stand in for both clients' microphones and cameras.
    const char* machineServer = std::getenv("PULSE_SERVER");
    const std::string saved = machineServer ? machineServer : "";
    QTemporaryDir nowhere;
    setenv("PULSE_SERVER", ("unix:" + nowhere.path().toStdString() + "/no-sound-server").c_str(), 1);
    const bool shaped = bench::RunShapedCalls(std::min(seconds, 10), std::max(seconds, 20));
    if (!shaped) std::printf("a call over a shaped link could not be set up\n");
    if (machineServer)
        setenv("PULSE_SERVER", saved.c_str(), 1);
    else
        unsetenv("PULSE_SERVER");
    return call && ear && devices && shaped ? 0 : 1;
}

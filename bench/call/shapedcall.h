// A call over a shaped link: client A (user 20) reaches the media server
// through a LinkShaper, client B (user 30) directly; each sends its test
// microphone and its camera at 640 x 480 and 15 frames a second. What each
// sends is read at the far end by a listener beside the other client: A's
// streams by one on B's side (direct), B's by one on A's side (through A's
// link). Every message carries its capture time on this process's steady
// clock, so the listener reads each one's age on arrival.
//
// Printed per stream: kbit/s on the wire, for sound the capture-to-arrival
// delay (median and 95th percentile) and the share of sound that arrived
// and the share that arrived within 300 ms, for pictures the frames a second
// and their age at the far end.
#pragma once

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "call/linkshaper.h"
#include "mediapeer.h"
#include "medley/mediaframe.h"
#include "medley/mediainterfaces.h"
#include "medley/medleycontrol.h"
#include "nexel32/host.h"
#include "velmora_test_paths.h"

namespace bench {

inline uint32_t SteadyMs() {
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

// Reads one sender's sound and pictures from the media server.
class Listener {
public:
    struct Stream {
        uint64_t messages = 0, bytes = 0;
        std::vector<int> ages;
        uint32_t firstSeq = 0, lastSeq = 0;
        bool any = false;
    };

    bool Start(unsigned short port, uint32_t self, uint32_t sender) {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(port);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (m_fd < 0 || ::connect(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return false;
        std::string ask;
        for (uint32_t fourcc : {medley::kFourCCHello, medley::kFourCCRecv, medley::kFourCCRecv}) {
            medley::MediaFrameHead head;
            head.fourcc = fourcc;
            head.user = fourcc == medley::kFourCCHello ? self : sender;
            head.kind =
                ask.size() == 2 * medley::kMediaFrameHeadSize ? medley::kMediaKindAudio : medley::kMediaKindVideo;
            ask += medley::EncodeMediaFrame(head, nullptr, 0);
        }
        if (::send(m_fd, ask.data(), ask.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(ask.size())) return false;
        m_thread = std::thread(&Listener::Run, this);
        return true;
    }
    void Stop() {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
    }
    ~Listener() { Stop(); }
    // Forgets what came so far (the call's start).
    void Reset() {
        std::lock_guard<std::mutex> lock(m_lock);
        m_streams.clear();
    }
    Stream Of(uint8_t kind) {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_streams[kind];
    }

private:
    void Run() {
        std::vector<uint8_t> buffer(1 << 16);
        while (!m_stop) {
            pollfd p = {m_fd, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            const ssize_t n = ::recv(m_fd, buffer.data(), buffer.size(), 0);
            if (n <= 0) break;
            m_reader.Feed(buffer.data(), static_cast<size_t>(n),
                          [&](const medley::MediaFrameHead& head, const uint8_t*) {
                              if (head.fourcc != medley::kFourCCOpus && !medley::IsPictureFourCC(head.fourcc)) return;
                              const uint32_t now = SteadyMs();
                              std::lock_guard<std::mutex> lock(m_lock);
                              Stream& s = m_streams[head.kind];
                              ++s.messages;
                              s.bytes += medley::kMediaFrameHeadSize + head.length;
                              s.ages.push_back(static_cast<int>(now - head.captureMs));
                              if (!s.any) s.firstSeq = head.sequence;
                              s.lastSeq = head.sequence;
                              s.any = true;
                          });
        }
    }
    int m_fd = -1;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    mediapeer::FrameReader m_reader;
    std::mutex m_lock;
    std::map<uint8_t, Stream> m_streams;
};

inline int Percentile(std::vector<int> v, double share) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(share * static_cast<double>(v.size())))];
}

// One client of the call: its microphone and camera through a streaming
// component on the given server address.
struct Sender {
    IAudioDevice* mic = nullptr;
    IVideoDevice* camera = nullptr;
    IMultiAVMP* media = nullptr;
    bool Start(IComponentFactory* host, const std::string& addr, DWORD user, int* sessionsDummy) {
        if (FAILED(
                host->CreateComponent(CLSID_AudioDevice, IID_IAudioDevice, nullptr, reinterpret_cast<void**>(&mic))) ||
            FAILED(host->CreateComponent(CLSID_VideoDevice, IID_IVideoDevice, nullptr,
                                         reinterpret_cast<void**>(&camera))) ||
            FAILED(host->CreateComponent(CLSID_MultiAVMP, IID_IMultiAVMP, nullptr, reinterpret_cast<void**>(&media))))
            return false;
        media->Init(mic, nullptr, reinterpret_cast<ISessionManager2*>(sessionsDummy));
        media->SetMediaServer(GUID_NULL, user, 0, 0, addr.c_str(), nullptr);
        if (FAILED(mic->OpenCaptureDev(0)) || FAILED(media->AddStreamSource(MEDIA_KIND_AUDIO, 0, mic))) return false;
        Video_CapEnc_Param param{};
        param.Width = 640;
        param.Height = 480;
        param.CaptureFrameRate = 15;
        param.EncodeFrameRate = 15;
        param.Bitrate = 359700;
        param.KeyFrameInterval = 30;
        param.Encoder = 3;  // H.264
        param.Word80 = 80;
        return SUCCEEDED(camera->StartCapture(&param)) &&
               SUCCEEDED(media->AddStreamSource(MEDIA_KIND_VIDEO, 0, camera));
    }
    ~Sender() {
        if (media) media->Shutdown();
        if (camera) camera->StopCapture();
        if (mic) mic->CloseAllDevices();
        for (IUnknown* c : std::initializer_list<IUnknown*>{media, camera, mic})
            if (c) c->Release();
    }
};

inline void PrintStreams(const char* who, Listener& far, mediapeer::MediaPeer& server, uint32_t user,
                         uint64_t soundBefore, uint64_t picturesBefore, double seconds) {
    const Listener::Stream sound = far.Of(medley::kMediaKindAudio);
    const Listener::Stream pictures = far.Of(medley::kMediaKindVideo);
    const double soundKbit = (server.BytesFrom(user, medley::kMediaKindAudio) - soundBefore) * 8 / seconds / 1000;
    const double picturesKbit = (server.BytesFrom(user, medley::kMediaKindVideo) - picturesBefore) * 8 / seconds / 1000;
    const double span = sound.any ? static_cast<double>(sound.lastSeq - sound.firstSeq + 1) : 0;
    size_t inTime = 0;
    for (int age : sound.ages) inTime += age <= 300;
    std::printf(
        "  %s sound:    %8.1f kbit/s sent, %8.1f arrived; capture to arrival median %d ms, 95%% %d ms; "
        "arrived %.1f %%, within 300 ms %.1f %%\n",
        who, soundKbit, sound.bytes * 8 / seconds / 1000, Percentile(sound.ages, 0.5), Percentile(sound.ages, 0.95),
        span > 0 ? 100.0 * sound.messages / span : 0.0, span > 0 ? 100.0 * inTime / span : 0.0);
    std::printf(
        "  %s pictures: %8.1f kbit/s sent, %8.1f arrived; %.1f frames/s at the far end, age median %d ms, "
        "95%% %d ms\n",
        who, picturesKbit, pictures.bytes * 8 / seconds / 1000, pictures.messages / seconds,
        Percentile(pictures.ages, 0.5), Percentile(pictures.ages, 0.95));
}

// One call over a link of these shapes; false when it could not be set up.
inline bool RunShapedCall(const char* name, LinkShaper::Direction up, LinkShaper::Direction down, int seconds) {
    medley::SetMicrophoneToneHz(1000);
    medley::SetMicrophoneAmplitude(8000);
    mediapeer::MediaPeer server;
    LinkShaper link;
    IComponentFactory* host = nullptr;
    nexel32::HostOptions options;
    options.pluginFolders = {testpaths::BinDir()};
    if (!server.Start(0) || !link.Start(server.Port(), up, down) ||
        FAILED(nexel32::CreateComponentFactory(options, &host)))
        return false;
    int sessionsDummy = 0;
    bool ok = false;
    {
        Sender a, b;
        Listener nearB, nearA;  // B's side hears A; A's side (through A's link) hears B
        ok = a.Start(host, "MEDIA:127.0.0.1:" + std::to_string(link.Port()), 20, &sessionsDummy) &&
             b.Start(host, "MEDIA:127.0.0.1:" + std::to_string(server.Port()), 30, &sessionsDummy) &&
             nearB.Start(server.Port(), 31, 20) && nearA.Start(link.Port(), 21, 30);
        if (ok) {
            // A second to settle, then the measured run.
            std::this_thread::sleep_for(std::chrono::seconds(1));
            nearA.Reset();
            nearB.Reset();
            const uint64_t aSound = server.BytesFrom(20, medley::kMediaKindAudio);
            const uint64_t aPictures = server.BytesFrom(20, medley::kMediaKindVideo);
            const uint64_t bSound = server.BytesFrom(30, medley::kMediaKindAudio);
            const uint64_t bPictures = server.BytesFrom(30, medley::kMediaKindVideo);
            std::this_thread::sleep_for(std::chrono::seconds(seconds));
            std::printf("%s (%d s):\n", name, seconds);
            PrintStreams("A->B", nearB, server, 20, aSound, aPictures, seconds);
            PrintStreams("B->A", nearA, server, 30, bSound, bPictures, seconds);
            std::printf("  server: %llu stale pictures and %llu stale sound packets dropped, %llu key requests\n",
                        static_cast<unsigned long long>(server.StalePictures()),
                        static_cast<unsigned long long>(server.StaleSound()),
                        static_cast<unsigned long long>(server.KeyRequestsOut()));
        }
        nearA.Stop();
        nearB.Stop();
    }
    link.Stop();
    server.Stop();
    host->Release();
    medley::ResetDevices();
    return ok;
}

// The links of the benchmark.
inline bool RunShapedCalls(int seconds) {
    using D = LinkShaper::Direction;
    struct Case {
        const char* name;
        D up, down;
    };
    const Case cases[] = {
        {"no shaping", D{}, D{}},
        {"2 Mbit/s up, 10 Mbit/s down, 40 ms each way", D{2e6, 40, 0, 0}, D{10e6, 40, 0, 0}},
        {"1 Mbit/s up, 10 Mbit/s down, 40 ms each way", D{1e6, 40, 0, 0}, D{10e6, 40, 0, 0}},
        {"3 % loss and 20 ms jitter each way (TCP: a loss costs a resend)", D{0, 0, 20, 0.03}, D{0, 0, 20, 0.03}},
    };
    bool ok = true;
    for (const Case& c : cases) ok = RunShapedCall(c.name, c.up, c.down, seconds) && ok;
    return ok;
}

}  // namespace bench

// A call over a shaped link: client A (user 20) reaches the media server
// through a LinkShaper, client B (user 30) directly; each sends its test
// microphone and its camera at 640 x 480 and 15 frames a second. What each
// sends is read at the far end by a listener beside the other client: A's
// streams by one on B's side (direct), B's by one on A's side (through A's
// link). Every message carries its capture time on this process's steady
// clock, so the listener reads each one's age on arrival.
//
// Printed per stream: kbit/s on the wire, for sound the capture-to-arrival
// delay (median and 95th percentile, and the median of the run's first and
// last thirds: a delay that grows), the share of sound that arrived, the
// share played (arrived within 300 ms) or concealed (a run of at most three
// packets missing: Opus's in-band FEC and concealment stand in for 60 ms),
// the gaps over 60 ms, and for pictures the frames a second, those lost on
// the way and their age at the far end, with the decoded pictures' PSNR
// against what the moving test camera drew (a key frame every two seconds). Each call runs with sound and pictures by
// datagram, and again on the stream connection alone (the server offering no datagrams).
#pragma once

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "call/linkshaper.h"
#include "mediapeer.h"
#include "medley/datagramproof.h"
#include "medley/mediadatagram.h"
#include "medley/mediafeedback.h"
#include "medley/mediaframe.h"
#include "medley/mediainterfaces.h"
#include "medley/mediaqueue.h"
#include "medley/medleycontrol.h"
#include "medley/testpattern.h"
#include "medley/videocodec.h"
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
        std::map<uint32_t, int> ageOf;  // sequence -> age on arrival
        double psnrSum = 0;
        int psnrCount = 0;
        std::vector<uint32_t> arrivals;  // when each message came (SteadyMs)
        std::vector<uint32_t> shown;     // when each picture decoded came
    };

    // Receives the sender's sound and camera, and the picture streams of
    // moreChannels beside it.
    bool Start(unsigned short port, uint32_t self, uint32_t sender, std::vector<uint8_t> moreChannels = {}) {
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
            if (fourcc == medley::kFourCCHello)
                head.flags =
                    medley::kMediaFlagTakesParts | medley::kMediaFlagTakesDatagrams | medley::kMediaFlagTakesFeedback;
            ask += medley::EncodeMediaFrame(head, nullptr, 0);
        }
        for (uint8_t channel : moreChannels) {
            medley::MediaFrameHead head;
            head.fourcc = medley::kFourCCRecv;
            head.user = sender;
            head.channel = channel;
            ask += medley::EncodeMediaFrame(head, nullptr, 0);
        }
        if (::send(m_fd, ask.data(), ask.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(ask.size())) return false;
        m_self = self;
        m_thread = std::thread(&Listener::Run, this);
        return true;
    }
    void Stop() {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
        if (m_udp >= 0) ::close(m_udp);
        m_udp = -1;
    }
    ~Listener() { Stop(); }
    // Forgets what came so far (the call's start).
    void Reset() {
        std::lock_guard<std::mutex> lock(m_lock);
        m_streams.clear();
    }
    Stream Of(uint8_t kind, uint8_t channel = 0) {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_streams[kind << 8 | channel];
    }

private:
    void Run() {
        std::vector<uint8_t> buffer(1 << 16);
        while (!m_stop) {
            pollfd p[2] = {{m_fd, POLLIN, 0}, {m_udp, POLLIN, 0}};
            const int ready = ::poll(p, 2, m_feedback ? 10 : 100);
            Feedback();
            if (ready <= 0) {
                if (m_udp >= 0 && !m_udpAnswered && SteadyMs() - m_helloMs >= 100) SayHello();
                continue;
            }
            if (p[1].revents & POLLIN) ReadDatagrams();
            if (!(p[0].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const ssize_t n = ::recv(m_fd, buffer.data(), buffer.size(), 0);
            if (n <= 0) break;
            m_reader.Feed(buffer.data(), static_cast<size_t>(n),
                          [&](const medley::MediaFrameHead& message, const uint8_t* payload) {
                              medley::MediaFrameHead head = message;
                              std::string whole;
                              if (message.fourcc == medley::kFourCCDatagramOffer) {
                                  OpenDatagrams(message, payload);
                                  return;
                              }
                              if (message.fourcc == medley::kFourCCPart) {
                                  if (!m_joiner.Take(message, payload, &whole)) return;
                                  size_t used = 0;
                                  medley::ParseMediaFrame(reinterpret_cast<const uint8_t*>(whole.data()), whole.size(),
                                                          &head, &used);
                              }
                              Record(head, whole.empty() ? payload
                                                         : reinterpret_cast<const uint8_t*>(whole.data()) +
                                                               medley::kMediaFrameHeadSize);
                          });
        }
    }
    void Record(const medley::MediaFrameHead& head, const uint8_t* payload) {
        if (head.fourcc != medley::kFourCCOpus && !medley::IsPictureFourCC(head.fourcc)) return;
        const uint32_t now = SteadyMs();
        const double psnr = head.fourcc == medley::kFourCCH264 && head.channel == 0 ? Psnr(head, payload) : -1;
        std::lock_guard<std::mutex> lock(m_lock);
        Stream& s = m_streams[head.kind << 8 | head.channel];
        if (psnr >= 0) {
            s.psnrSum += psnr;
            ++s.psnrCount;
            s.shown.push_back(now);
        }
        s.arrivals.push_back(now);
        ++s.messages;
        s.bytes += medley::kMediaFrameHeadSize + head.length;
        s.ages.push_back(static_cast<int>(now - head.captureMs));
        if (head.kind == medley::kMediaKindAudio) s.ageOf.emplace(head.sequence, s.ages.back());
        if (!s.any || static_cast<int32_t>(head.sequence - s.firstSeq) < 0) s.firstSeq = head.sequence;
        if (!s.any || static_cast<int32_t>(head.sequence - s.lastSeq) > 0) s.lastSeq = head.sequence;
        s.any = true;
    }
    // As the streaming component does: hello by datagram to the port
    // offered, and once answered, media by datagram.
    void OpenDatagrams(const medley::MediaFrameHead& head, const uint8_t* offer) {
        m_feedback = (head.flags & medley::kMediaFlagTakesFeedback) != 0;
        m_pieces = medley::DatagramJoiner(m_feedback);
        std::copy(offer, offer + medley::kDatagramTokenSize, m_token.begin());
        std::copy(offer + medley::kDatagramTokenSize + 2, offer + medley::kDatagramOfferLength, m_key.begin());
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(offer[8] | offer[9] << 8));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_udp = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        const int big = 1 << 20;
        ::setsockopt(m_udp, SOL_SOCKET, SO_RCVBUF, &big, sizeof big);
        ::connect(m_udp, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        SayHello();
    }
    void SayHello() {
        m_helloMs = SteadyMs();
        medley::MediaFrameHead hello;
        hello.user = m_self;
        hello.fourcc = medley::kFourCCHello;
        for (const auto& d : medley::EncodeDatagrams(m_token, medley::EncodeMediaFrame(hello, nullptr, 0)))
            (void)!::send(m_udp, d.data(), d.size(), MSG_DONTWAIT);
    }
    void ReadDatagrams() {
        uint8_t buffer[2048];
        for (;;) {
            const ssize_t n = ::recv(m_udp, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n < 0) return;
            medley::DatagramToken token;
            medley::MediaFrameHead head;
            const uint8_t* payload = nullptr;
            int64_t transport = -1;
            if (!medley::ParseDatagram(buffer, static_cast<size_t>(n), &token, &head, &payload, &transport) ||
                !medley::SameToken(token, m_token))
                continue;
            if (m_feedback && transport >= 0) m_arrivals.Take(static_cast<uint32_t>(transport), SteadyUs());
            if (head.fourcc == medley::kFourCCDatagramChallenge) {
                const std::string answer = medley::EncodeDatagramAnswer(m_self, m_key, m_token, payload);
                for (const auto& d : medley::EncodeDatagrams(m_token, answer))
                    (void)!::send(m_udp, d.data(), d.size(), MSG_DONTWAIT);
            } else if (head.fourcc == medley::kFourCCHello && !m_udpAnswered) {
                m_udpAnswered = true;
                medley::MediaFrameHead ready;
                ready.user = m_self;
                ready.fourcc = medley::kFourCCDatagramReady;
                const std::string message = medley::EncodeMediaFrame(ready, nullptr, 0);
                (void)!::send(m_fd, message.data(), message.size(), MSG_NOSIGNAL);
            } else if (head.fourcc == medley::kFourCCFragment) {
                std::string whole;
                if (!m_pieces.Take(head, payload, &whole)) continue;
                medley::MediaFrameHead picture;
                size_t used = 0;
                medley::ParseMediaFrame(reinterpret_cast<const uint8_t*>(whole.data()), whole.size(), &picture, &used);
                InOrder(picture, std::move(whole));
            } else if (medley::IsPictureFourCC(head.fourcc)) {
                InOrder(head, std::string(reinterpret_cast<const char*>(payload) - medley::kMediaFrameHeadSize,
                                          medley::kMediaFrameHeadSize + head.length));
            } else {
                Record(head, payload);
            }
        }
    }
    static int64_t SteadyUs() {
        return std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    // As the streaming component does: pictures by datagram wait a little
    // for one missing before them, which may still be resent.
    void InOrder(const medley::MediaFrameHead& head, std::string message) {
        std::vector<medley::PictureOrder::Out> out;
        if (m_feedback)
            m_order[head.channel].Take(head, std::move(message), SteadyMs(), &out);
        else
            out.push_back(medley::PictureOrder::Out{std::move(message), head, false});
        for (const auto& o : out)
            Record(o.head, reinterpret_cast<const uint8_t*>(o.message.data()) + medley::kMediaFrameHeadSize);
    }
    // Reports and requests to the server every 50 ms, and pictures whose
    // wait is over.
    void Feedback() {
        if (!m_feedback || !m_udpAnswered) return;
        std::vector<medley::PictureOrder::Out> out;
        for (auto& order : m_order) order.second.Tick(SteadyMs(), &out);
        for (const auto& o : out)
            Record(o.head, reinterpret_cast<const uint8_t*>(o.message.data()) + medley::kMediaFrameHeadSize);
        const int64_t now = SteadyUs();
        const bool report = now >= m_nextReportUs;
        if (report) m_nextReportUs = now + static_cast<int64_t>(medley::kFeedbackMs) * 1000;
        std::string payload;
        medley::MediaFrameHead head;
        head.user = m_self;
        for (uint32_t fourcc : {medley::kFourCCFeedback, medley::kFourCCNack}) {
            if (!(fourcc == medley::kFourCCFeedback ? report && m_arrivals.Report(now, &payload)
                                                    : m_arrivals.Nacks(now, &payload)))
                continue;
            head.fourcc = fourcc;
            for (const auto& d : medley::EncodeDatagrams(
                     m_token,
                     medley::EncodeMediaFrame(head, reinterpret_cast<const uint8_t*>(payload.data()), payload.size())))
                (void)!::send(m_udp, d.data(), d.size(), MSG_DONTWAIT);
        }
    }
    bool m_feedback = false;
    uint32_t m_helloMs = 0;
    int64_t m_nextReportUs = 0;
    medley::ArrivalLog m_arrivals;
    std::map<uint8_t, medley::PictureOrder> m_order;
    // The decoded picture against the one the moving camera drew for the
    // frame number it shows; -1 when not decoded or not readable.
    double Psnr(const medley::MediaFrameHead& head, const uint8_t* payload) {
        if (!m_decoder) {
            std::string error;
            m_decoder = medley::CreateVideoDecoder(medley::kFourCCH264, &error);
            if (!m_decoder) return -1;
        }
        // As the receiving client does: after a picture lost, nothing until
        // a key frame.
        if (m_havePicture && head.sequence != m_lastPicture + 1) m_needKey = true;
        m_havePicture = true;
        m_lastPicture = head.sequence;
        if (m_needKey && !medley::IsKeyFrame(head)) {
            AskKeyFrame(head);
            return -1;
        }
        m_needKey = false;
        if (!m_decoder->Decode(payload, head.length, head.width, head.height, &m_picture) ||
            m_picture.size() != medley::I420Size(head.width, head.height))
            return -1;
        const int w = head.width, h = head.height;
        std::vector<uint32_t> luma(static_cast<size_t>(w) * h);
        for (size_t i = 0; i < luma.size(); ++i) luma[i] = static_cast<uint32_t>(m_picture[i]) << 8;
        uint32_t user = 0, frame = 0;
        if (!medley::ReadTestPattern(luma.data(), w, h, static_cast<size_t>(w), &user, &frame)) return -1;
        m_drawn.resize(m_picture.size());
        const size_t y = static_cast<size_t>(w) * h, c = (m_drawn.size() - y) / 2;
        medley::DrawMovingTestPattern(m_drawn.data(), m_drawn.data() + y, m_drawn.data() + y + c, w, h, user, frame);
        return medley::I420Psnr(m_picture.data(), m_drawn.data(), m_drawn.size());
    }
    // As often as the client asks.
    void AskKeyFrame(const medley::MediaFrameHead& picture) {
        const uint32_t now = SteadyMs();
        if (m_askedKey && now - m_keyAskedMs < 300) return;
        m_askedKey = true;
        m_keyAskedMs = now;
        medley::MediaFrameHead ask;
        ask.user = picture.user;
        ask.channel = picture.channel;
        ask.fourcc = medley::kFourCCKeyRequest;
        const std::string message = medley::EncodeMediaFrame(ask, nullptr, 0);
        (void)!::send(m_fd, message.data(), message.size(), MSG_NOSIGNAL);
    }
    bool m_askedKey = false;
    uint32_t m_keyAskedMs = 0;
    std::unique_ptr<medley::VideoDecoder> m_decoder;
    bool m_havePicture = false;
    bool m_needKey = false;
    uint32_t m_lastPicture = 0;
    std::vector<uint8_t> m_picture, m_drawn;
    int m_fd = -1;
    int m_udp = -1;
    uint32_t m_self = 0;
    bool m_udpAnswered = false;
    medley::DatagramToken m_token{};
    medley::DatagramKey m_key{};
    medley::DatagramJoiner m_pieces;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    mediapeer::FrameReader m_reader;
    medley::MediaPartJoiner m_joiner;
    std::mutex m_lock;
    std::map<int, Stream> m_streams;  // kind << 8 | channel
};

// The camera both benchmarks send: 640x480 at 15 frames/s, H.264 at the
// settings' default rate, a key frame every two seconds.
inline Video_CapEnc_Param BenchCameraParam() {
    Video_CapEnc_Param param{};
    param.Width = 640;
    param.Height = 480;
    param.CaptureFrameRate = 15;
    param.EncodeFrameRate = 15;
    param.Bitrate = 359700;
    param.KeyFrameInterval = 30;
    param.Encoder = 3;  // H.264
    param.Word80 = 80;
    return param;
}

inline int Percentile(std::vector<int> v, double share) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(share * static_cast<double>(v.size())))];
}

// The screen share's stream, as the screen host sends it (channel 241, 10
// pictures a second, 1 Mbit/s at most, a key frame every 30 s). Headless,
// a second test camera at 1280 x 720 with its moving pattern stands in for a
// screen whose content keeps changing (a video played, a window dragged).
constexpr uint8_t kShareChannel = 241;
inline Video_CapEnc_Param BenchShareParam() {
    Video_CapEnc_Param param = BenchCameraParam();
    param.Width = 1280;
    param.Height = 720;
    param.CaptureFrameRate = 10;
    param.EncodeFrameRate = 10;
    param.Bitrate = 1000000;
    param.KeyFrameInterval = 300;
    return param;
}

// One client of the call: its microphone and camera (and a moving screen
// share) through a streaming component on the given server address.
struct Sender {
    IAudioDevice* mic = nullptr;
    IVideoDevice* camera = nullptr;
    IVideoDevice* share = nullptr;
    IMultiAVMP* media = nullptr;
    bool Start(IComponentFactory* host, const std::string& addr, DWORD user, int* sessionsDummy, bool withShare) {
        if (FAILED(
                host->CreateComponent(CLSID_AudioDevice, IID_IAudioDevice, nullptr, reinterpret_cast<void**>(&mic))) ||
            FAILED(host->CreateComponent(CLSID_VideoDevice, IID_IVideoDevice, nullptr,
                                         reinterpret_cast<void**>(&camera))) ||
            FAILED(host->CreateComponent(CLSID_MultiAVMP, IID_IMultiAVMP, nullptr, reinterpret_cast<void**>(&media))))
            return false;
        media->Init(mic, nullptr, reinterpret_cast<ISessionManager2*>(sessionsDummy));
        media->SetMediaServer(GUID_NULL, user, 0, 0, addr.c_str(), nullptr);
        if (FAILED(mic->OpenCaptureDev(0)) || FAILED(media->AddStreamSource(MEDIA_KIND_AUDIO, 0, mic))) return false;
        Video_CapEnc_Param param = BenchCameraParam();
        if (FAILED(camera->StartCapture(&param)) || FAILED(media->AddStreamSource(MEDIA_KIND_VIDEO, 0, camera)))
            return false;
        // As the client with its default settings: the rate follows the link.
        media->SetAutoAdjust(MEDIA_KIND_VIDEO, 0, 1);
        if (!withShare) return true;
        Video_CapEnc_Param shareParam = BenchShareParam();
        return SUCCEEDED(host->CreateComponent(CLSID_VideoDevice, IID_IVideoDevice, nullptr,
                                               reinterpret_cast<void**>(&share))) &&
               SUCCEEDED(share->StartCapture(&shareParam)) &&
               SUCCEEDED(media->AddStreamSource(MEDIA_KIND_VIDEO, kShareChannel, share)) &&
               SUCCEEDED(media->SetAutoAdjust(MEDIA_KIND_VIDEO, kShareChannel, 1));
    }
    // What the component logged of its own accord (not the calls made to
    // it): transport changes, rates, key frames asked.
    std::vector<std::string> MediaLog() {
        std::vector<std::string> out;
        IMedleyInspect* inspect = nullptr;
        if (!media || FAILED(media->QueryInterface(IID_IMedleyInspect, reinterpret_cast<void**>(&inspect)))) return out;
        for (const std::string& line : inspect->CallLog()) {
            const size_t paren = line.find('(');
            const bool call = paren != std::string::npos && paren > 0 &&
                              std::isupper(static_cast<unsigned char>(line[0])) && line.find(' ') > paren;
            if (!call) out.push_back(line);
        }
        inspect->Release();
        return out;
    }
    ~Sender() {
        if (media) media->Shutdown();
        if (camera) camera->StopCapture();
        if (share) share->StopCapture();
        if (mic) mic->CloseAllDevices();
        for (IUnknown* c : std::initializer_list<IUnknown*>{media, camera, share, mic})
            if (c) c->Release();
    }
};

// A sender's picture rate as the server takes it, sampled through the run.
class RateSampler {
public:
    RateSampler(mediapeer::MediaPeer& server, std::vector<uint32_t> users) : m_server(server), m_users(users) {
        m_thread = std::thread([this] {
            const auto start = std::chrono::steady_clock::now();
            std::unique_lock<std::mutex> lock(m_lock);
            for (int tick = 0; !m_stop; ++tick) {
                for (uint32_t user : m_users)
                    m_bytes[user].push_back(m_server.BytesFrom(user, medley::kMediaKindVideo));
                m_wake.wait_until(lock, start + std::chrono::milliseconds(kTickMs * (tick + 1)),
                                  [this] { return m_stop; });
            }
        });
    }
    ~RateSampler() {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    // kbit/s over the second that ends at ms from the start (0 before).
    double KbitAt(uint32_t user, int ms) {
        std::lock_guard<std::mutex> lock(m_lock);
        const std::vector<uint64_t>& v = m_bytes[user];
        const size_t end = static_cast<size_t>(ms / kTickMs), begin = end >= kPerSecond ? end - kPerSecond : 0;
        if (end >= v.size() || end == begin) return 0;
        return (v[end] - v[begin]) * 8.0 / 1000 * 1000 / (static_cast<double>(end - begin) * kTickMs);
    }
    // The rate it settled at (the mean of the last five seconds before
    // untilMs) and when it came within a fifth of it for good (-1: never).
    void Settled(uint32_t user, int fromMs, int untilMs, double* kbit, int* atMs) {
        *kbit = (KbitAt(user, untilMs) + KbitAt(user, untilMs - 1000) + KbitAt(user, untilMs - 2000) +
                 KbitAt(user, untilMs - 3000) + KbitAt(user, untilMs - 4000)) /
                5;
        *atMs = -1;
        for (int t = untilMs; t >= fromMs; t -= kTickMs) {
            const double r = KbitAt(user, t);
            if (std::fabs(r - *kbit) > 0.2 * *kbit) break;
            *atMs = t;
        }
    }

    static constexpr int kTickMs = 250;
    static constexpr size_t kPerSecond = 1000 / kTickMs;

private:
    mediapeer::MediaPeer& m_server;
    std::vector<uint32_t> m_users;
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::map<uint32_t, std::vector<uint64_t>> m_bytes;
    std::thread m_thread;
};

// The longest time without a new one among the times, from `from` to `until`.
inline int LongestGap(const std::vector<uint32_t>& times, uint32_t from, uint32_t until) {
    uint32_t last = from;
    int longest = 0;
    for (uint32_t t : times) {
        if (static_cast<int32_t>(t - from) < 0 || static_cast<int32_t>(t - until) > 0) continue;
        longest = std::max(longest, static_cast<int>(t - last));
        last = t;
    }
    return std::max(longest, static_cast<int>(until - last));
}

inline void PrintStreams(const char* who, Listener& far, mediapeer::MediaPeer& server, uint32_t user,
                         uint64_t soundBefore, uint64_t picturesBefore, double seconds, uint32_t fromMs,
                         uint32_t untilMs) {
    const Listener::Stream sound = far.Of(medley::kMediaKindAudio);
    const Listener::Stream pictures = far.Of(medley::kMediaKindVideo);
    const double soundKbit = (server.BytesFrom(user, medley::kMediaKindAudio) - soundBefore) * 8 / seconds / 1000;
    const double picturesKbit = (server.BytesFrom(user, medley::kMediaKindVideo) - picturesBefore) * 8 / seconds / 1000;
    const double span = sound.any ? static_cast<double>(sound.lastSeq - sound.firstSeq + 1) : 0;
    // Per packet of the run: played (came within 300 ms), else concealed
    // when its run of missing ones is at most three long, else in a gap.
    size_t played = 0, concealed = 0, gaps = 0, missing = 0;
    const auto endRun = [&] {
        if (missing > 0 && missing <= 3) concealed += missing;
        if (missing > 3) ++gaps;
        missing = 0;
    };
    std::vector<int> firstThird, lastThird;
    for (uint32_t i = 0; sound.any && i <= sound.lastSeq - sound.firstSeq; ++i) {
        auto it = sound.ageOf.find(sound.firstSeq + i);
        if (it != sound.ageOf.end() && it->second <= 300) {
            endRun();
            ++played;
        } else {
            ++missing;
        }
        if (it != sound.ageOf.end() && i < span / 3) firstThird.push_back(it->second);
        if (it != sound.ageOf.end() && i >= 2 * span / 3) lastThird.push_back(it->second);
    }
    endRun();
    std::printf(
        "  %s sound:    %8.1f kbit/s sent, %8.1f arrived; capture to arrival median %d ms, 95%% %d ms (first third "
        "%d, last third %d); arrived %.1f %%, played %.1f %%, played or concealed %.1f %%, gaps over 60 ms %zu\n",
        who, soundKbit, sound.bytes * 8 / seconds / 1000, Percentile(sound.ages, 0.5), Percentile(sound.ages, 0.95),
        Percentile(firstThird, 0.5), Percentile(lastThird, 0.5), span > 0 ? 100.0 * sound.messages / span : 0.0,
        span > 0 ? 100.0 * played / span : 0.0, span > 0 ? 100.0 * (played + concealed) / span : 0.0, gaps);
    // Pictures the sender numbered that never arrived whole (each costs a
    // key frame).
    const long long lost = pictures.any ? static_cast<long long>(pictures.lastSeq - pictures.firstSeq + 1) -
                                              static_cast<long long>(pictures.messages)
                                        : 0;
    std::printf(
        "  %s pictures: %8.1f kbit/s sent, %8.1f arrived; %.1f frames/s at the far end, %lld lost on the way, age "
        "median %d ms, 95%% %d ms; PSNR %.1f dB over %d shown (%.1f frames/s), longest freeze %d ms\n",
        who, picturesKbit, pictures.bytes * 8 / seconds / 1000, pictures.messages / seconds, lost,
        Percentile(pictures.ages, 0.5), Percentile(pictures.ages, 0.95),
        pictures.psnrCount ? pictures.psnrSum / pictures.psnrCount : 0.0, pictures.psnrCount,
        pictures.psnrCount / seconds, LongestGap(pictures.shown, fromMs, untilMs));
    const Listener::Stream share = far.Of(medley::kMediaKindVideo, kShareChannel);
    if (share.any)
        std::printf("  %s share:    %8.1f kbit/s arrived; %.1f frames/s at the far end, age median %d ms, 95%% %d ms\n",
                    who, share.bytes * 8 / seconds / 1000, share.messages / seconds, Percentile(share.ages, 0.5),
                    Percentile(share.ages, 0.95));
}

// A link of the benchmark. The measured run starts settleSeconds after the
// call did; an outage of A's link (both ways) is timed from the call's start.
struct ShapedCase {
    const char* name;
    LinkShaper::Direction up, down;
    int settleSeconds = 1;
    bool share = false;
};

// One call over a link of these shapes; false when it could not be set up.
inline bool RunShapedCall(const ShapedCase& shape, int seconds, bool datagrams) {
    medley::SetMicrophoneToneHz(1000);
    medley::SetMicrophoneAmplitude(8000);
    // A camera with motion in front of it, so the encoder works for real.
    medley::SetTestCameraMoving(true);
    mediapeer::MediaPeer server;
    LinkShaper link;
    server.SetDatagramPort(datagrams ? 0 : -1);
    // A and its listener reach the server's datagram port through the link.
    server.SetOfferedDatagramPort(
        [&link](uint32_t user) -> unsigned short { return user == 20 || user == 21 ? link.DatagramPort() : 0; });
    IComponentFactory* host = nullptr;
    nexel32::HostOptions options;
    options.pluginFolders = {testpaths::BinDir()};
    if (!server.Start(0)) return false;
    link.SetDatagramTarget(server.DatagramPort());
    if (!link.Start(server.Port(), shape.up, shape.down) || FAILED(nexel32::CreateComponentFactory(options, &host)))
        return false;
    const uint32_t startMs = SteadyMs();
    int sessionsDummy = 0;
    bool ok = false;
    {
        RateSampler rates(server, {20, 30});
        Sender a, b;
        Listener nearB, nearA;  // B's side hears A; A's side (through A's link) hears B
        std::vector<uint8_t> more;
        if (shape.share) more.push_back(kShareChannel);
        ok = a.Start(host, "MEDIA:127.0.0.1:" + std::to_string(link.Port()), 20, &sessionsDummy, shape.share) &&
             b.Start(host, "MEDIA:127.0.0.1:" + std::to_string(server.Port()), 30, &sessionsDummy, false) &&
             nearB.Start(server.Port(), 31, 20, more) && nearA.Start(link.Port(), 21, 30);
        if (ok) {
            std::this_thread::sleep_for(std::chrono::seconds(shape.settleSeconds));
            nearA.Reset();
            nearB.Reset();
            const uint32_t fromMs = SteadyMs();
            const uint64_t aSound = server.BytesFrom(20, medley::kMediaKindAudio);
            const uint64_t aPictures = server.BytesFrom(20, medley::kMediaKindVideo);
            const uint64_t bSound = server.BytesFrom(30, medley::kMediaKindAudio);
            const uint64_t bPictures = server.BytesFrom(30, medley::kMediaKindVideo);
            std::this_thread::sleep_for(std::chrono::seconds(seconds));
            const uint32_t untilMs = SteadyMs();
            std::printf("%s, %s (%d s from second %d):\n", shape.name,
                        datagrams ? "sound and pictures by UDP" : "everything on the TCP connection", seconds,
                        shape.settleSeconds);
            PrintStreams("A->B", nearB, server, 20, aSound, aPictures, seconds, fromMs, untilMs);
            PrintStreams("B->A", nearA, server, 30, bSound, bPictures, seconds, fromMs, untilMs);
            const int runMs = static_cast<int>(untilMs - startMs);
            for (uint32_t user : {20u, 30u}) {
                double kbit = 0;
                int atMs = 0;
                rates.Settled(user, 0, runMs, &kbit, &atMs);
                std::printf(
                    "  %s's pictures settled at %.0f kbit/s, %s\n", user == 20 ? "A" : "B", kbit,
                    atMs < 0 ? "not for good" : ("from second " + std::to_string(atMs / 1000.0).substr(0, 4)).c_str());
            }
            const LinkShaper::Direction& cut = shape.up;
            if (cut.outageMs > 0) {
                // Back after the outage: A's sound at B, and A's pictures
                // against their rate over the five seconds before it.
                const uint32_t backMs = startMs + static_cast<uint32_t>(cut.outageAtMs + cut.outageMs);
                const Listener::Stream sound = nearB.Of(medley::kMediaKindAudio);
                int soundBack = -1;
                for (uint32_t t : sound.arrivals)
                    if (static_cast<int32_t>(t - backMs) >= 0) {
                        soundBack = static_cast<int>(t - backMs);
                        break;
                    }
                double before = 0;
                for (int s = 1; s <= 5; ++s) before += rates.KbitAt(20, cut.outageAtMs - (s - 1) * 1000) / 5;
                // Back for good: from there on, three seconds at 90 % or more
                // (the burst of what waited through the outage is not it).
                int cameraBack = -1;
                const int backAt = cut.outageAtMs + cut.outageMs;
                for (int t = backAt + 1000; t + 3000 <= runMs && cameraBack < 0; t += RateSampler::kTickMs) {
                    bool held = true;
                    for (int u = t; u <= t + 3000 && held; u += RateSampler::kTickMs)
                        held = rates.KbitAt(20, u) >= 0.9 * before;
                    if (held) cameraBack = t - 1000 - backAt;
                }
                std::printf(
                    "  after the outage: A's sound at B again %d ms after the link; A's pictures %.0f kbit/s before "
                    "it, at 90 %% of that for good (the second from) %s\n",
                    soundBack, before,
                    cameraBack < 0 ? "never in the run" : (std::to_string(cameraBack) + " ms after the link").c_str());
            }
            std::printf(
                "  server: %llu stale pictures and %llu stale sound packets dropped, %llu key requests; %zu sessions "
                "by datagram (%llu challenges, %llu addresses proved, %llu datagrams rejected)\n",
                static_cast<unsigned long long>(server.StalePictures()),
                static_cast<unsigned long long>(server.StaleSound()),
                static_cast<unsigned long long>(server.KeyRequestsOut()), server.DatagramSessions(),
                static_cast<unsigned long long>(server.ChallengesOut()),
                static_cast<unsigned long long>(server.AddressesProved()),
                static_cast<unsigned long long>(server.DatagramsRejected()));
            // VELMORA_BENCH_MEDIA_LOG=1: what each client's media layer said.
            if (std::getenv("VELMORA_BENCH_MEDIA_LOG"))
                for (Sender* s : {&a, &b})
                    for (const std::string& line : s->MediaLog())
                        std::printf("  %s's media log: %s\n", s == &a ? "A" : "B", line.c_str());
            std::fflush(stdout);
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

// The links of the benchmark: first those wider than what is sent (a short
// run each, by UDP and on TCP alone), then those thinner (by UDP, measured
// from second 10 for `thin` seconds).
inline bool RunShapedCalls(int seconds, int thin) {
    using D = LinkShaper::Direction;
    const ShapedCase wide[] = {
        {"no shaping", D{}, D{}},
        {"2 Mbit/s up, 10 Mbit/s down, 40 ms each way", D{2e6, 40, 0, 0}, D{10e6, 40, 0, 0}},
        {"1 Mbit/s up, 10 Mbit/s down, 40 ms each way", D{1e6, 40, 0, 0}, D{10e6, 40, 0, 0}},
        {"3 % loss and 20 ms jitter each way (TCP: a loss costs a resend)", D{0, 0, 20, 0.03}, D{0, 0, 20, 0.03}},
    };
    constexpr int kSettle = 10;
    const ShapedCase narrow[] = {
        {"400 kbit/s up with a 1,000-packet queue, 8 Mbit/s down, 30 ms each way", D{400e3, 30, 0, 0, 1000},
         D{8e6, 30, 0, 0}, kSettle},
        {"300 kbit/s down at A's side (B's sender unshaped), 8 Mbit/s up, 30 ms each way", D{8e6, 30, 0, 0},
         D{300e3, 30, 0, 0, 1000}, kSettle},
        {"2 % random loss, 80 ms +/- 20 ms each way", D{0, 60, 40, 0.02}, D{0, 60, 40, 0.02}, kSettle},
        {"1.5 Mbit/s up, 8 down, 30 ms; a 4 s outage at second 15", D{1.5e6, 30, 0, 0, 0, 15000, 4000},
         D{8e6, 30, 0, 0, 0, 15000, 4000}, kSettle},
        {"camera and a moving screen share on 600 kbit/s up, 8 Mbit/s down, 30 ms", D{600e3, 30, 0, 0, 1000},
         D{8e6, 30, 0, 0}, kSettle, true},
    };
    // VELMORA_BENCH_LINKS=<text>: only the links whose name holds it.
    const char* only = std::getenv("VELMORA_BENCH_LINKS");
    const auto wanted = [only](const ShapedCase& c) { return !only || std::strstr(c.name, only); };
    bool ok = true;
    for (const ShapedCase& c : wide)
        for (bool datagrams : {true, false})
            if (wanted(c)) ok = RunShapedCall(c, seconds, datagrams) && ok;
    for (const ShapedCase& c : narrow)
        if (wanted(c)) ok = RunShapedCall(c, thin, true) && ok;
    return ok;
}

}  // namespace bench

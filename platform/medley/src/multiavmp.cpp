#include "multiavmp.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>

#include "framesource.h"
#include "medley/mediaframe.h"
#include "medley/picturefeedback.h"
#include "videocontrol.h"

namespace medley {

namespace {
// What may wait to be sent, from capture: sound older than this is no use
// to a listener, and pictures give way first.
constexpr uint32_t kMaxSendAgeMs = 200;
// Bytes the kernel holds unsent before it asks for more, and the most handed
// to it at once: sound queued behind them waits at most that long.
constexpr int kKernelUnsent = 8 << 10;
// Pauses between connection attempts: from the first to the longest.
constexpr int kFirstRetryMs = 500;
constexpr int kLongestRetryMs = 8000;
// How long one connection attempt may take.
constexpr int kConnectMs = 5000;
// Larger pictures go in pieces of this size, so that sound passes between.
constexpr size_t kPieceBytes = 4 << 10;
// Key-frame requests of one stream at most this often.
constexpr uint32_t kKeyAskGapMs = 300;
// A picture this far behind the last one is from a sender that started again.
constexpr int32_t kRestartWindow = 1000;

// The clock of the receive buffers (arrival and playout).
int64_t SteadyNowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool ParseMediaAddr(const char* addr, std::string* host, unsigned short* port) {
    if (!addr) return false;
    const std::string text(addr);
    if (text.compare(0, 6, "MEDIA:") != 0) return false;
    const size_t colon = text.rfind(':');
    if (colon <= 6) return false;
    *host = text.substr(6, colon - 6);
    char* end = nullptr;
    const unsigned long value = std::strtoul(text.c_str() + colon + 1, &end, 10);
    if (!end || *end || value == 0 || value > 65535) return false;
    *port = static_cast<unsigned short>(value);
    return true;
}
}  // namespace

CMultiAVMP::~CMultiAVMP() {
    DropSources();
    StopNetwork();
    HookKeyRequests(m_pRemoteRender, false);
    if (m_pRemoteRender) m_pRemoteRender->Release();
    if (m_pPlay) m_pPlay->Release();
    if (m_pAudio) m_pAudio->Release();
}

long CMultiAVMP::AudioSender::OnAudioData(BYTE* data, DWORD length, uintptr_t) {
    if (!data) return 0;
    for (DWORD i = 0; i + 1 < length; i += 2)
        pending.push_back(static_cast<int16_t>(static_cast<uint16_t>(data[i] | data[i + 1] << 8)));
    // Voice detection on: while nobody speaks, Opus sends a tiny packet now
    // and then instead of the room's hum.
    const bool dtx = tap && tap->VoiceDetection();
    if (dtx != discontinuous) encoder.SetDtx(discontinuous = dtx);
    size_t at = 0;
    for (; pending.size() - at >= static_cast<size_t>(kVoiceFrameSamples); at += kVoiceFrameSamples) {
        if (!encoder.Encode(pending.data() + at, &packet)) continue;
        MediaFrameHead head;
        head.user = owner->m_userId;
        head.channel = channel;
        head.fourcc = kFourCCOpus;
        head.kind = kMediaKindAudio;
        owner->Send(EncodeMediaFrame(head, packet.data(), packet.size()));
    }
    pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(at));
    return 0;
}

void CMultiAVMP::HandAudioSource(DWORD index, IUnknown* device, bool on) {
    if (!on) {
        auto it = m_audioSenders.find(index);
        if (it == m_audioSenders.end()) return;
        // No call of the sender follows.
        if (it->second->tap) {
            it->second->tap->RemoveCaptureSink(it->second.get());
            it->second->tap->Release();
        } else {
            IAudioDevice* audio = nullptr;
            if (SUCCEEDED(device->QueryInterface(IID_IAudioDevice, reinterpret_cast<void**>(&audio))) && audio) {
                audio->RemoveAudioDataSink(it->second.get());
                audio->Release();
            }
        }
        m_audioSenders.erase(it);
        return;
    }
    IAudioDevice* audio = nullptr;
    if (!device || FAILED(device->QueryInterface(IID_IAudioDevice, reinterpret_cast<void**>(&audio))) || !audio)
        return;  // a media file's sound has no device to take it from
    auto sender = std::make_unique<AudioSender>();
    sender->owner = this;
    sender->channel = static_cast<BYTE>(index);
    // Loss on a real network is a few percent: each packet carries enough
    // of the one before to stand in for it.
    sender->encoder.SetInbandFec(true, 10);
    // The microphone alone: the device's own blocks also hold what the
    // speakers play.
    IMedleyCaptureTap* tap = nullptr;
    if (SUCCEEDED(audio->QueryInterface(IID_IMedleyCaptureTap, reinterpret_cast<void**>(&tap))) && tap)
        sender->tap = tap;
    const HRESULT added = !sender->encoder.ok() ? E_FAIL
                          : tap                 ? tap->AddCaptureSink(sender.get())
                                                : audio->AddAudioDataSink(sender.get(), 0);
    if (SUCCEEDED(added)) {
        m_audioSenders[index] = std::move(sender);
    } else {
        if (tap) tap->Release();
        Log("no sound encoder for audio source %u", index);
    }
    audio->Release();
}

void CMultiAVMP::OnVoice(const MediaFrameHead& head, const uint8_t* packet) {
    std::lock_guard<std::mutex> lock(m_audioLock);
    auto it = m_audioRecv.find({head.user, head.channel});
    if (it == m_audioRecv.end()) return;
    AudioReceiver& receiver = *it->second;
    receiver.jitter->Push(head.sequence, head.captureMs, packet, head.length, SteadyNowMs());
    auto sink = m_audioSinks.find({head.user, head.channel});
    if (sink == m_audioSinks.end() || !receiver.decoder.Decode(packet, head.length, &receiver.samples)) return;
    sink->second.sink->OnMediaData(
        static_cast<BYTE>(MEDIA_KIND_AUDIO), head.channel, reinterpret_cast<BYTE*>(receiver.samples.data()),
        static_cast<DWORD>(receiver.samples.size() * sizeof(int16_t)), head.user, sink->second.param);
}

bool CMultiAVMP::SoundPlayingCaptureMs(DWORD userId, BYTE channel, uint32_t* captureMs) {
    std::lock_guard<std::mutex> lock(m_audioLock);
    auto it = m_audioRecv.find({userId, channel});
    return it != m_audioRecv.end() && it->second->jitter->PlayingCaptureMs(captureMs);
}

bool CMultiAVMP::SoundPlayingOf(DWORD userId, uint32_t* captureMs) {
    // A user's pictures go with whichever of the user's sound streams plays,
    // as the speaker plays it: what the receive buffer gave last is heard
    // once the sink's own buffer has played out.
    std::lock_guard<std::mutex> lock(m_audioLock);
    for (auto it = m_audioRecv.lower_bound({userId, 0}); it != m_audioRecv.end() && it->first.first == userId; ++it)
        if (it->second->jitter->PlayingCaptureMs(captureMs)) {
            if (m_pPlay) *captureMs -= static_cast<uint32_t>(std::max(0, m_pPlay->PlayLatencyMs()));
            return true;
        }
    return false;
}

int CMultiAVMP::SoundPlayoutDelayMs(DWORD userId, BYTE channel) {
    std::lock_guard<std::mutex> lock(m_audioLock);
    auto it = m_audioRecv.find({userId, channel});
    return it != m_audioRecv.end() ? it->second->jitter->PlayoutDelayMs() : 0;
}

void CMultiAVMP::SendControl(uint32_t fourcc, DWORD userId, BYTE channel, uint8_t kind) {
    MediaFrameHead head;
    head.user = userId;
    head.channel = channel;
    head.kind = kind;
    head.fourcc = fourcc;
    Send(EncodeMediaFrame(head, nullptr, 0));
}

void CMultiAVMP::HandVideoSource(DWORD index, IUnknown* device, bool on) {
    IMedleyFrameSource* source = nullptr;
    if (!device || FAILED(device->QueryInterface(IID_IMedleyFrameSource, reinterpret_cast<void**>(&source))) || !source)
        return;
    if (on) {
        {
            std::lock_guard<std::mutex> lock(m_netLock);
            m_keySources[static_cast<BYTE>(index)] = source;  // the device reference keeps it
        }
        // Idle until somebody watches: no first picture goes out unseen.
        ApplyViewed(static_cast<BYTE>(index));
        source->SetFrameSink(m_userId, static_cast<BYTE>(index), [this](const std::string& m) { Send(m); });
    } else {
        {
            std::lock_guard<std::mutex> lock(m_netLock);
            m_keySources.erase(static_cast<BYTE>(index));
        }
        source->SetFrameSink(m_userId, static_cast<BYTE>(index), nullptr);
    }
    source->Release();
}

uint32_t CMultiAVMP::NowMs() const {
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

void CMultiAVMP::Send(std::string message) {
    MediaFrameHead head;
    size_t used = 0;
    if (ParseMediaFrame(reinterpret_cast<const uint8_t*>(message.data()), message.size(), &head, &used) !=
        MediaFrameParse::Ok)
        return;
    const bool media = head.fourcc == kFourCCOpus || IsPictureFourCC(head.fourcc);
    const uint32_t now = NowMs();
    std::lock_guard<std::mutex> lock(m_netLock);
    if (!m_netRunning) return;
    if (media) {
        // Stamped here, on one clock for sound and pictures: the receiver
        // lines them up by it.
        head.kind = StreamKind(head);
        head.sequence = m_sequence[{head.channel, head.kind}]++;
        head.captureMs = now;
        message =
            EncodeMediaFrame(head, reinterpret_cast<const uint8_t*>(message.data()) + kMediaFrameHeadSize, head.length);
        if (m_udpPath.state() == DatagramPath::State::On) {
            SendDatagramsLocked(message);
            if (IsPictureFourCC(head.fourcc)) {
                // The network thread paces them out.
                const char c = 1;
                (void)!::write(m_wakeFd[1], &c, 1);
            }
            return;
        }
    }
    m_queue.Push(std::move(message), now);
    AskKeyFramesLocked();
    const char c = 1;
    (void)!::write(m_wakeFd[1], &c, 1);
}

void CMultiAVMP::AskKeyFramesLocked() {
    // Pictures the queue dropped as stale: the link is slower than the
    // stream, so besides a key frame the source may lower its rate.
    for (const auto& stream : m_queue.TakeKeyWanted())
        if (stream.first == m_userId) {
            m_ownKeyWanted.insert(stream.second);
            m_ownCongested.insert(stream.second);
        }
}

void CMultiAVMP::CallKeySources() {
    // Outside every lock: a source may take its own while it answers, and
    // hands its frames to Send under that lock.
    std::vector<std::pair<IMedleyFrameSource*, bool>> sources;  // source, congested
    {
        std::lock_guard<std::mutex> lock(m_netLock);
        for (BYTE channel : m_ownKeyWanted) {
            auto it = m_keySources.find(channel);
            if (it == m_keySources.end()) continue;
            it->second->AddRef();
            sources.emplace_back(it->second, m_ownCongested.count(channel) != 0);
        }
        m_ownKeyWanted.clear();
        m_ownCongested.clear();
    }
    for (const auto& entry : sources) {
        IMedleyFrameSource* source = entry.first;
        source->RequestKeyFrame();
        IMedleyVideoControl* control = nullptr;
        if (entry.second &&
            SUCCEEDED(source->QueryInterface(IID_IMedleyVideoControl, reinterpret_cast<void**>(&control)))) {
            control->OnLinkCongested();
            control->Release();
        }
        source->Release();
    }
}

// Holds m_audioLock and m_netLock (in that order).
void CMultiAVMP::StartQueueLocked() {
    // A new connection starts clean: who this is, then every stream asked for.
    m_queue = MediaSendQueue(kMaxSendAgeMs);
    m_queue.SetPieceBytes(kPieceBytes);
    const uint32_t now = NowMs();
    MediaFrameHead hello;
    hello.user = m_userId;
    hello.fourcc = kFourCCHello;
    hello.flags = kMediaFlagTakesParts | kMediaFlagTakesDatagrams;
    m_queue.Push(EncodeMediaFrame(hello, nullptr, 0), now);
    for (const auto& entry : m_recv) {
        MediaFrameHead recv;
        recv.user = entry.first.first;
        recv.channel = entry.first.second;
        recv.fourcc = kFourCCRecv;
        m_queue.Push(EncodeMediaFrame(recv, nullptr, 0), now);
    }
    for (const auto& entry : m_audioRecv) {
        MediaFrameHead recv;
        recv.user = entry.first.first;
        recv.channel = entry.first.second;
        recv.kind = kMediaKindAudio;
        recv.fourcc = kFourCCRecv;
        m_queue.Push(EncodeMediaFrame(recv, nullptr, 0), now);
    }
    m_lastSeen.clear();
}

void CMultiAVMP::StopNetwork() {
    if (!m_net.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(m_netLock);
        m_netStop = true;
        const char c = 1;
        (void)!::write(m_wakeFd[1], &c, 1);
    }
    m_net.join();
    std::lock_guard<std::mutex> lock(m_netLock);
    m_netRunning = false;
    ::close(m_wakeFd[0]);
    ::close(m_wakeFd[1]);
    m_wakeFd[0] = m_wakeFd[1] = -1;
    m_queue = MediaSendQueue(kMaxSendAgeMs);
    m_netStop = false;
    m_haveNotify = false;
}

void CMultiAVMP::OnReceived(const std::string& message, const MediaFrameHead& head) {
    int render = 0;
    bool askKey = false;
    {
        std::lock_guard<std::mutex> lock(m_netLock);
        auto it = m_recv.find({head.user, head.channel});
        if (it == m_recv.end()) return;
        render = it->second;
        // A gap before a picture that needs the ones before it: the sender
        // is asked for one that decodes on its own.
        auto last = m_lastSeen.find({head.user, head.channel});
        if (last != m_lastSeen.end()) {
            // Overtaken by a later one (datagrams): it is of no use now.
            const int32_t ahead = static_cast<int32_t>(head.sequence - last->second);
            if (ahead <= 0 && ahead > -kRestartWindow) return;
            if (ahead != 1 && !IsKeyFrame(head)) askKey = true;
        }
        m_lastSeen[{head.user, head.channel}] = head.sequence;
    }
    if (askKey) AskKeyFrame(head.user, head.channel);
    // Under the lock, so that once StopRecv has taken the stream out no
    // picture of it reaches the render after the render dropped its own.
    std::lock_guard<std::mutex> lock(m_netLock);
    auto it = m_recv.find({head.user, head.channel});
    if (it == m_recv.end() || it->second != render) return;
    if (m_pRemoteRender)
        m_pRemoteRender->InputFrame(render, reinterpret_cast<const BYTE*>(message.data()),
                                    static_cast<DWORD>(message.size()));
}

void CMultiAVMP::Report(bool connected) {
    GRAIN_NOTIFY notify{};
    {
        std::lock_guard<std::mutex> lock(m_netLock);
        if (m_reported == (connected ? 1 : 0)) return;
        m_reported = connected ? 1 : 0;
        if (!m_haveNotify) return;
        notify = m_notify;
    }
    GrainNotify(notify, connected ? 1 : 0, 0);
}

bool CMultiAVMP::Pause(int ms) {
    pollfd wake = {m_wakeFd[0], POLLIN, 0};
    if (::poll(&wake, 1, ms) > 0) {
        char buffer[64];
        (void)!::read(m_wakeFd[0], buffer, sizeof buffer);
    }
    std::lock_guard<std::mutex> lock(m_netLock);
    return !m_netStop;
}

void CMultiAVMP::RunNetwork(std::string host, unsigned short port) {
    m_serverHost = host;
    int retryMs = kFirstRetryMs;
    for (;;) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(port);
        bool connected = false;
        if (fd >= 0 && ::inet_pton(AF_INET, host.c_str(), &addr.sin_addr) == 1) {
            if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0) {
                connected = true;
            } else if (errno == EINPROGRESS) {
                pollfd fds[2] = {{m_wakeFd[0], POLLIN, 0}, {fd, POLLOUT, 0}};
                if (::poll(fds, 2, kConnectMs) > 0 && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
                    int error = 0;
                    socklen_t len = sizeof error;
                    connected = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0;
                }
            }
        }
        if (connected) {
            retryMs = kFirstRetryMs;
            {
                std::lock_guard<std::mutex> audioLock(m_audioLock);
                std::lock_guard<std::mutex> lock(m_netLock);
                StartQueueLocked();
            }
            Report(true);
            const bool goOn = Serve(fd);
            CloseDatagrams();
            ::close(fd);
            ForgetViewers();
            if (!goOn) return;
            Log("media server %s:%u dropped the connection", host.c_str(), port);
        } else {
            if (fd >= 0) ::close(fd);
            Log("media server %s:%u unreachable; trying again in %d ms", host.c_str(), port, retryMs);
        }
        Report(false);
        if (!Pause(retryMs)) return;
        retryMs = std::min(retryMs * 2, kLongestRetryMs);
    }
}

bool CMultiAVMP::Serve(int fd) {
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    const int unsent = kKernelUnsent;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NOTSENT_LOWAT, &unsent, sizeof(unsent));
    std::string in;
    std::vector<char> buffer(1 << 16);
    MediaPartJoiner joiner;
    for (;;) {
        bool wantWrite = false;
        {
            std::lock_guard<std::mutex> lock(m_netLock);
            if (m_netStop) return false;
            wantWrite = !m_queue.Empty();
        }
        const int datagramDue = DatagramTick();
        int waitMs = wantWrite ? static_cast<int>(kMaxSendAgeMs) : -1;
        if (datagramDue >= 0 && (waitMs < 0 || datagramDue < waitMs)) waitMs = datagramDue;
        pollfd fds[3] = {{m_wakeFd[0], POLLIN, 0},
                         {fd, static_cast<short>(POLLIN | (wantWrite ? POLLOUT : 0)), 0},
                         {m_udp, POLLIN, 0}};  // a negative fd is skipped
        if (::poll(fds, 3, waitMs) < 0 && errno != EINTR) return true;
        if (fds[0].revents & POLLIN) (void)!::read(m_wakeFd[0], buffer.data(), buffer.size());
        if (fds[2].revents & POLLIN) ReadDatagrams();
        if (fds[1].revents & POLLOUT) {
            std::lock_guard<std::mutex> lock(m_netLock);
            const char* data = nullptr;
            size_t size = 0;
            if (m_queue.Front(NowMs(), &data, &size)) {
                const ssize_t n =
                    ::send(fd, data, std::min(size, static_cast<size_t>(kKernelUnsent)), MSG_NOSIGNAL | MSG_DONTWAIT);
                if (n > 0) m_queue.Consumed(static_cast<size_t>(n));
                if (n < 0 && errno != EAGAIN && errno != EINTR) return true;
            }
            AskKeyFramesLocked();
        }
        if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) return true;
            if (n > 0) in.append(buffer.data(), static_cast<size_t>(n));
            size_t at = 0;
            for (;;) {
                MediaFrameHead head;
                size_t used = 0;
                const MediaFrameParse r =
                    ParseMediaFrame(reinterpret_cast<const uint8_t*>(in.data()) + at, in.size() - at, &head, &used);
                if (r == MediaFrameParse::NeedMore) break;
                if (r == MediaFrameParse::Broken) return true;  // no way to find the next message: connect again
                std::string whole;
                if (r == MediaFrameParse::Ok && IsPictureFourCC(head.fourcc)) {
                    OnReceived(in.substr(at, used), head);
                } else if (r == MediaFrameParse::Ok && head.fourcc == kFourCCPart &&
                           joiner.Take(head, reinterpret_cast<const uint8_t*>(in.data()) + at + kMediaFrameHeadSize,
                                       &whole)) {
                    MediaFrameHead picture;
                    size_t wholeSize = 0;
                    ParseMediaFrame(reinterpret_cast<const uint8_t*>(whole.data()), whole.size(), &picture, &wholeSize);
                    OnReceived(whole, picture);
                } else if (r == MediaFrameParse::Ok && head.fourcc == kFourCCOpus) {
                    OnVoice(head, reinterpret_cast<const uint8_t*>(in.data()) + at + kMediaFrameHeadSize);
                } else if (r == MediaFrameParse::Ok && head.fourcc == kFourCCDatagramOffer) {
                    OnDatagramOffer(reinterpret_cast<const uint8_t*>(in.data()) + at + kMediaFrameHeadSize);
                } else if (r == MediaFrameParse::Ok && head.fourcc == kFourCCKeyRequest && head.user == m_userId) {
                    std::lock_guard<std::mutex> lock(m_netLock);
                    m_ownKeyWanted.insert(head.channel);
                } else if (r == MediaFrameParse::Ok && head.fourcc == kFourCCViewers && head.user == m_userId) {
                    OnViewers(head.channel,
                              ViewersCount(reinterpret_cast<const uint8_t*>(in.data()) + at + kMediaFrameHeadSize));
                }
                at += used;
            }
            in.erase(0, at);
        }
        CallKeySources();
        CallViewedSources();
    }
}

void CMultiAVMP::OnViewers(BYTE channel, uint32_t count) {
    std::lock_guard<std::mutex> lock(m_netLock);
    if (count)
        m_viewers[channel] = count;
    else
        m_viewers.erase(channel);
    m_viewedChanged.insert(channel);
}

void CMultiAVMP::ForgetViewers() {
    {
        std::lock_guard<std::mutex> lock(m_netLock);
        m_viewers.clear();
        for (const auto& entry : m_keySources) m_viewedChanged.insert(entry.first);
    }
    CallViewedSources();
}

void CMultiAVMP::CallViewedSources() {
    std::set<BYTE> changed;
    {
        std::lock_guard<std::mutex> lock(m_netLock);
        changed.swap(m_viewedChanged);
    }
    for (BYTE channel : changed) ApplyViewed(channel);
}

void CMultiAVMP::ApplyViewed(BYTE channel) {
    // Outside m_netLock: a source hands its pictures to Send under locks of
    // its own.
    std::lock_guard<std::mutex> order(m_viewedLock);
    IMedleyFrameSource* source = nullptr;
    bool viewed = false;
    {
        std::lock_guard<std::mutex> lock(m_netLock);
        auto it = m_keySources.find(channel);
        if (it == m_keySources.end()) return;
        source = it->second;
        source->AddRef();
        viewed = m_viewers.count(channel) != 0;
    }
    IMedleyVideoControl* control = nullptr;
    if (SUCCEEDED(source->QueryInterface(IID_IMedleyVideoControl, reinterpret_cast<void**>(&control))) && control) {
        control->SetViewed(viewed);
        control->Release();
    }
    source->Release();
}

HRESULT CMultiAVMP::NonDelegatingQueryInterface(REFIID iid, void** out) {
    if (out && iid == IID_IMultiAVMP) return GetInterface(static_cast<IMultiAVMP*>(this), out);
    return QueryCommon(iid, out);
}

void CMultiAVMP::DropSources() {
    for (DWORD kind = 0; kind < 3; ++kind)
        for (DWORD i = 0; i < 256; ++i)
            if (IUnknown*& device = m_devices[kind][i]) {
                if (kind == MEDIA_KIND_VIDEO) HandVideoSource(i, device, false);
                if (kind == MEDIA_KIND_AUDIO) HandAudioSource(i, device, false);
                device->Release();
                device = nullptr;
            }
}

HRESULT CMultiAVMP::Init(IAudioDevice* audio, IVideoRenderManager* remoteRender, ISessionManager2* sessions) {
    Log("Init(%s,%s,%s)", audio ? "audio" : "null", remoteRender ? "render" : "null", sessions ? "sessions" : "null");
    if (!sessions) return E_POINTER;
    if (remoteRender) remoteRender->AddRef();
    HookKeyRequests(m_pRemoteRender, false);
    if (m_pRemoteRender) m_pRemoteRender->Release();
    m_pRemoteRender = remoteRender;
    HookKeyRequests(m_pRemoteRender, true);
    IAudioPlayStreams* play = nullptr;
    if (audio) {
        audio->AddRef();
        if (FAILED(audio->QueryInterface(IID_IAudioPlayStreams, reinterpret_cast<void**>(&play)))) play = nullptr;
    }
    {
        // The network thread plays through the old device until here.
        std::lock_guard<std::mutex> lock(m_audioLock);
        std::swap(m_pPlay, play);
    }
    if (play) play->Release();
    if (m_pAudio) m_pAudio->Release();
    m_pAudio = audio;
    m_init = true;
    return S_OK;
}

HRESULT CMultiAVMP::SetMediaServer(const GUID& server, DWORD userId, DWORD checkCode, WORD appId, const char* addr,
                                   const GRAIN_NOTIFY* notify) {
    Log("SetMediaServer(%08X,%u,%u,%u,'%s')", server.Data1, userId, checkCode, appId, addr ? addr : "");
    if (!m_init) return E_UNEXPECTED;
    m_userId = userId;
    std::string host;
    unsigned short port = 0;
    StopNetwork();
    const bool known = ParseMediaAddr(addr, &host, &port);
    if (known && ::pipe2(m_wakeFd, O_CLOEXEC) == 0) {
        {
            std::lock_guard<std::mutex> lock(m_netLock);
            m_haveNotify = notify != nullptr;
            if (notify) m_notify = *notify;
            m_reported = -1;
            m_netRunning = true;
        }
        // The network thread tells the notify record once it knows.
        m_net = std::thread(&CMultiAVMP::RunNetwork, this, host, port);
    } else if (notify) {
        Log("no media server to go to");
        GrainNotify(*notify, 0, 0);
    }
    for (DWORD i = 0; i < 256; ++i)
        if (m_devices[MEDIA_KIND_VIDEO][i]) HandVideoSource(i, m_devices[MEDIA_KIND_VIDEO][i], true);
    return known ? S_OK : E_INVALIDARG;
}

HRESULT CMultiAVMP::Stop() { return LogOk("Stop()"); }

HRESULT CMultiAVMP::AddStreamSource(DWORD kind, DWORD index, IUnknown* device) {
    Log("AddStreamSource(%u,%u)", kind, index);
    if (!m_init) return E_UNEXPECTED;
    if (!device) return E_POINTER;
    if (kind != MEDIA_KIND_AUDIO && kind != MEDIA_KIND_VIDEO) return E_INVALIDARG;
    if (index > 255) return E_INVALIDARG;
    IUnknown*& slot = m_devices[kind][index];
    device->AddRef();
    if (slot) {
        if (kind == MEDIA_KIND_VIDEO) HandVideoSource(index, slot, false);
        if (kind == MEDIA_KIND_AUDIO) HandAudioSource(index, slot, false);
        slot->Release();
    }
    slot = device;
    if (kind == MEDIA_KIND_VIDEO) HandVideoSource(index, device, true);
    if (kind == MEDIA_KIND_AUDIO) HandAudioSource(index, device, true);
    return S_OK;
}

HRESULT CMultiAVMP::RemoveStreamSource(DWORD kind, DWORD index) {
    Log("RemoveStreamSource(%u,%u)", kind, index);
    if (kind != MEDIA_KIND_AUDIO && kind != MEDIA_KIND_VIDEO) return E_INVALIDARG;
    if (index > 255 || !m_devices[kind][index]) return E_INVALIDARG;
    if (kind == MEDIA_KIND_VIDEO) HandVideoSource(index, m_devices[kind][index], false);
    if (kind == MEDIA_KIND_AUDIO) HandAudioSource(index, m_devices[kind][index], false);
    m_devices[kind][index]->Release();
    m_devices[kind][index] = nullptr;
    return S_OK;
}

HRESULT CMultiAVMP::Shutdown() {
    Log("Shutdown()");
    DropSources();
    StopNetwork();
    // No picture comes any more: none still held reaches a tile its owner
    // frees once this returns.
    std::vector<int> renders;
    {
        std::lock_guard<std::mutex> lock(m_netLock);
        for (const auto& entry : m_recv) renders.push_back(entry.second);
    }
    DropPictures(renders);
    m_init = false;
    return S_OK;
}

void CMultiAVMP::DropPictures(const std::vector<int>& renders) {
    IMedleyPictureFeedback* feedback = nullptr;
    if (renders.empty() || !m_pRemoteRender ||
        FAILED(m_pRemoteRender->QueryInterface(IID_IMedleyPictureFeedback, reinterpret_cast<void**>(&feedback))) ||
        !feedback)
        return;
    for (int render : renders) feedback->DropPictures(render);
    feedback->Release();
}

void CMultiAVMP::HookKeyRequests(IVideoRenderManager* render, bool on) {
    IMedleyPictureFeedback* feedback = nullptr;
    if (!render || FAILED(render->QueryInterface(IID_IMedleyPictureFeedback, reinterpret_cast<void**>(&feedback))) ||
        !feedback)
        return;
    if (on) {
        feedback->SetKeyRequest([this](DWORD user, BYTE channel) { AskKeyFrame(user, channel); });
        feedback->SetSoundClock([this](DWORD user, uint32_t* captureMs) { return SoundPlayingOf(user, captureMs); });
    } else {
        feedback->SetKeyRequest(nullptr);
        feedback->SetSoundClock(nullptr);
    }
    feedback->Release();
}

IMedleyVideoControl* CMultiAVMP::VideoControl(DWORD index) {
    IUnknown* device = index <= 255 ? m_devices[MEDIA_KIND_VIDEO][index] : nullptr;
    IMedleyVideoControl* control = nullptr;
    if (!device || FAILED(device->QueryInterface(IID_IMedleyVideoControl, reinterpret_cast<void**>(&control))))
        return nullptr;
    return control;
}

HRESULT CMultiAVMP::SetAutoAdjust(DWORD kind, DWORD index, DWORD value) {
    Log("SetAutoAdjust(%u,%u,%u)", kind, index, value);
    if (kind != MEDIA_KIND_VIDEO) return S_OK;  // sound keeps its one rate
    if (IMedleyVideoControl* control = VideoControl(index)) {
        control->SetAutoAdjust(value != 0);
        control->Release();
    }
    return S_OK;
}

HRESULT CMultiAVMP::SetVideoLimits(DWORD index, const DWORD* limits) {
    if (!limits) return E_POINTER;
    Log("SetVideoLimits(%u,%u,%u,%u,%u)", index, limits[0], limits[1], limits[2], limits[3]);
    if (IMedleyVideoControl* control = VideoControl(index)) {
        auto word = [](DWORD v) { return v > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int>(v); };
        control->SetVideoLimits(VideoLimits{word(limits[0]), word(limits[1]), word(limits[2]), word(limits[3])});
        control->Release();
    }
    return S_OK;
}

HRESULT CMultiAVMP::StartRecv(DWORD userId, DWORD kind, DWORD index, DWORD stream) {
    Log("StartRecv(%u,%u,%u,%u)", userId, kind, index, stream);
    if (!m_init) return E_UNEXPECTED;
    if (kind == MEDIA_KIND_VIDEO && index <= 255) {
        {
            std::lock_guard<std::mutex> lock(m_netLock);
            m_recv[{userId, static_cast<BYTE>(index)}] = static_cast<int>(stream);
        }
        SendControl(kFourCCRecv, userId, static_cast<BYTE>(index), kMediaKindVideo);
    }
    if (kind == MEDIA_KIND_AUDIO && index <= 255) {
        auto receiver = std::make_unique<AudioReceiver>();
        receiver->stream = stream;
        if (!receiver->decoder.ok()) return E_OUTOFMEMORY;
        auto jitter = std::make_shared<VoiceJitterBuffer>();
        receiver->jitter = jitter;
        if (m_pPlay) m_pPlay->SetPlaySource(stream, [jitter](int16_t* frame) { jitter->Pull(SteadyNowMs(), frame); });
        {
            // A second start for the user moves the sound to the new stream.
            std::lock_guard<std::mutex> lock(m_audioLock);
            m_audioRecv[{userId, static_cast<BYTE>(index)}] = std::move(receiver);
        }
        SendControl(kFourCCRecv, userId, static_cast<BYTE>(index), kMediaKindAudio);
    }
    return S_OK;
}

HRESULT CMultiAVMP::StopRecv(DWORD userId, DWORD kind, DWORD index) {
    Log("StopRecv(%u,%u,%u)", userId, kind, index);
    if (kind == MEDIA_KIND_VIDEO && index <= 255) {
        bool known = false;
        int render = 0;
        {
            std::lock_guard<std::mutex> lock(m_netLock);
            auto it = m_recv.find({userId, static_cast<BYTE>(index)});
            if (it != m_recv.end()) {
                known = true;
                render = it->second;
                m_recv.erase(it);
            }
        }
        if (known) {
            SendControl(kFourCCStop, userId, static_cast<BYTE>(index), kMediaKindVideo);
            DropPictures({render});
        }
    }
    if (kind == MEDIA_KIND_AUDIO && index <= 255) {
        bool known = false;
        DWORD stream = 0;
        {
            std::lock_guard<std::mutex> lock(m_audioLock);
            auto it = m_audioRecv.find({userId, static_cast<BYTE>(index)});
            if (it != m_audioRecv.end()) {
                known = true;
                stream = it->second->stream;
                m_audioRecv.erase(it);
            }
        }
        if (known && m_pPlay) m_pPlay->SetPlaySource(stream, nullptr);
        if (known) SendControl(kFourCCStop, userId, static_cast<BYTE>(index), kMediaKindAudio);
    }
    return S_OK;
}

HRESULT CMultiAVMP::SetRecvParam(DWORD userId, DWORD kind, DWORD index, DWORD value) {
    return LogOk("SetRecvParam(%u,%u,%u,%u)", userId, kind, index, value);
}

HRESULT CMultiAVMP::GetUnknownAudioUser(DWORD* record) {
    if (record) record[0] = 0;
    return E_FAIL;  // nothing arrives here
}

HRESULT CMultiAVMP::SetReusePort(DWORD reuse) { return LogOk("SetReusePort(%u)", reuse); }

HRESULT CMultiAVMP::SetMediaDataSink(DWORD userId, DWORD param, BYTE mediaType, BYTE mediaId, IMediaDataSink* sink) {
    Log("SetMediaDataSink(%u,%u,%u,%u,%s)", userId, param, mediaType, mediaId, sink ? "sink" : "null");
    // The received sound goes to a sink as 16 kHz mono 16-bit blocks; when
    // the call returns, a removed sink is called no more. User 0 without a
    // sink removes every sink.
    std::lock_guard<std::mutex> lock(m_audioLock);
    if (!sink && userId == 0 && mediaType == 0) {
        m_audioSinks.clear();
    } else if (mediaType == MEDIA_KIND_AUDIO) {
        if (sink)
            m_audioSinks[{userId, mediaId}] = DataSink{sink, param};
        else
            m_audioSinks.erase({userId, mediaId});
    }
    return S_OK;
}

void CMultiAVMP::AskKeyFrame(DWORD userId, BYTE channel) {
    {
        std::lock_guard<std::mutex> lock(m_netLock);
        const uint32_t now = NowMs();
        auto it = m_keyAskedMs.find({userId, channel});
        if (it != m_keyAskedMs.end() && now - it->second < kKeyAskGapMs) return;
        m_keyAskedMs[{userId, channel}] = now;
    }
    SendControl(kFourCCKeyRequest, userId, channel, kMediaKindVideo);
}

void CMultiAVMP::OnDatagramOffer(const uint8_t* payload) {
    DatagramToken token;
    std::copy(payload, payload + kDatagramTokenSize, token.begin());
    const unsigned short port =
        static_cast<unsigned short>(payload[kDatagramTokenSize] | payload[kDatagramTokenSize + 1] << 8);
    std::lock_guard<std::mutex> lock(m_netLock);
    if (m_udpPath.state() != DatagramPath::State::Off || m_udp >= 0 || port == 0) return;
    m_udpToken = token;
    m_udpPort = port;
    if (!OpenDatagramsLocked()) return;
    m_udpPath.Probe(NowMs());
    SayDatagramHelloLocked();
}

bool CMultiAVMP::OpenDatagramsLocked() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(m_udpPort);
    // Connected: the kernel takes datagrams from the server's address only.
    if (fd < 0 || ::inet_pton(AF_INET, m_serverHost.c_str(), &addr.sin_addr) != 1 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        if (fd >= 0) ::close(fd);
        Log("no datagram socket to the media server (%d); sound and pictures stay on the TCP connection", errno);
        return false;
    }
    // A key frame goes out as a burst of pieces.
    const int buffer = 1 << 20;
    ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
    m_udp = fd;
    m_udpPieces = DatagramJoiner();
    return true;
}

void CMultiAVMP::SayDatagramHelloLocked() {
    MediaFrameHead hello;
    hello.user = m_userId;
    hello.fourcc = kFourCCHello;
    SendDatagramsLocked(EncodeMediaFrame(hello, nullptr, 0));
}

int CMultiAVMP::DatagramTick() {
    bool lost = false;
    int due = -1;
    {
        std::lock_guard<std::mutex> lock(m_netLock);
        const uint32_t now = NowMs();
        const bool retried = m_udpPath.PauseMs() != 0;
        switch (m_udpPath.Tick(now, &due)) {
            case DatagramPath::Event::None:
                break;
            case DatagramPath::Event::Hello:
                SayDatagramHelloLocked();
                break;
            case DatagramPath::Event::Refused:
                if (retried)
                    Log("datagrams to the media server %s:%u still unanswered; trying again in %d ms",
                        m_serverHost.c_str(), m_udpPort, due);
                else
                    Log("no answer by datagram from the media server %s:%u in %u ms (UDP blocked or dropped on the "
                        "way); sound and pictures stay on the TCP connection",
                        m_serverHost.c_str(), m_udpPort, DatagramPath::kAnswerMs);
                ::close(m_udp);
                m_udp = -1;
                break;
            case DatagramPath::Event::Lost:
                Log("datagrams to the media server %s:%u unanswered for %u ms (a NAT or firewall on the way stopped "
                    "them); sound and pictures go by the TCP connection, datagrams again in %d ms",
                    m_serverHost.c_str(), m_udpPort, DatagramPath::kLostMs, due);
                ::close(m_udp);
                m_udp = -1;
                lost = true;
                break;
            case DatagramPath::Event::Retry:
                // A new socket: a new port, so a new mapping in a NAT.
                if (OpenDatagramsLocked()) {
                    m_udpPath.Probe(now);
                    SayDatagramHelloLocked();
                    due = static_cast<int>(DatagramPath::kHelloMs);
                }
                break;
        }
        if (m_udpPath.state() != DatagramPath::State::On) m_udpPacer = DatagramPacer(kPacerFloor, kPacerBurst);
        const int paced = SendPacedLocked(now);
        if (paced >= 0 && (due < 0 || paced < due)) due = paced;
    }
    if (lost) {
        // The server sends this client's media by the stream again.
        MediaFrameHead off;
        off.user = m_userId;
        off.fourcc = kFourCCDatagramOff;
        Send(EncodeMediaFrame(off, nullptr, 0));
    }
    return due;
}

void CMultiAVMP::SendDatagramsLocked(const std::string& message) {
    MediaFrameHead head;
    size_t used = 0;
    const bool picture = ParseMediaFrame(reinterpret_cast<const uint8_t*>(message.data()), message.size(), &head,
                                         &used) == MediaFrameParse::Ok &&
                         IsPictureFourCC(head.fourcc);
    const uint32_t now = NowMs();
    // A full socket buffer loses it, as the network would: the receiver
    // conceals the sound and asks for a key frame.
    for (auto& datagram : EncodeDatagrams(m_udpToken, message)) {
        if (picture)
            m_udpPacer.Push(std::move(datagram), now);
        else
            (void)!::send(m_udp, datagram.data(), datagram.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    }
}

int CMultiAVMP::SendPacedLocked(uint32_t now) {
    std::string datagram;
    int waitMs = -1;
    while (m_udpPacer.Next(now, &datagram, &waitMs))
        if (m_udp >= 0) (void)!::send(m_udp, datagram.data(), datagram.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    return waitMs;
}

void CMultiAVMP::ReadDatagrams() {
    uint8_t buffer[2048];
    // Bounded, so that the stream connection is served between bursts.
    for (int i = 0; i < 256; ++i) {
        const ssize_t n = ::recv(m_udp, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        if (n < 0) continue;  // an error the network reported for an earlier datagram
        DatagramToken token;
        MediaFrameHead head;
        const uint8_t* payload = nullptr;
        if (!ParseDatagram(buffer, static_cast<size_t>(n), &token, &head, &payload) || !SameToken(token, m_udpToken))
            continue;
        if (head.fourcc == kFourCCHello) {
            if (head.user != m_userId) continue;
            bool confirmed = false;
            {
                std::lock_guard<std::mutex> lock(m_netLock);
                confirmed = m_udpPath.Answered(NowMs());
            }
            if (confirmed) {
                Log("sound and pictures go by datagram to %s:%u", m_serverHost.c_str(), m_udpPort);
                MediaFrameHead ready;
                ready.user = m_userId;
                ready.fourcc = kFourCCDatagramReady;
                Send(EncodeMediaFrame(ready, nullptr, 0));
            }
        } else if (head.fourcc == kFourCCOpus) {
            OnVoice(head, payload);
        } else if (IsPictureFourCC(head.fourcc)) {
            OnReceived(std::string(reinterpret_cast<const char*>(buffer) + kDatagramTokenSize,
                                   static_cast<size_t>(n) - kDatagramTokenSize),
                       head);
        } else if (head.fourcc == kFourCCFragment) {
            std::string whole;
            if (!m_udpPieces.Take(head, payload, &whole)) continue;
            MediaFrameHead picture;
            size_t used = 0;
            ParseMediaFrame(reinterpret_cast<const uint8_t*>(whole.data()), whole.size(), &picture, &used);
            OnReceived(whole, picture);
        }
    }
}

void CMultiAVMP::CloseDatagrams() {
    std::lock_guard<std::mutex> lock(m_netLock);
    if (m_udp >= 0) ::close(m_udp);
    m_udp = -1;
    m_udpPath = DatagramPath();
    m_udpPacer = DatagramPacer(kPacerFloor, kPacerBurst);
}

}  // namespace medley

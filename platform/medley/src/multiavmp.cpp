#include "multiavmp.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "framesource.h"
#include "medley/mediaframe.h"
#include "picturefeedback.h"
#include "videocontrol.h"

namespace medley {

namespace {
// Frames waiting to be sent beyond this are dropped: a slow link loses
// pictures, not memory.
constexpr size_t kMaxOutBacklog = 8u << 20;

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
    size_t at = 0;
    for (; pending.size() - at >= static_cast<size_t>(kVoiceFrameSamples); at += kVoiceFrameSamples) {
        if (!encoder.Encode(pending.data() + at, &packet)) continue;
        MediaFrameHead head;
        head.user = owner->m_userId;
        head.channel = channel;
        head.fourcc = kFourCCOpus;
        owner->Send(EncodeMediaFrame(head, packet.data(), packet.size()));
    }
    pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(at));
    return 0;
}

void CMultiAVMP::HandAudioSource(DWORD index, IUnknown* device, bool on) {
    if (!on) {
        auto it = m_audioSenders.find(index);
        if (it == m_audioSenders.end()) return;
        IAudioDevice* audio = nullptr;
        if (SUCCEEDED(device->QueryInterface(IID_IAudioDevice, reinterpret_cast<void**>(&audio))) && audio) {
            // No call of the sender follows.
            audio->RemoveDataSink(it->second.get());
            audio->Release();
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
    if (sender->encoder.ok() && SUCCEEDED(audio->AddDataSink(sender.get(), 0)))
        m_audioSenders[index] = std::move(sender);
    else
        Log("no sound encoder for audio source %u", index);
    audio->Release();
}

void CMultiAVMP::OnVoice(DWORD userId, BYTE channel, const uint8_t* packet, size_t size) {
    std::lock_guard<std::mutex> lock(m_audioLock);
    auto it = m_audioRecv.find({userId, channel});
    if (it == m_audioRecv.end()) return;
    AudioReceiver& receiver = *it->second;
    if (!receiver.decoder.Decode(packet, size, &receiver.samples)) return;
    if (m_pPlay)
        m_pPlay->WritePlayStream(receiver.stream, reinterpret_cast<const BYTE*>(receiver.samples.data()),
                                 static_cast<DWORD>(receiver.samples.size() * sizeof(receiver.samples[0])));
    auto sink = m_audioSinks.find({userId, channel});
    if (sink != m_audioSinks.end())
        sink->second.sink->OnMediaData(
            static_cast<BYTE>(MEDIA_KIND_AUDIO), channel, reinterpret_cast<BYTE*>(receiver.samples.data()),
            static_cast<DWORD>(receiver.samples.size() * sizeof(int16_t)), userId, sink->second.param);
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
    if (on)
        source->SetFrameSink(m_userId, static_cast<BYTE>(index), [this](const std::string& m) { Send(m); });
    else
        source->SetFrameSink(m_userId, static_cast<BYTE>(index), nullptr);
    source->Release();
}

void CMultiAVMP::Send(const std::string& message) {
    std::lock_guard<std::mutex> lock(m_netLock);
    if (!m_netRunning || m_out.size() > kMaxOutBacklog) return;
    m_out += message;
    const char c = 1;
    (void)!::write(m_wakeFd[1], &c, 1);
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
    m_out.clear();
    m_netStop = false;
}

void CMultiAVMP::OnReceived(const std::string& message, DWORD userId, BYTE channel) {
    int render = 0;
    {
        std::lock_guard<std::mutex> lock(m_netLock);
        auto it = m_recv.find({userId, channel});
        if (it == m_recv.end()) return;
        render = it->second;
    }
    if (m_pRemoteRender)
        m_pRemoteRender->InputFrame(render, reinterpret_cast<const BYTE*>(message.data()),
                                    static_cast<DWORD>(message.size()));
}

void CMultiAVMP::RunNetwork(std::string host, unsigned short port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    if (fd < 0 || ::inet_pton(AF_INET, host.c_str(), &addr.sin_addr) != 1 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        Log("media server %s:%u unreachable", host.c_str(), port);
        if (fd >= 0) ::close(fd);
        return;
    }
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    std::string in;
    std::vector<char> buffer(1 << 16);
    for (;;) {
        bool wantWrite = false;
        {
            std::lock_guard<std::mutex> lock(m_netLock);
            if (m_netStop) break;
            wantWrite = !m_out.empty();
        }
        pollfd fds[2] = {{m_wakeFd[0], POLLIN, 0}, {fd, static_cast<short>(POLLIN | (wantWrite ? POLLOUT : 0)), 0}};
        if (::poll(fds, 2, -1) < 0 && errno != EINTR) break;
        if (fds[0].revents & POLLIN) (void)!::read(m_wakeFd[0], buffer.data(), buffer.size());
        if (fds[1].revents & POLLOUT) {
            std::lock_guard<std::mutex> lock(m_netLock);
            const ssize_t n = ::send(fd, m_out.data(), m_out.size(), MSG_NOSIGNAL);
            if (n > 0) m_out.erase(0, static_cast<size_t>(n));
        }
        if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) break;
            if (n > 0) in.append(buffer.data(), static_cast<size_t>(n));
            size_t at = 0;
            for (;;) {
                MediaFrameHead head;
                size_t used = 0;
                const MediaFrameParse r =
                    ParseMediaFrame(reinterpret_cast<const uint8_t*>(in.data()) + at, in.size() - at, &head, &used);
                if (r == MediaFrameParse::NeedMore) break;
                if (r == MediaFrameParse::Broken) {
                    in.clear();
                    at = 0;
                    break;
                }
                if (r == MediaFrameParse::Ok && IsPictureFourCC(head.fourcc))
                    OnReceived(in.substr(at, used), head.user, head.channel);
                else if (r == MediaFrameParse::Ok && head.fourcc == kFourCCOpus)
                    OnVoice(head.user, head.channel,
                            reinterpret_cast<const uint8_t*>(in.data()) + at + kMediaFrameHeadSize, head.length);
                at += used;
            }
            in.erase(0, at);
        }
    }
    ::close(fd);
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
    // Logged in when there is a server to go to.
    const bool loggedIn = addr && *addr;
    m_userId = userId;
    std::string host;
    unsigned short port = 0;
    StopNetwork();
    if (ParseMediaAddr(addr, &host, &port)) {
        if (::pipe2(m_wakeFd, O_CLOEXEC) == 0) {
            {
                std::lock_guard<std::mutex> lock(m_netLock);
                MediaFrameHead hello;
                hello.user = userId;
                hello.fourcc = kFourCCHello;
                m_out = EncodeMediaFrame(hello, nullptr, 0);
                for (const auto& entry : m_recv) {
                    MediaFrameHead recv;
                    recv.user = entry.first.first;
                    recv.channel = entry.first.second;
                    recv.fourcc = kFourCCRecv;
                    m_out += EncodeMediaFrame(recv, nullptr, 0);
                }
            }
            std::lock_guard<std::mutex> audioLock(m_audioLock);
            for (const auto& entry : m_audioRecv) {
                MediaFrameHead recv;
                recv.user = entry.first.first;
                recv.channel = entry.first.second;
                recv.kind = kMediaKindAudio;
                recv.fourcc = kFourCCRecv;
                std::lock_guard<std::mutex> lock(m_netLock);
                m_out += EncodeMediaFrame(recv, nullptr, 0);
            }
            {
                std::lock_guard<std::mutex> lock(m_netLock);
                m_netRunning = true;
            }
            m_net = std::thread(&CMultiAVMP::RunNetwork, this, host, port);
        }
    }
    for (DWORD i = 0; i < 256; ++i)
        if (m_devices[MEDIA_KIND_VIDEO][i]) HandVideoSource(i, m_devices[MEDIA_KIND_VIDEO][i], true);
    if (notify) GrainNotify(*notify, loggedIn ? 1 : 0, 0);
    return loggedIn ? S_OK : E_INVALIDARG;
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
    m_init = false;
    return S_OK;
}

void CMultiAVMP::HookKeyRequests(IVideoRenderManager* render, bool on) {
    IMedleyPictureFeedback* feedback = nullptr;
    if (!render || FAILED(render->QueryInterface(IID_IMedleyPictureFeedback, reinterpret_cast<void**>(&feedback))) ||
        !feedback)
        return;
    if (on)
        feedback->SetKeyRequest(
            [this](DWORD user, BYTE channel) { SendControl(kFourCCKeyRequest, user, channel, kMediaKindVideo); });
    else
        feedback->SetKeyRequest(nullptr);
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
        {
            std::lock_guard<std::mutex> lock(m_netLock);
            known = m_recv.erase({userId, static_cast<BYTE>(index)}) > 0;
        }
        if (known) SendControl(kFourCCStop, userId, static_cast<BYTE>(index), kMediaKindVideo);
    }
    if (kind == MEDIA_KIND_AUDIO && index <= 255) {
        bool known = false;
        {
            std::lock_guard<std::mutex> lock(m_audioLock);
            known = m_audioRecv.erase({userId, static_cast<BYTE>(index)}) > 0;
        }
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

}  // namespace medley

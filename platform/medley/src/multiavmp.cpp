/*
 * Joins the local capture devices, the media network and the remote renderer and speaker of a
 * session. Outgoing sound is encoded to Opus here, while video sources hand finished messages
 * straight to Send. Incoming sound goes through OnVoice into a jitter buffer per stream, and
 * pictures go through OnReceived, which may put them in order, to ShowPicture and the renderer.
 * Work for the sources is noted under m_netLock and carried out by the Call functions after
 * releasing it. Init must come before SetMediaServer, AddStreamSource and StartRecv, which
 * otherwise answer E_UNEXPECTED.
 */
#include "multiavmp.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "framesource.h"
#include "medley/datagramproof.h"
#include "medley/mediaaddress.h"
#include "medley/mediaframe.h"
#include "medley/picturefeedback.h"
#include "medley/streamkeepalive.h"
#include "videocontrol.h"

namespace medley {

namespace {
// Key-frame requests of one stream at most this often.
constexpr uint32_t kKeyAskGapMs = 300;
// A picture this far behind the last one is from a sender that started again.
constexpr int32_t kRestartWindow = 1000;

// The clock of the receive buffers (arrival and playout).
int64_t SteadyNowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}  // namespace

// The devices and the renderer may outlive this object, so the sinks and callbacks that point back
// to it are taken off before the references are released.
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
    // Each byte pair is one little-endian sample: 34 12 in hex becomes 0x1234. A length of 5 gives
    // two samples, as the loop needs both bytes of a pair.
    for (DWORD i = 0; i + 1 < length; i += 2)
        pending.push_back(static_cast<int16_t>(static_cast<uint16_t>(data[i] | data[i + 1] << 8)));
    // Voice detection on: while nobody speaks, Opus sends a tiny packet now
    // and then instead of the room's hum.
    const bool dtx = tap && tap->VoiceDetection();
    // The assignment inside the argument records the new state, so the encoder is told only when
    // voice detection flips and not for each block.
    if (dtx != discontinuous) encoder.SetDtx(discontinuous = dtx);
    size_t at = 0;
    // Device blocks need not match the encoder's frame size: two and a half frames in pending send
    // two and leave the half for the next call. A frame that Encode refuses is passed over, since
    // continue still advances at.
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
        // The sender must be removed from the same place that took it, the tap if there was one
        // and the device otherwise, and before the erase destroys it.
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
    // On success this reference stays with the sender and is released when the source is taken
    // off. Without a tap the sender relies on the device reference held in m_devices.
    if (SUCCEEDED(audio->QueryInterface(IID_IMedleyCaptureTap, reinterpret_cast<void**>(&tap))) && tap)
        sender->tap = tap;
    // An encoder that failed to start counts as a failed add, so the sender is never registered as
    // a sink and can simply be destroyed on return.
    const HRESULT added = !sender->encoder.ok() ? E_FAIL
                          : tap                 ? tap->AddCaptureSink(sender.get())
                                                : audio->AddAudioDataSink(sender.get(), 0);
    if (SUCCEEDED(added)) {
        // No earlier sender may still be registered under this index, because the assignment would
        // destroy it while the device calls it. AddStreamSource takes the old one off first.
        m_audioSenders[index] = std::move(sender);
    } else {
        if (tap) tap->Release();
        Log("no sound encoder for audio source %u", index);
    }
    audio->Release();
}

// The packet takes two separate ways: undecoded into the jitter buffer for the speaker, and, if a
// sink is set, through the receiver's own decoder to the sink at once, without the playout delay.
// Packets of a stream that StartRecv has not opened are dropped.
void CMultiAVMP::OnVoice(const MediaFrameHead& head, const uint8_t* packet) {
    std::lock_guard<std::mutex> lock(m_audioLock);
    auto it = m_audioRecv.find({head.user, head.channel});
    if (it == m_audioRecv.end()) return;
    AudioReceiver& receiver = *it->second;
    receiver.jitter->Push(head.sequence, head.captureMs, packet, head.length, SteadyNowMs());
    auto sink = m_audioSinks.find({head.user, head.channel});
    if (sink == m_audioSinks.end() || !receiver.decoder.Decode(packet, head.length, &receiver.samples)) return;
    // Called with m_audioLock held, which is what lets SetMediaDataSink promise that a removed
    // sink is called no more. A sink must therefore not call back into methods that take this
    // lock.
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
    // The map is ordered by user and then channel. With streams (7,0), (7,2) and (9,0), a query
    // for user 7 starts at (7,0) and ends at (9,0); the first stream with a playing time wins.
    for (auto it = m_audioRecv.lower_bound({userId, 0}); it != m_audioRecv.end() && it->first.first == userId; ++it)
        if (it->second->jitter->PlayingCaptureMs(captureMs)) {
            // A capture time of 5000 with 120 ms still in the speaker's buffer gives 4880. A
            // negative latency counts as 0.
            if (m_pPlay) *captureMs -= static_cast<uint32_t>(std::max(0, m_pPlay->PlayLatencyMs()));
            return true;
        }
    return false;
}

int CMultiAVMP::SoundPlayoutDelayMs(DWORD userId, BYTE channel) {
    std::lock_guard<std::mutex> lock(m_audioLock);
    auto it = m_audioRecv.find({userId, channel});
    // 0 also stands for a stream that is not being received.
    return it != m_audioRecv.end() ? it->second->jitter->PlayoutDelayMs() : 0;
}

// A control message is a media frame head without payload; the fourcc carries the command, and
// user and channel name the stream it concerns.
void CMultiAVMP::SendControl(uint32_t fourcc, DWORD userId, BYTE channel, uint8_t kind) {
    MediaFrameHead head;
    head.user = userId;
    head.channel = channel;
    head.kind = kind;
    head.fourcc = fourcc;
    Send(EncodeMediaFrame(head, nullptr, 0));
}

// Puts a video device to work or takes it off. A device without IMedleyFrameSource is passed over
// silently, although its slot in m_devices stays filled.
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
            // Out of the map first: the Call functions and ApplyViewed take their pointers from it
            // under this lock, and the caller releases the device reference soon after this
            // returns.
            std::lock_guard<std::mutex> lock(m_netLock);
            m_keySources.erase(static_cast<BYTE>(index));
        }
        source->SetFrameSink(m_userId, static_cast<BYTE>(index), nullptr);
    }
    source->Release();
}

uint32_t CMultiAVMP::NowMs() const {
    // The 32-bit count wraps after about 49.7 days, so these times are only good for differences,
    // not for comparing which is larger.
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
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
            // The map holds plain pointers. This reference keeps the source alive after the lock
            // is released, even if another thread takes the device off meanwhile.
            it->second->AddRef();
            sources.emplace_back(it->second, m_ownCongested.count(channel) != 0);
        }
        // Both sets are emptied together: a wish for a channel without a source is dropped, and so
        // is a congestion mark on a channel that wanted no key frame.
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

void CMultiAVMP::OnReceived(const std::string& message, const MediaFrameHead& head, bool byDatagram) {
    bool ordered = false;
    {
        std::lock_guard<std::mutex> lock(m_netLock);
        // Checked before ordering, so that pictures of streams nobody receives do not build up
        // ordering state.
        if (!m_recv.count({head.user, head.channel})) return;
        ordered = byDatagram && m_hop.on();
    }
    // Only datagrams with the hop on go through PictureOrder; other pictures are shown as they
    // come.
    if (!ordered) {
        ShowPicture(message, head, false);
        return;
    }
    std::vector<PictureOrder::Out> out;
    // One arrival may release no picture, or several when it fills the gap that held later ones
    // back.
    m_pictureOrder[{head.user, head.channel}].Take(head, message, NowMs(), &out);
    for (const PictureOrder::Out& picture : out) ShowPicture(picture.message, picture.head, picture.afterGap);
}

// Gives up pictures whose waiting time has run out and returns the shortest wait left, or -1 if no
// stream waits. Waits of -1, 40 and 15 give 15, which tells the caller when to call again.
int CMultiAVMP::FlushPictures() {
    int due = -1;
    std::vector<PictureOrder::Out> out;
    const uint32_t now = NowMs();
    for (auto& order : m_pictureOrder) {
        const int wait = order.second.Tick(now, &out);
        if (wait >= 0 && (due < 0 || wait < due)) due = wait;
    }
    for (const PictureOrder::Out& picture : out) ShowPicture(picture.message, picture.head, picture.afterGap);
    return due;
}

// Takes m_netLock twice, because AskKeyFrame in between locks it too and a std::mutex cannot be
// locked again by its holder.
void CMultiAVMP::ShowPicture(const std::string& message, const MediaFrameHead& head, bool afterGap) {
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
    if (askKey)
        AskKeyFrame(head.user, head.channel,
                    afterGap ? "a picture lost on the way was not resent in time" : "a picture is missing");
    // Under the lock, so that once StopRecv has taken the stream out no
    // picture of it reaches the render after the render dropped its own.
    std::lock_guard<std::mutex> lock(m_netLock);
    auto it = m_recv.find({head.user, head.channel});
    // The stream may have been stopped, or started again on another render, while the lock was
    // free; such a picture is dropped.
    if (it == m_recv.end() || it->second != render) return;
    // The renderer gets the whole message, head included. It must not raise its key request from
    // inside this call on the same thread, as AskKeyFrame needs the lock held here.
    if (m_pRemoteRender)
        m_pRemoteRender->InputFrame(render, reinterpret_cast<const BYTE*>(message.data()),
                                    static_cast<DWORD>(message.size()));
}

void CMultiAVMP::OnViewers(BYTE channel, uint32_t count) {
    std::lock_guard<std::mutex> lock(m_netLock);
    // Zero erases the entry, so that being in m_viewers at all means watched. The source is not
    // told here; the channel is only marked for CallViewedSources.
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
        // Marks each own channel, not only the watched ones, so that every source is told again
        // that it has no viewers.
        for (const auto& entry : m_keySources) m_viewedChanged.insert(entry.first);
    }
    CallViewedSources();
}

void CMultiAVMP::CallViewedSources() {
    std::set<BYTE> changed;
    {
        std::lock_guard<std::mutex> lock(m_netLock);
        // The swap takes the marks and empties the set in one step; a change that comes in later
        // is left for the next call.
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
    if (out && iid == IID_IMedleyInputPort) return GetInterface(static_cast<IMedleyInputPort*>(this), out);
    return QueryCommon(iid, out);
}

// Empties the device table. Clearing each slot makes a second pass find nothing, so the destructor
// may run it again after Shutdown.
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
    // Referenced before the old renderer is released, so that a repeated Init with the same object
    // cannot free it in between. For the same reason the hooks come off the old one before they go
    // on the new: the other order would clear the fresh callbacks.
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
    // After the swap, play holds the previous play interface, or null on a first Init; it is
    // released outside the lock.
    if (play) play->Release();
    if (m_pAudio) m_pAudio->Release();
    m_pAudio = audio;
    m_init = true;
    return S_OK;
}

HRESULT CMultiAVMP::SetMediaServer(const GUID& server, DWORD userId, DWORD checkCode, WORD appId, const char* addr,
                                   const GRAIN_NOTIFY* notify) {
    // The check code is a credential: never in a log line.
    (void)checkCode;
    Log("SetMediaServer(%08X,%u,%u,'%s')", server.Data1, userId, appId, addr ? addr : "");
    if (!m_init) return E_UNEXPECTED;
    m_userId = userId;
    std::string host;
    unsigned short port = 0;
    // The old thread must be finished before m_wakeFd and m_net are filled again: assigning to a
    // std::thread that is still joinable ends the program.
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
    // The sources were given the user id when they were added, so they are handed over again with
    // the new one. Audio senders need no such step, as they read m_userId for each packet.
    for (DWORD i = 0; i < 256; ++i)
        if (m_devices[MEDIA_KIND_VIDEO][i]) HandVideoSource(i, m_devices[MEDIA_KIND_VIDEO][i], true);
    // The result only tells whether the address could be parsed. Whether the server was reached is
    // reported through the notify record.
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
    // Taken before the old device is released, so adding the same device again under its own index
    // does not free it.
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
    // The source is detached while the table's reference still holds the device; the release comes
    // last.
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

// Tells the renderer to forget the pictures it holds for these renders. A renderer without
// IMedleyPictureFeedback is left alone. Must be called without m_netLock, as Shutdown and StopRecv
// do, since the renderer's callbacks may need it.
void CMultiAVMP::DropPictures(const std::vector<int>& renders) {
    IMedleyPictureFeedback* feedback = nullptr;
    if (renders.empty() || !m_pRemoteRender ||
        FAILED(m_pRemoteRender->QueryInterface(IID_IMedleyPictureFeedback, reinterpret_cast<void**>(&feedback))) ||
        !feedback)
        return;
    for (int render : renders) feedback->DropPictures(render);
    feedback->Release();
}

// Both callbacks capture this, so a renderer that was hooked must be unhooked before this object
// lets go of it.
void CMultiAVMP::HookKeyRequests(IVideoRenderManager* render, bool on) {
    IMedleyPictureFeedback* feedback = nullptr;
    if (!render || FAILED(render->QueryInterface(IID_IMedleyPictureFeedback, reinterpret_cast<void**>(&feedback))) ||
        !feedback)
        return;
    if (on) {
        feedback->SetKeyRequest(
            [this](DWORD user, BYTE channel) { AskKeyFrame(user, channel, "the picture's decoder lost its place"); });
        feedback->SetSoundClock([this](DWORD user, uint32_t* captureMs) { return SoundPlayingOf(user, captureMs); });
    } else {
        feedback->SetKeyRequest(nullptr);
        feedback->SetSoundClock(nullptr);
    }
    feedback->Release();
}

// Returns the control with a reference that the caller must release, or null for an index above
// 255, an empty slot or a device without the interface.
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
        // Large values are capped, not cast: 0x80000000 becomes 0x7FFFFFFF, where a plain cast
        // would make it negative.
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
            // Recorded before the request goes out, so the first picture already finds its render.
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
        // The callback shares ownership of the jitter buffer, so the speaker can go on pulling
        // from it without m_audioLock even after the receiver has been replaced or erased.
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
                // Erased before DropPictures runs: ShowPicture looks the stream up again under the
                // lock, so nothing can follow the pictures dropped below.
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
        // The stop is sent only for a stream that was known; a second StopRecv sends nothing and
        // still answers S_OK.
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
    // Sinks are kept per user and media id. A null sink removes just its own entry, except for
    // user 0 with media type 0, which clears the whole table.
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

void CMultiAVMP::AskKeyFrame(DWORD userId, BYTE channel, const char* why) {
    {
        std::lock_guard<std::mutex> lock(m_netLock);
        const uint32_t now = NowMs();
        auto it = m_keyAskedMs.find({userId, channel});
        // Counted per stream from the last request sent: after one at 1000, another at 1200 is
        // swallowed and one at 1300 goes out. A swallowed request does not move the time.
        if (it != m_keyAskedMs.end() && now - it->second < kKeyAskGapMs) return;
        m_keyAskedMs[{userId, channel}] = now;
    }
    Log("asked user %u for a key frame of picture stream %u: %s", userId, channel, why);
    SendControl(kFourCCKeyRequest, userId, channel, kMediaKindVideo);
}

// Divides the link's picture budget among the watched sources and reports the sum of their
// ceilings back to the hop. Runs when the budget changed or kRateCheckMs has passed since the last
// run.
void CMultiAVMP::CallRateSources() {
    uint32_t budget = 0;
    bool estimated = false;
    std::vector<std::pair<IMedleyFrameSource*, bool>> sources;  // source, viewed
    {
        std::lock_guard<std::mutex> lock(m_netLock);
        const uint32_t now = NowMs();
        const bool changed = m_hop.TakeBudgetChange(&budget);
        // The sources' ceilings are read again now and then (limits change).
        if (!changed && now - m_rateCheckMs < kRateCheckMs) return;
        m_rateCheckMs = now;
        budget = m_hop.PictureBudget();
        estimated = m_hop.Estimating();
        for (const auto& entry : m_keySources) {
            entry.second->AddRef();
            sources.emplace_back(entry.second, m_viewers.count(entry.first) != 0);
        }
    }
    // Outside every lock: a source may take its own while it answers.
    std::vector<std::pair<IMedleyVideoControl*, bool>> controls;  // control, viewed
    for (const auto& entry : sources) {
        IMedleyVideoControl* control = nullptr;
        if (SUCCEEDED(entry.first->QueryInterface(IID_IMedleyVideoControl, reinterpret_cast<void**>(&control))) &&
            control)
            controls.emplace_back(control, entry.second);
        entry.first->Release();
    }
    // The watched sources share the budget by their own rates.
    uint64_t ceilings = 0;
    std::vector<int> ceiling;
    for (const auto& entry : controls) {
        ceiling.push_back(entry.first->CeilingBitrate());
        // At least 1 per watched source, so the sum used as divisor below is not zero while one is
        // watched.
        if (entry.second) ceilings += static_cast<uint64_t>(std::max(1, ceiling.back()));
    }
    for (size_t i = 0; i < controls.size(); ++i) {
        int share = static_cast<int>(budget);
        // A budget of 900000 with ceilings of 1000000 and 500000 gives shares of 600000 and
        // 300000. The product is formed in 64 bits because it would overflow 32. An unwatched
        // source is offered the whole budget, as it takes no part in the sum.
        if (budget && controls[i].second && ceilings)
            share = static_cast<int>(budget * static_cast<uint64_t>(std::max(1, ceiling[i])) / ceilings);
        // A budget of 0 is passed on as 0; any other share is raised to at least 1000, so a small
        // one cannot be rounded down to 0 and be taken for it.
        controls[i].first->SetLinkRate(budget ? std::max(1000, share) : 0, estimated);
        controls[i].first->Release();
    }
    std::lock_guard<std::mutex> lock(m_netLock);
    m_hop.SetPictureCeiling(static_cast<uint32_t>(std::min<uint64_t>(ceilings, 0xFFFFFFFFu)));
}

}  // namespace medley

/*
 * Runs a screen share in both directions. Captured pictures go from the capture's callback through
 * the send path to the sink set with SetFrameSink, and viewers' input events go from the input
 * port into the remote control. Start needs a successful Init; it starts the capture, then
 * registers the host as a stream source, then hooks the input, while Stop begins with the input.
 * The sink and the ids sent with each picture are shared with the capture callback under
 * m_sinkLock.
 */
#include "vnchost.h"

#include <cstdlib>
#include <string>

#include "inputport.h"
#include "medley/mediaframe.h"
#include "pictureout.h"
#include "platform/debugout.h"

namespace medley {

CVncHost::CVncHost(IUnknown* outer, IUnknown* host) : CMedleyComponent(u"VncHostMP", outer, host) {
    // With the header's constants a key frame comes every 30 * 10 = 300 pictures, which is 30
    // seconds of a screen in constant motion, unless one is asked for earlier.
    VideoEncodeSettings s;
    s.encoder = kVideoEncoderH264;
    s.mode = 2;
    s.frameRate = kScreenFrameRate;
    s.bitrate = kScreenBitrate;
    s.keyFrameInterval = kScreenKeyFrameInterval;
    m_send.Configure(s);
    m_send.SetUnchangedEvery(kScreenUnchangedEvery);
}

void CVncHost::SetViewed(bool viewed) {
    // The capture callback drops pictures while nobody views, so the change from unviewed to
    // viewed asks for a key frame to decode from. A repeated true asks for none.
    if (viewed && !m_viewed) m_send.RequestKeyFrame();
    m_viewed = viewed;
}

CVncHost::~CVncHost() {
    // The input and the capture both call back into this object, so they end before anything else
    // goes. HookInput still needs m_media, which is therefore released last.
    m_control.Stop();
    HookInput(false);
    m_capture.Stop();
    if (m_media) m_media->Release();
}

HRESULT CVncHost::NonDelegatingQueryInterface(REFIID iid, void** out) {
    // Each cast picks the base subobject of the interface asked for; with several bases their
    // addresses differ.
    if (out && iid == IID_IVncHostMP) return GetInterface(static_cast<IVncHostMP*>(this), out);
    if (out && iid == IID_IMedleyFrameSource) return GetInterface(static_cast<IMedleyFrameSource*>(this), out);
    if (out && iid == IID_IMedleyVideoControl) return GetInterface(static_cast<IMedleyVideoControl*>(this), out);
    if (out && iid == IID_IMedleyRemoteControl) return GetInterface(static_cast<IMedleyRemoteControl*>(this), out);
    return QueryCommon(iid, out);
}

HRESULT CVncHost::Init(ISessionManager2* sessions, const GRAIN_NOTIFY*, IMultiAVMP* media, IAudioDevice*) {
    Log("Init()");
    // The input sink sits on the old streaming component, so it is taken off before m_media
    // changes.
    HookInput(false);
    // AddRef comes before Release, so being given the same component again cannot drop its last
    // reference.
    if (media) media->AddRef();
    if (m_media) m_media->Release();
    m_media = media;
    m_init = sessions != nullptr;
    return m_init ? S_OK : E_POINTER;
}

HRESULT CVncHost::Start(const GUID&, DWORD userId, DWORD, WORD appId, const char* addr, const VNCHostConfig* config) {
    Log("Start(%u,%u,'%s')", userId, appId, addr ? addr : "");
    if (!m_init || !addr || !*addr) return E_FAIL;
    {
        // The capture callback reads m_userId under this lock, and on a repeated Start the earlier
        // capture is still running here.
        std::lock_guard<std::mutex> lock(m_sinkLock);
        m_userId = userId;
    }
    m_config = config ? *config : VNCHostConfig();
    const HRESULT hr = StartScreen();
    m_running = SUCCEEDED(hr);
    // The streaming component holds the host until Stop: the container
    // stops a host before it lets it go.
    if (m_running && m_media && !m_streaming)
        m_streaming =
            SUCCEEDED(m_media->AddStreamSource(MEDIA_KIND_VIDEO, kScreenShareChannel, static_cast<IVncHostMP*>(this)));
    if (m_running) HookInput(true);
    return hr;
}

void CVncHost::HookInput(bool on) {
    // m_inputHooked changes only after the sink call, so a failed query leaves the old state and a
    // later call tries again.
    if (on == m_inputHooked || !m_media) return;
    IMedleyInputPort* port = nullptr;
    if (FAILED(m_media->QueryInterface(IID_IMedleyInputPort, reinterpret_cast<void**>(&port))) || !port) return;
    if (on)
        port->SetInputSink([this](DWORD from, BYTE channel, const InputEvent& event) {
            if (channel == kScreenShareChannel) m_control.OnInput(from, event);
        });
    else
        port->SetInputSink(nullptr);
    port->Release();
    m_inputHooked = on;
}

HRESULT CVncHost::EnableControl(BOOL enable) {
    m_control.Enable(enable != FALSE);
    return LogOk("EnableControl(%d)", enable);
}

HRESULT CVncHost::SetController(DWORD userId) {
    m_control.SetController(userId);
    return LogOk("SetController(%u)", userId);
}

void CVncHost::DropStream() {
    // m_streaming is set only after AddStreamSource succeeded, so a share that never registered
    // removes nothing.
    if (m_streaming) m_media->RemoveStreamSource(MEDIA_KIND_VIDEO, kScreenShareChannel);
    m_streaming = false;
}

HRESULT CVncHost::Stop() {
    // Not one event of the ended share is replayed after this.
    m_control.Stop();
    HookInput(false);
    m_running = false;
    m_capture.Stop();
    DropStream();
    return LogOk("Stop()");
}

HRESULT CVncHost::UpdateConfig(const VNCHostConfig* config) {
    if (!config) return E_POINTER;
    Log("UpdateConfig(%u,%u,%u,%u,%u)", config->Word[0], config->Word[1], config->Word[2], config->Word[3],
        config->Word[4]);
    m_config = *config;
    // The running share follows the moved rectangle; a failed restart ends it.
    if (m_running && FAILED(StartScreen())) m_running = false;
    return S_OK;
}

void CVncHost::SetFrameSink(DWORD user, BYTE channel, Sink sink) {
    // The callback holds this lock while it sends, so once this returns no picture goes to the old
    // sink. An empty sink makes the callback drop its pictures.
    std::lock_guard<std::mutex> lock(m_sinkLock);
    m_sinkUser = user;
    m_channel = channel;
    m_sink = std::move(sink);
    if (m_sink) m_send.RequestKeyFrame();  // the stream starts with one
}

HRESULT CVncHost::StartScreen() {
    m_capture.Stop();
    // A controller's events land in the shared rectangle, wherever it is.
    if (m_config.Word[0] == VNCHostConfig::kCaptureRect)
        m_control.SetArea(static_cast<int>(m_config.Word[1]), static_cast<int>(m_config.Word[2]),
                          static_cast<int>(m_config.Word[3] - m_config.Word[1]),
                          static_cast<int>(m_config.Word[4] - m_config.Word[2]));
    else
        m_control.SetArea(0, 0, 0, 0);
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        platform::OutputDebugString("Screen sharing: no X display, the share sends no pictures");
        return S_OK;
    }
    // The rectangle's words are screen coordinates; a negative left or top
    // (a screen left of the primary one) arrives as a large unsigned word.
    const auto left = static_cast<int>(m_config.Word[1]);
    const auto top = static_cast<int>(m_config.Word[2]);
    const auto right = static_cast<int>(m_config.Word[3]);
    const auto bottom = static_cast<int>(m_config.Word[4]);
    CaptureSource source;
    int w = 0;
    int h = 0;
    if (m_config.Word[0] == VNCHostConfig::kCaptureRect) {
        // Right and bottom are exclusive: 100, 50, 740, 530 gives 640 by 480. Left and top are
        // tested for a sign first, so the subtractions cannot overflow. A left of -100 arrives as
        // 4294967196, turns back into -100 above and is refused here.
        if (left < 0 || top < 0 || right <= left || bottom <= top || right - left > kMaxFrameSide ||
            bottom - top > kMaxFrameSide) {
            Log("capture rectangle (%d,%d,%d,%d) is not on the screen", left, top, right, bottom);
            return E_INVALIDARG;
        }
        source = ScreenSource(display, left, top, right, bottom);
        w = right - left;
        h = bottom - top;
    } else {
        // Zeros ask for the whole screen. w and h stay 0 because the size is not known here; the
        // callback gets the real one as fw and fh.
        source = ScreenSource(display, 0, 0, 0, 0);
    }
    std::string error;
    if (!m_capture.Start(
            source, w, h, kScreenFrameRate,
            [this](const uint8_t* planes, size_t size, int fw, int fh) {
                std::lock_guard<std::mutex> lock(m_sinkLock);
                // The size test matters for a whole screen, whose size nothing has checked before
                // this point.
                if (!m_sink || !m_viewed || fw > kMaxFrameSide || fh > kMaxFrameSide) return;
                MediaFrameHead head;
                head.channel = m_channel;
                // A sink set with user 0 falls back on the user id given to Start.
                head.user = m_sinkUser ? m_sinkUser : m_userId;
                SendPicture(m_send, m_sink, head, planes, size, fw, fh);
            },
            &error)) {
        Log("screen capture did not start: %s", error.c_str());
        platform::OutputDebugString(("Screen sharing did not start: " + error).c_str());
        return E_FAIL;
    }
    return S_OK;
}

}  // namespace medley

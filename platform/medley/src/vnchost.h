// The screen-sharing host: records the share it is asked to run and, on an
// X11 display, takes the shared rectangle's pixels (word 0 = 3: words 1 to 4
// left, top, right plus one, bottom plus one; else the whole screen) at
// kScreenFrameRate through GStreamer's ximagesrc. The pictures go out H.264
// coded (kScreenBitrate at most, the quality varying under it; most pictures
// equal to the last one sent are left out, so a still screen costs nothing)
// through the streaming component it is given, as video stream
// kScreenShareChannel of the sharing user, from Start to Stop. Without a
// display (the offscreen tests) the share runs with no pictures, as before.
// Remote control: while a share runs, the events the streaming component
// receives from the viewer named by IMedleyRemoteControl::SetController are
// replayed on the display once EnableControl lets them in (RemoteControl).
#pragma once

#include <atomic>
#include <mutex>

#include "framesource.h"
#include "medley/mediainterfaces.h"
#include "medley/remoteinput.h"
#include "medley/videocapture.h"
#include "medley/videosendpath.h"
#include "medleycomponent.h"
#include "remotecontrol.h"
#include "videocontrol.h"

namespace medley {

// Pictures a second of a shared screen: enough for slides and typing, light
// on the X server, which copies the whole rectangle for each.
constexpr int kScreenFrameRate = 10;
// The shared screen's rate cap (bit/s) and key-frame interval (pictures): a
// viewer who joins or loses a picture asks for a key frame, so they are rare.
constexpr int kScreenBitrate = 1000000;
constexpr int kScreenKeyFrameInterval = 30 * kScreenFrameRate;
// Of the pictures equal to the last one sent, this one in so many goes out
// (a few bytes: the coder skips every block), so viewers see a live stream.
constexpr int kScreenUnchangedEvery = 3;
// The video stream of a shared screen: after the cameras (0 to 5) and the
// shared media file (240).
constexpr DWORD kScreenShareChannel = 241;

class CVncHost : public IVncHostMP,
                 public IMedleyFrameSource,
                 public IMedleyVideoControl,
                 public IMedleyRemoteControl,
                 public CMedleyComponent {
public:
    CVncHost(IUnknown* outer, IUnknown* host);
    ~CVncHost() override;
    MEDLEY_DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** out) override;
    HRESULT Init(ISessionManager2* sessions, const GRAIN_NOTIFY*, IMultiAVMP* media, IAudioDevice*) override;
    HRESULT Start(const GUID&, DWORD userId, DWORD, WORD appId, const char* addr, const VNCHostConfig* config) override;
    HRESULT ShowSelf(BOOL show) override { return LogOk("ShowSelf(%d)", show); }
    HRESULT Stop() override;
    HRESULT EnableControl(BOOL enable) override;
    HRESULT SetController(DWORD userId) override;
    void SetInputReplay(IInputReplay* replay) override { m_control.SetReplay(replay); }
    HRESULT UpdateConfig(const VNCHostConfig* config) override;
    void SetFrameSink(DWORD user, BYTE channel, Sink sink) override;
    void RequestKeyFrame() override { m_send.RequestKeyFrame(); }
    void SetVideoLimits(const VideoLimits& limits) override { m_send.SetLimits(limits); }
    void SetAutoAdjust(bool on) override { m_send.SetAutoAdjust(on); }
    void OnLinkCongested() override { m_send.OnLinkCongested(); }
    void SetLinkRate(int bitsPerSecond, bool estimated) override { m_send.SetLinkRate(bitsPerSecond, estimated); }
    int CeilingBitrate() override { return m_send.CeilingBitrate(); }
    void SetViewed(bool viewed) override;

private:
    // (Re)starts the capture of m_config's rectangle; S_OK also when there
    // is no display to take pictures from.
    HRESULT StartScreen();
    void DropStream();
    // Takes the viewers' events from the streaming component (on) or no
    // longer (off; returns once none is being handed over).
    void HookInput(bool on);

    bool m_init = false;
    bool m_running = false;
    IMultiAVMP* m_media = nullptr;  // held from Init
    bool m_streaming = false;       // the streaming component holds this host as a source
    DWORD m_userId = 0;
    VNCHostConfig m_config;
    VideoCapture m_capture;
    std::mutex m_sinkLock;
    Sink m_sink;
    DWORD m_sinkUser = 0;
    BYTE m_channel = 0;
    VideoSendPath m_send;
    std::atomic<bool> m_viewed{true};
    RemoteControl m_control;
    bool m_inputHooked = false;
};

}  // namespace medley

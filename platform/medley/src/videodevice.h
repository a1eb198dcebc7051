// The video device: the machine's cameras, then medley::CameraCount()
// test-pattern cameras; it records captures, parameter changes and overlays.
// Its render interface is the local preview renderer. While capturing, a
// machine camera's pictures come through GStreamer (v4l2src) and a test
// camera's from a thread of its own (the sender's user id and a frame counter
// in block code), both as I420 frames at the capture size and rate for the
// preview; the streaming component gets them encoded with the codec, rate,
// frame rate and key-frame interval of the capture parameters (on the
// capture thread), within the stream's limits.
#pragma once

#include <atomic>
#include <condition_variable>
#include <string>
#include <thread>
#include <vector>

#include "framesource.h"
#include "medley/machinedevices.h"
#include "medley/mediainterfaces.h"
#include "medley/videocapture.h"
#include "medley/videosendpath.h"
#include "medleycomponent.h"
#include "renderset.h"
#include "videocontrol.h"

namespace medley {

class CVideoDevice : public IVideoDevice,
                     public IVideoRenderManager,
                     public IMedleyFrameSource,
                     public IMedleyVideoControl,
                     public CMedleyComponent {
public:
    CVideoDevice(IUnknown* outer, IUnknown* host);
    ~CVideoDevice() override;
    MEDLEY_DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** out) override;

    int GetCaptureDevCount() override;
    HRESULT StartCapture(const Video_CapEnc_Param* param) override;
    HRESULT StopCapture() override;
    HRESULT ChangeCaptureParam(const Video_CapEnc_Param* param) override;
    int GetSubDevCount(int captureIndex) override;
    HRESULT SetOverlay(int kind, const char16_t* text, DWORD color, DWORD size, DWORD reserved, int hAnchor,
                       int vAnchor) override;
    HRESULT EnableCapture(BOOL enable) override;
    BOOL GetCaptureDevName(int index, char16_t* name) override;
    HRESULT GetCaptureParam(Video_CapEnc_Param* param) override;
    BOOL GetSubDevName(int captureIndex, int input, char16_t* name) override;
    BOOL IsAvailable() override;
    int GetStreamID() override;
    DWORD GetRenderedCount() override;
    int CreateRender(DWORD flags, const GRAIN_NOTIFY* notify) override;
    HRESULT DestroyRender(int render) override;
    HRESULT SetRenderRect(int render, int x, int y, int w, int h) override;
    HRESULT SetRenderMode(int render, int mode) override;
    HRESULT SetFrameCallback(int render, void* userData, VIDEO_FRAME_CALLBACK callback) override;
    DWORD GetStreamID(int render) override;
    HRESULT GetRenderStat(int render, VIDEO_RENDER_STAT* stat) override;
    HRESULT InputFrame(int render, const BYTE* data, DWORD length) override;
    void SetFrameSink(DWORD user, BYTE channel, Sink sink) override;
    void RequestKeyFrame() override { m_send.RequestKeyFrame(); }
    void SetVideoLimits(const VideoLimits& limits) override { m_send.SetLimits(limits); }
    void SetAutoAdjust(bool on) override { m_send.SetAutoAdjust(on); }
    void OnLinkCongested() override { m_send.OnLinkCongested(); }
    void SetLinkRate(int bitsPerSecond, bool estimated) override { m_send.SetLinkRate(bitsPerSecond, estimated); }
    int CeilingBitrate() override { return m_send.CeilingBitrate(); }
    void SetViewed(bool viewed) override;

private:
    bool ValidParam(const Video_CapEnc_Param* param);
    HRESULT StartSource();
    void StopSource();
    // Hands one picture to the preview and the streaming component; the
    // caller holds m_sinkLock.
    void EmitLocked(const uint8_t* planes, size_t size, int w, int h);
    void StartPattern();
    void StopPattern();
    void RunPattern(Video_CapEnc_Param param);

    // The machine's cameras, as listed now (their ids are device files).
    std::vector<MachineDevice> MachineCameras() { return m_machine.Cameras().devices; }

    MachineDevices m_machine;  // the cameras, from the first list asked for
    const int m_count;         // test-pattern cameras, after the machine's
    bool m_running = false;
    Video_CapEnc_Param m_param = Video_CapEnc_Param();
    CRenderSet m_renders;  // the local preview
    std::mutex m_sinkLock;
    Sink m_sink;
    DWORD m_user = 0;
    BYTE m_channel = 0;
    std::mutex m_patternLock;
    std::condition_variable m_patternWake;
    bool m_patternStop = false;
    std::thread m_pattern;
    VideoCapture m_capture;
    VideoSendPath m_send;
    std::atomic<bool> m_viewed{true};
};

}  // namespace medley

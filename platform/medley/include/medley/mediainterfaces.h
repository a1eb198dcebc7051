// The outside media, device, rendering, screen-sharing, web and camera
// components as the conference core drives them. Each is created through the
// framework host's component factory by class and interface identifier; the
// operations are listed in the order of their interface slots.
#pragma once

#include "medley/videocapencparam.h"
#include "nexel32/grainnotify.h"
#include "platform/waveformat.h"
#include "platform/wintypes.h"

struct ISessionManager2;

// ---- class identifiers ----
// {F0645FDB-A8E3-45BD-8C1A-54237A1F6EBF}
constexpr CLSID CLSID_AudioDevice = {0xF0645FDB, 0xA8E3, 0x45BD, {0x8C, 0x1A, 0x54, 0x23, 0x7A, 0x1F, 0x6E, 0xBF}};
// {01E61E19-F77F-40C3-9C03-0A4FBAAB6A6A}
constexpr CLSID CLSID_VideoDevice = {0x01E61E19, 0xF77F, 0x40C3, {0x9C, 0x03, 0x0A, 0x4F, 0xBA, 0xAB, 0x6A, 0x6A}};
// {03663AB5-FBFA-43D8-B16A-0FDF52BB9BB7}
constexpr CLSID CLSID_RemoteVideoRenderManager = {
    0x03663AB5, 0xFBFA, 0x43D8, {0xB1, 0x6A, 0x0F, 0xDF, 0x52, 0xBB, 0x9B, 0xB7}};
// {02C99EAE-F379-4236-A677-82F040851A47}
constexpr CLSID CLSID_AVDevManager = {0x02C99EAE, 0xF379, 0x4236, {0xA6, 0x77, 0x82, 0xF0, 0x40, 0x85, 0x1A, 0x47}};
// {314525EE-6D98-4565-9252-6B69B12A992C}
constexpr CLSID CLSID_MultiAVMP = {0x314525EE, 0x6D98, 0x4565, {0x92, 0x52, 0x6B, 0x69, 0xB1, 0x2A, 0x99, 0x2C}};
// {987C257D-0157-4923-9B68-3C7C1864AB5F}
constexpr CLSID CLSID_MediaGraber = {0x987C257D, 0x0157, 0x4923, {0x9B, 0x68, 0x3C, 0x7C, 0x18, 0x64, 0xAB, 0x5F}};
// {DE481BA0-C9DF-4977-B178-CE01D03E4BEF}
constexpr CLSID CLSID_VncHostMP = {0xDE481BA0, 0xC9DF, 0x4977, {0xB1, 0x78, 0xCE, 0x01, 0xD0, 0x3E, 0x4B, 0xEF}};
// {AA99E59F-8D74-4DE4-922A-D355CDA7CDC8}
constexpr CLSID CLSID_VncViewMP = {0xAA99E59F, 0x8D74, 0x4DE4, {0x92, 0x2A, 0xD3, 0x55, 0xCD, 0xA7, 0xCD, 0xC8}};
// {847BFF65-A347-41F3-90CD-BEBA65E2E6CB}
constexpr CLSID CLSID_WExplorer = {0x847BFF65, 0xA347, 0x41F3, {0x90, 0xCD, 0xBE, 0xBA, 0x65, 0xE2, 0xE6, 0xCB}};
// {83183AFE-0337-47FD-89BA-50D9DFB11C87}
constexpr CLSID CLSID_WCameraControl = {0x83183AFE, 0x0337, 0x47FD, {0x89, 0xBA, 0x50, 0xD9, 0xDF, 0xB1, 0x1C, 0x87}};

// ---- interface identifiers ----
// {DC26810D-D3CC-48BF-94BB-E56B7FAE58BA}
constexpr IID IID_IAudioDevice = {0xDC26810D, 0xD3CC, 0x48BF, {0x94, 0xBB, 0xE5, 0x6B, 0x7F, 0xAE, 0x58, 0xBA}};
// {180E0C5C-5987-4EE0-94CC-B7921044EFDC}
constexpr IID IID_IVideoDevice = {0x180E0C5C, 0x5987, 0x4EE0, {0x94, 0xCC, 0xB7, 0x92, 0x10, 0x44, 0xEF, 0xDC}};
// {0BD30380-54BF-4C48-849B-DD410C63C9F1}
constexpr IID IID_IVideoRenderManager = {0x0BD30380, 0x54BF, 0x4C48, {0x84, 0x9B, 0xDD, 0x41, 0x0C, 0x63, 0xC9, 0xF1}};
// {B250B92C-992E-4A1E-9125-3863B452330B}
constexpr IID IID_IAVDevManager = {0xB250B92C, 0x992E, 0x4A1E, {0x91, 0x25, 0x38, 0x63, 0xB4, 0x52, 0x33, 0x0B}};
// {ABC48877-A366-4FB7-80BB-5DAA30939C77}
constexpr IID IID_IMultiAVMP = {0xABC48877, 0xA366, 0x4FB7, {0x80, 0xBB, 0x5D, 0xAA, 0x30, 0x93, 0x9C, 0x77}};
// {00839B82-9115-4B9D-987C-1408F7AECEC8}
constexpr IID IID_IMediaGraber = {0x00839B82, 0x9115, 0x4B9D, {0x98, 0x7C, 0x14, 0x08, 0xF7, 0xAE, 0xCE, 0xC8}};
// {557CA888-1602-4CCB-B737-1AFE31E66FA9}
constexpr IID IID_IMediaGraberAudio = {0x557CA888, 0x1602, 0x4CCB, {0xB7, 0x37, 0x1A, 0xFE, 0x31, 0xE6, 0x6F, 0xA9}};
// {3B60AB03-3C06-4C97-9D72-E46B0EFEBFA7}
constexpr IID IID_IMediaGraberVideo = {0x3B60AB03, 0x3C06, 0x4C97, {0x9D, 0x72, 0xE4, 0x6B, 0x0E, 0xFE, 0xBF, 0xA7}};
// {40D9DA08-9C8A-4CF3-AFCA-C08A3BA16054}
constexpr IID IID_IVncHostMP = {0x40D9DA08, 0x9C8A, 0x4CF3, {0xAF, 0xCA, 0xC0, 0x8A, 0x3B, 0xA1, 0x60, 0x54}};
// {C18509C1-100A-4300-AC7F-F5BDA5E5E258}
constexpr IID IID_IVncViewMP = {0xC18509C1, 0x100A, 0x4300, {0xAC, 0x7F, 0xF5, 0xBD, 0xA5, 0xE5, 0xE2, 0x58}};
// {F06804EC-B090-4605-A91D-6CD62FAD8BEE}
constexpr IID IID_IWExplorer = {0xF06804EC, 0xB090, 0x4605, {0xA9, 0x1D, 0x6C, 0xD6, 0x2F, 0xAD, 0x8B, 0xEE}};
// {CF4C3F43-3060-4C68-BAE1-130145FFB8D5}
constexpr IID IID_IWCameraControl = {0xCF4C3F43, 0x3060, 0x4C68, {0xBA, 0xE1, 0x13, 0x01, 0x45, 0xFF, 0xB8, 0xD5}};

// Stream kinds and the index of a shared media file.
constexpr DWORD MEDIA_KIND_AUDIO = 1;
constexpr DWORD MEDIA_KIND_VIDEO = 2;
constexpr DWORD MEDIA_SHARE_STREAM_INDEX = 240;

// Audio properties.
constexpr DWORD AUDIO_PROP_AEC = 4097;
constexpr DWORD AUDIO_PROP_ANS = 4098;
constexpr DWORD AUDIO_PROP_VAD = 4099;
constexpr DWORD AUDIO_PROP_AGC = 4100;
constexpr DWORD AUDIO_PROP_ENCODER = 4102;
constexpr DWORD AUDIO_PROP_CAPVOLUME_AUTOADJUST = 4103;

// Overlay kinds of IVideoDevice::SetOverlay.
constexpr int VIDEO_OVERLAY_NAME = 0;
constexpr int VIDEO_OVERLAY_CLOCK = 1;

constexpr DWORD AV_DEVICE_NAME_CHARS = 260;

// The wave format (WAVEFORMATEX) is platform/waveformat.h's.

// Receives the blocks of 16-bit PCM that the audio device captures; called on
// the device's own thread.
struct IAudioDataSink {
    virtual long OnAudioData(BYTE* data, DWORD length, uintptr_t userData) = 0;

protected:
    ~IAudioDataSink() = default;
};

// Receives the data of one received stream (media type 1 audio, 2 video);
// called on the media component's threads.
struct IMediaDataSink {
    virtual long OnMediaData(BYTE mediaType, BYTE mediaId, BYTE* data, DWORD length, DWORD userId, DWORD userData) = 0;

protected:
    ~IMediaDataSink() = default;
};

struct IAudioDevice : public IUnknown {
    virtual DWORD GetCaptureStreamID() = 0;
    virtual DWORD GetPlayStreamID(DWORD stream) = 0;
    virtual int GetCaptureDeviceCount() = 0;
    // name: AV_DEVICE_NAME_CHARS units. FALSE for an unknown index.
    virtual BOOL GetCaptureDeviceName(int index, char16_t* name) = 0;
    virtual int GetPlayDeviceCount() = 0;
    virtual BOOL GetPlayDeviceName(int index, char16_t* name) = 0;
    virtual HRESULT OpenCaptureDev(int index) = 0;
    virtual HRESULT CloseCaptureDev() = 0;
    virtual HRESULT OpenPlayDev(int index) = 0;
    virtual HRESULT ClosePlayDev() = 0;
    virtual HRESULT SetProperty(DWORD id, const void* value, DWORD length) = 0;
    // A playback stream's identifier; 0 when none could be opened.
    virtual DWORD OpenPlayStream(DWORD flags, DWORD reserved) = 0;
    virtual HRESULT ClosePlayStream(DWORD stream) = 0;
    virtual HRESULT SetCaptureVolume(DWORD volume) = 0;
    virtual HRESULT SetPlayVolume(DWORD volume) = 0;
    virtual HRESULT SetOption1(DWORD value) = 0;
    virtual HRESULT SetOption2(DWORD value) = 0;
    virtual HRESULT SetAudioInput(DWORD input) = 0;
    virtual HRESULT SetAudioEngine(DWORD engine) = 0;
    virtual HRESULT OpenDevices(int captureIndex, int playIndex) = 0;
    virtual HRESULT CloseAllDevices() = 0;
    // 1 mutes, 0 unmutes the microphone.
    virtual HRESULT SetMicMute(DWORD mute) = 0;
    // 1 mutes, 0 unmutes the playback.
    virtual HRESULT SetPlayMute(DWORD mute) = 0;
    // 1 stops sending the captured audio: the room holds the microphone
    // closed, or a telephone speaks for the user. Capture and its level go
    // on; the data sinks get what the speaker played alone.
    virtual HRESULT SetSendMute(DWORD mute) = 0;
    virtual HRESULT GetWaveFormat(WAVEFORMATEX* format) = 0;
    // The sink receives every captured block with the user word.
    virtual HRESULT AddAudioDataSink(IAudioDataSink* sink, uintptr_t userData) = 0;
    virtual HRESULT RemoveAudioDataSink(IAudioDataSink* sink) = 0;
    // The current capture level and its range; the values stay as the caller
    // set them when the device has none.
    virtual HRESULT GetCaptureLevel(int* level, int* max, int* min) {
        (void)level, (void)max, (void)min;
        return E_NOTIMPL;
    }
    // The capture and playback volumes and their ranges, left as set by the
    // caller when unknown.
    virtual HRESULT GetCaptureVolume(int* volume, int* max, int* min) {
        (void)volume, (void)max, (void)min;
        return E_NOTIMPL;
    }
    virtual HRESULT GetPlayVolume(int* volume, int* max, int* min) {
        (void)volume, (void)max, (void)min;
        return E_NOTIMPL;
    }
    // Stops capture and playback (CloseAllDevices by default).
    virtual HRESULT StopDevices() { return CloseAllDevices(); }

protected:
    ~IAudioDevice() = default;
};

struct IVideoDevice : public IUnknown {
    virtual int GetCaptureDevCount() = 0;
    virtual HRESULT StartCapture(const Video_CapEnc_Param* param) = 0;
    virtual HRESULT StopCapture() = 0;
    virtual HRESULT ChangeCaptureParam(const Video_CapEnc_Param* param) = 0;
    virtual int GetSubDevCount(int captureIndex) = 0;
    // text null removes the overlay. Anchors: 0 left/top, -1 right/bottom.
    virtual HRESULT SetOverlay(int kind, const char16_t* text, DWORD color, DWORD size, DWORD reserved, int hAnchor,
                               int vAnchor) = 0;
    virtual HRESULT EnableCapture(BOOL enable) = 0;
    // name: AV_DEVICE_NAME_CHARS units. FALSE for an unknown index.
    virtual BOOL GetCaptureDevName(int index, char16_t* name) = 0;
    // The capture parameter in use (the last one started or changed).
    virtual HRESULT GetCaptureParam(Video_CapEnc_Param* param) = 0;
    // name: AV_DEVICE_NAME_CHARS units. FALSE for an unknown device or input.
    virtual BOOL GetSubDevName(int captureIndex, int input, char16_t* name) = 0;
    // Non-zero when a camera is present and can be opened now.
    virtual BOOL IsAvailable() { return GetCaptureDevCount() > 0; }
    // The stream the camera feeds, for log lines only.
    virtual int GetStreamID() { return 0; }

protected:
    ~IVideoDevice() = default;
};

// The description of one decoded frame: BITMAPINFOHEADER (platform/wintypes.h);
// width, height and biCompression (a FourCC) are filled.
constexpr DWORD FOURCC_I420 = 0x30323449;  // "I420"
constexpr DWORD FOURCC_YV12 = 0x32315659;  // "YV12"

// Receives every decoded frame of a render (planar YUV 4:2:0) on the render
// manager's media thread. Returns 0.
using VIDEO_FRAME_CALLBACK = int (*)(void* userData, const BITMAPINFOHEADER* info, const BYTE* data, DWORD size);

// What a render measured over the last second.
struct VIDEO_RENDER_STAT {
    DWORD FrameRate;  // frames per second
    DWORD BitRate;    // bit/s of the frames' data
};

struct IVideoRenderManager : public IUnknown {
    // Number of pictures rendered so far (for tests and statistics).
    virtual DWORD GetRenderedCount() = 0;
    // A new render; its handle, 0 when none can be made. notify is copied.
    virtual int CreateRender(DWORD flags, const GRAIN_NOTIFY* notify) = 0;
    virtual HRESULT DestroyRender(int render) = 0;
    virtual HRESULT SetRenderRect(int render, int x, int y, int width, int height) = 0;
    virtual HRESULT SetRenderMode(int render, int mode) = 0;
    // A null callback stops the delivery. When the call returns, the old
    // callback is no longer running.
    virtual HRESULT SetFrameCallback(int render, void* userData, VIDEO_FRAME_CALLBACK callback) = 0;
    // The stream that feeds the render; 0 when none.
    virtual DWORD GetStreamID(int render) = 0;
    virtual HRESULT GetRenderStat(int render, VIDEO_RENDER_STAT* stat) = 0;
    // One frame for the render: a media frame message (medley/mediaframe.h).
    virtual HRESULT InputFrame(int render, const BYTE* data, DWORD length) = 0;

protected:
    ~IVideoRenderManager() = default;
};

struct IAVDevManager : public IUnknown {
    virtual int GetDeviceCount() = 0;

protected:
    ~IAVDevManager() = default;
};

struct IMultiAVMP : public IUnknown {
    virtual HRESULT Init(IAudioDevice* audio, IVideoRenderManager* remoteRender, ISessionManager2* sessions) = 0;
    // Logs in to the media server; the log-in result is posted through notify
    // (first parameter non-zero when logged in).
    virtual HRESULT SetMediaServer(const GUID& server, DWORD userId, DWORD checkCode, WORD appId, const char* addr,
                                   const GRAIN_NOTIFY* notify) = 0;
    virtual HRESULT Stop() = 0;
    virtual HRESULT AddStreamSource(DWORD kind, DWORD index, IUnknown* device) = 0;
    virtual HRESULT RemoveStreamSource(DWORD kind, DWORD index) = 0;
    virtual HRESULT Shutdown() = 0;
    virtual HRESULT SetAutoAdjust(DWORD kind, DWORD index, DWORD value) = 0;
    // limits: width, height, frame rate, bit rate in bit/s.
    virtual HRESULT SetVideoLimits(DWORD index, const DWORD* limits) = 0;
    virtual HRESULT StartRecv(DWORD userId, DWORD kind, DWORD index, DWORD stream) = 0;
    virtual HRESULT StopRecv(DWORD userId, DWORD kind, DWORD index) = 0;
    // The user whose audio arrives without a participant record: record[0].
    virtual HRESULT GetUnknownAudioUser(DWORD* record) = 0;
    virtual HRESULT SetReusePort(DWORD reuse) = 0;
    // Delivers the data of one received stream to sink; a null sink ends that
    // delivery, and all five values 0 end the delivery of every stream.
    virtual HRESULT SetMediaDataSink(DWORD userId, DWORD param, BYTE mediaType, BYTE mediaId, IMediaDataSink* sink) = 0;
    // A receive parameter of one received stream (the tile's SetRecvParam).
    virtual HRESULT SetRecvParam(DWORD, DWORD, DWORD, DWORD) { return E_NOTIMPL; }

protected:
    ~IMultiAVMP() = default;
};

struct WMEDIAINFO {
    BOOL HasVideo;
    BOOL HasAudio;
    DWORD Width;
    DWORD Height;
    DWORD DurationMs;
};

struct IMediaGraber : public IUnknown {
    virtual HRESULT OpenFile(const char16_t* path, WMEDIAINFO* info) = 0;
    virtual HRESULT CloseFile() = 0;

protected:
    ~IMediaGraber() = default;
};

struct IMediaGraberAudio : public IUnknown {
    virtual HRESULT Enable(BOOL enable) = 0;
    virtual HRESULT SetProperty(DWORD id, const void* value, DWORD length) = 0;

protected:
    ~IMediaGraberAudio() = default;
};

struct IMediaGraberVideo : public IUnknown {
    virtual HRESULT Enable(BOOL enable) = 0;
    virtual HRESULT GetParam(Video_CapEnc_Param* param) = 0;
    virtual HRESULT SetParam(const Video_CapEnc_Param* param) = 0;

protected:
    ~IMediaGraberVideo() = default;
};

// The screen host's parameter record: 36 32-bit words. Word 0 the capture
// mode (3: a rectangle of the desktop), words 1 to 4 that rectangle (left,
// top, one past right, one past bottom, desktop coordinates), 5 and 6 zero
// for a rectangle; the others are the host's own and keep these values.
struct VNCHostConfig {
    static constexpr int kWords = 36;
    static constexpr DWORD kCaptureRect = 3;
    DWORD Word[kWords] = {0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 1, 1, 1,
                          1, 1, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0};
};

// The viewer's parameter record: twelve 32-bit fields, numbered 1 to 12 in
// the comments (Field[0] is field 1). 1 the drawing window (the X11 window
// id on Linux), 2 to 5 its rectangle (left, top, right, bottom), 6 and 7
// remote input (1 while this client controls the viewed screen), 8 reset
// with each change of control, 10 running, 11 scaled to the window; the
// others are the viewer's own.
struct VNCViewConfig {
    int32_t Field[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0};
};

struct IVncHostMP : public IUnknown {
    virtual HRESULT Init(ISessionManager2* sessions, const GRAIN_NOTIFY* notify, IMultiAVMP* media,
                         IAudioDevice* audio) = 0;
    virtual HRESULT Start(const GUID& server, DWORD userId, DWORD checkCode, WORD appId, const char* addr,
                          const VNCHostConfig* config) = 0;
    virtual HRESULT ShowSelf(BOOL show) = 0;
    virtual HRESULT Stop() = 0;
    // Lets a viewer's remote input into the shared screen (TRUE) or shuts
    // it out (FALSE).
    virtual HRESULT EnableControl(BOOL enable) = 0;
    // Applies a changed record (a moved capture rectangle) to the running
    // share without restarting it.
    virtual HRESULT UpdateConfig(const VNCHostConfig* config) = 0;

protected:
    ~IVncHostMP() = default;
};

struct IVncViewMP : public IUnknown {
    virtual HRESULT Init(ISessionManager2* sessions, const GRAIN_NOTIFY* notify) = 0;
    virtual HRESULT Start(const GUID& server, DWORD userId, DWORD remoteUserId, DWORD checkCode, WORD appId,
                          const char* addr, const VNCViewConfig* config) = 0;
    virtual HRESULT Stop() = 0;
    // The parameter record in use; E_POINTER for a null record.
    virtual HRESULT GetViewConfig(VNCViewConfig* config) = 0;
    virtual HRESULT SetViewConfig(const VNCViewConfig* config) = 0;

protected:
    ~IVncViewMP() = default;
};

struct IWExplorer : public IUnknown {
    virtual HRESULT Init(ISessionManager2* sessions, IUnknown* fileManager, const GRAIN_NOTIFY* notify) = 0;
    virtual HRESULT Close() = 0;
    virtual HRESULT Login(HWND parent, int mode, const GUID& server, DWORD userId, DWORD checkCode, WORD appId,
                          const char* addr) = 0;
    virtual HRESULT SetOption(DWORD value) = 0;
    virtual HRESULT SetRight(DWORD right) = 0;

protected:
    ~IWExplorer() = default;
};

struct IWCameraControl : public IUnknown {
    virtual HRESULT Open(DWORD cameraType, HWND notifyWnd, DWORD captureIndex) = 0;
    virtual HRESULT Close() = 0;
    virtual HRESULT SetControlPort(DWORD port) = 0;
    virtual HRESULT SetBaudRate(DWORD rate) = 0;
    virtual HRESULT SetAddrCode(DWORD code) = 0;
    // One pan, tilt or zoom command as a remote participant sent it.
    virtual HRESULT Command(DWORD command) = 0;

protected:
    ~IWCameraControl() = default;
};

/*
 * Captures pictures from a machine camera, or draws a test pattern for an index past the machine's
 * cameras, and passes each picture to the local renders and, while the stream is viewed, to the
 * send path. Both sources meet in EmitLocked under m_sinkLock, which also guards the sink with its
 * user and channel. StartCapture and ChangeCaptureParam store the parameters and configure the
 * send path before StartSource, which reads what was stored and stops the old source first. A
 * source must not be stopped with m_sinkLock held: the pattern thread may be waiting for that lock
 * while StopPattern joins it.
 */
#include "videodevice.h"

#include <chrono>
#include <string>
#include <vector>

#include "medley/mediaframe.h"
#include "medley/medleycontrol.h"
#include "medley/rendernotify.h"
#include "medley/testpattern.h"
#include "pictureout.h"
#include "platform/debugout.h"
#include "platform/utf16.h"

namespace medley {

// The number of test cameras is fixed here, while the machine's cameras are listed anew at each
// query, so the total can change during the component's life.
CVideoDevice::CVideoDevice(IUnknown* outer, IUnknown* host)
    : CMedleyComponent(u"VideoDevice", outer, host), m_count(CameraCount()) {}

HRESULT CVideoDevice::NonDelegatingQueryInterface(REFIID iid, void** out) {
    // Each interface is a separate base, so the cast picks the pointer that belongs to the
    // interface asked for.
    if (out && iid == IID_IVideoDevice) return GetInterface(static_cast<IVideoDevice*>(this), out);
    if (out && iid == IID_IVideoRenderManager) return GetInterface(static_cast<IVideoRenderManager*>(this), out);
    if (out && iid == IID_IMedleyFrameSource) return GetInterface(static_cast<IMedleyFrameSource*>(this), out);
    if (out && iid == IID_IMedleyVideoControl) return GetInterface(static_cast<IMedleyVideoControl*>(this), out);
    return QueryCommon(iid, out);
}

// The sources call back into this object, and destroying a std::thread that is still joinable ends
// the process, so both are stopped before the members go.
CVideoDevice::~CVideoDevice() { StopSource(); }

void CVideoDevice::SetFrameSink(DWORD user, BYTE channel, Sink sink) {
    // The three values change together under the lock the sources emit under, so no picture goes
    // to the new sink with the old user or channel.
    std::lock_guard<std::mutex> lock(m_sinkLock);
    m_user = user;
    m_channel = channel;
    m_sink = std::move(sink);
    if (m_sink) m_send.RequestKeyFrame();  // the stream starts with one
}

// Frames per second the capture runs at: the asked rate, at most 60, and 15
// when none is asked.
static int CaptureRate(DWORD asked) { return asked ? (asked > 60 ? 60 : static_cast<int>(asked)) : 15; }

// Machine cameras take the low indexes and test cameras follow: with two machine cameras, 0 and 1
// open a device and 2 starts the pattern.
HRESULT CVideoDevice::StartSource() {
    StopSource();
    const auto index = static_cast<size_t>(m_param.CaptureIndex);
    const std::vector<MachineDevice> cameras = MachineCameras();
    if (index >= cameras.size()) {
        StartPattern();
        return S_OK;
    }
    const int w = static_cast<int>(m_param.Width);
    const int h = static_cast<int>(m_param.Height);
    if (w > kMaxFrameSide || h > kMaxFrameSide) return E_INVALIDARG;
    std::string error;
    // A camera that fails says so on the previews; a new start clears it.
    m_renders.Unfail();
    // The handler outlives this call, so it holds its own copy of the name; the camera list is a
    // local.
    m_capture.SetErrorHandler([this, name = cameras[index].name](const std::string& why) {
        Log("camera %s stopped: %s", name.c_str(), why.c_str());
        m_renders.FailAll(VIDEO_RENDER_NOTIFY_CAPTURE_FAILED);
    });
    // The picture callback takes m_sinkLock itself, as EmitLocked expects its caller to hold it.
    if (!m_capture.Start(
            CameraSource(cameras[index].id), w, h, CaptureRate(m_param.CaptureFrameRate),
            [this](const uint8_t* planes, size_t size, int fw, int fh) {
                std::lock_guard<std::mutex> lock(m_sinkLock);
                EmitLocked(planes, size, fw, fh);
            },
            &error)) {
        Log("camera %s did not open: %s", cameras[index].id.c_str(), error.c_str());
        platform::OutputDebugString(("Camera " + cameras[index].name + " did not open: " + error).c_str());
        m_renders.FailAll(VIDEO_RENDER_NOTIFY_CAPTURE_FAILED);
        return E_FAIL;
    }
    return S_OK;
}

// Stops both kinds of source, so callers need not know which one was running.
void CVideoDevice::StopSource() {
    m_capture.Stop();
    StopPattern();
}

// The caller holds m_sinkLock. The renders get an uncompressed I420 message whether or not anybody
// views the stream; the send path gets the same head and the bare planes.
void CVideoDevice::EmitLocked(const uint8_t* planes, size_t size, int w, int h) {
    MediaFrameHead head;
    head.channel = m_channel;
    head.user = m_user;
    head.width = static_cast<uint16_t>(w);
    head.height = static_cast<uint16_t>(h);
    head.fourcc = kFourCCI420;
    // The local preview shows the picture as taken.
    const std::string message = EncodeMediaFrame(head, planes, size);
    m_renders.InputAll(reinterpret_cast<const BYTE*>(message.data()), static_cast<DWORD>(message.size()));
    if (m_viewed) SendPicture(m_send, m_sink, head, planes, size, w, h);
}

// Only the change from unviewed to viewed asks for a key frame; repeating true asks for none.
void CVideoDevice::SetViewed(bool viewed) {
    // A new viewer needs a picture that decodes on its own.
    if (viewed && !m_viewed) m_send.RequestKeyFrame();
    m_viewed = viewed;
}

// The old thread must be joined before m_patternStop is cleared, or it could miss its stop and the
// join would not end. The new thread gets a copy of m_param, so later changes reach the pattern
// only through a restart.
void CVideoDevice::StartPattern() {
    StopPattern();
    m_renders.Unfail();
    std::lock_guard<std::mutex> lock(m_patternLock);
    m_patternStop = false;
    m_pattern = std::thread(&CVideoDevice::RunPattern, this, m_param);
}

// The flag is set under the lock so that the thread cannot miss it between testing it and going to
// sleep. The join comes after the lock is released, because the thread needs that lock to wake
// from its wait.
void CVideoDevice::StopPattern() {
    {
        std::lock_guard<std::mutex> lock(m_patternLock);
        m_patternStop = true;
    }
    m_patternWake.notify_all();
    if (m_pattern.joinable()) m_pattern.join();
}

void CVideoDevice::RunPattern(Video_CapEnc_Param param) {
    const int w = static_cast<int>(param.Width);
    const int h = static_cast<int>(param.Height);
    if (w <= 0 || h <= 0 || w > kMaxFrameSide || h > kMaxFrameSide) return;
    // CaptureRate gives 1 to 60, so the division is sound; 15 frames per second make a period of
    // 66666 microseconds.
    const auto period = std::chrono::microseconds(1000000 / CaptureRate(param.CaptureFrameRate));
    std::vector<uint8_t> planes(I420Size(w, h));
    const size_t ySize = static_cast<size_t>(w) * static_cast<size_t>(h);
    // What follows the luma plane is split evenly between the two chroma planes: 320x240 has 76800
    // bytes of luma and 19200 for each chroma plane.
    const size_t cSize = (planes.size() - ySize) / 2;
    uint32_t counter = 0;
    auto next = std::chrono::steady_clock::now();
    const int failAfter = TestCameraFailsAfterSeconds();
    const auto failAt = next + std::chrono::seconds(failAfter);
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_patternLock);
            // True means a stop was asked for; a timeout gives false and the next picture is
            // drawn. The first due time is already reached, so the first picture comes without a
            // pause.
            if (m_patternWake.wait_until(lock, next, [this] { return m_patternStop; })) return;
        }
        // The thread ends itself here but stays joinable until the next StopPattern collects it.
        if (failAfter > 0 && next >= failAt) {
            Log("test camera stopped as asked (%s)", kTestCameraFailsVariable);
            m_renders.FailAll(VIDEO_RENDER_NOTIFY_CAPTURE_FAILED);
            return;
        }
        // The due time advances from the schedule, not from the present moment, so drawing time
        // does not add up to a slower rate. After a delay the overdue pictures follow without
        // waiting.
        next += period;
        // Taken before drawing, since the pattern uses m_user as well.
        std::lock_guard<std::mutex> lock(m_sinkLock);
        if (TestCameraMoving())
            DrawMovingTestPattern(planes.data(), planes.data() + ySize, planes.data() + ySize + cSize, w, h, m_user,
                                  counter++);
        else
            DrawTestPattern(planes.data(), planes.data() + ySize, planes.data() + ySize + cSize, w, h, m_user,
                            counter++);
        EmitLocked(planes.data(), planes.size(), w, h);
    }
}

int CVideoDevice::GetCaptureDevCount() { return static_cast<int>(MachineCameras().size()) + m_count; }

bool CVideoDevice::ValidParam(const Video_CapEnc_Param* param) {
    if (!param || static_cast<int>(param->CaptureIndex) >= GetCaptureDevCount() || param->Width == 0 ||
        param->Height == 0)
        return false;
    // A camera with inputs captures from one of them.
    const int inputs = GetSubDevCount(static_cast<int>(param->CaptureIndex));
    // A camera that reports no inputs accepts any VideoInput; one with two accepts 0 and 1 and
    // refuses 2.
    return inputs == 0 || static_cast<int>(param->VideoInput) < inputs;
}

HRESULT CVideoDevice::StartCapture(const Video_CapEnc_Param* param) {
    if (!param) return E_POINTER;
    Log("StartCapture(%u,%ux%u,%u fps,%u bit/s,encoder %u mode %u key %u)", param->CaptureIndex, param->Width,
        param->Height, param->CaptureFrameRate, param->Bitrate, param->Encoder, param->EncoderMode,
        param->KeyFrameInterval);
    if (!ValidParam(param)) return E_INVALIDARG;
    if (!CamerasAvailable()) return E_FAIL;
    // Stored before the start because StartSource and the pattern read m_param. The new values
    // stay even if the start fails; m_running tells whether a source was started.
    m_param = *param;
    m_send.Configure(EncodeSettingsOf(m_param));
    const HRESULT hr = StartSource();
    m_running = SUCCEEDED(hr);
    return hr;
}

HRESULT CVideoDevice::StopCapture() {
    Log("StopCapture()");
    // Cleared first, so GetStreamID already answers 0 while the source is still being stopped.
    m_running = false;
    StopSource();
    return S_OK;
}

HRESULT CVideoDevice::ChangeCaptureParam(const Video_CapEnc_Param* param) {
    if (!param) return E_POINTER;
    Log("ChangeCaptureParam(%u,%ux%u,%u fps,%u bit/s)", param->CaptureIndex, param->Width, param->Height,
        param->CaptureFrameRate, param->Bitrate);
    if (!m_running) return E_UNEXPECTED;
    if (!ValidParam(param)) return E_INVALIDARG;
    // A camera keeps running through a change of its encoding alone: opening
    // it again takes long and blanks the picture.
    const bool sameCapture = param->CaptureIndex == m_param.CaptureIndex && param->Width == m_param.Width &&
                             param->Height == m_param.Height && param->CaptureFrameRate == m_param.CaptureFrameRate &&
                             param->VideoInput == m_param.VideoInput;
    // Overwritten only after the comparison above, which needs the old values.
    m_param = *param;
    m_send.Configure(EncodeSettingsOf(m_param));
    // When the camera capture is not running, even a change of encoding alone goes through
    // StartSource. That covers the pattern, whose thread works from its own copy of the
    // parameters.
    if (sameCapture && m_capture.Running()) return S_OK;
    const HRESULT hr = StartSource();
    m_running = SUCCEEDED(hr);
    return hr;
}

// An index outside the list gives 0, which GetSubDevName relies on to refuse it. With one machine
// camera, index 1 asks for the inputs of test camera 0.
int CVideoDevice::GetSubDevCount(int captureIndex) {
    const int own = static_cast<int>(MachineCameras().size());
    if (captureIndex < 0 || captureIndex >= own + m_count) return 0;
    // A machine's camera is one input; the test cameras have what is set.
    return captureIndex < own ? 1 : CameraInputs(captureIndex - own);
}

HRESULT CVideoDevice::SetOverlay(int kind, const char16_t* text, DWORD color, DWORD size, DWORD reserved, int hAnchor,
                                 int vAnchor) {
    // The text goes to the log only and no picture is changed. The temporary string lives until
    // the Log call has returned, so its c_str() stays valid.
    Log("SetOverlay(%d,%s,%u,%u,%u,%d,%d)", kind, text ? ("'" + Narrow(text) + "'").c_str() : "null", color, size,
        reserved, hAnchor, vAnchor);
    return S_OK;
}

HRESULT CVideoDevice::EnableCapture(BOOL enable) { return LogOk("EnableCapture(%d)", enable); }

BOOL CVideoDevice::GetCaptureDevName(int index, char16_t* name) {
    // The list is fetched once, so the range check and the lookup below agree even if a camera
    // comes or goes meanwhile.
    const std::vector<MachineDevice> own = MachineCameras();
    if (!name || index < 0 || index >= static_cast<int>(own.size()) + m_count) return FALSE;
    if (index < static_cast<int>(own.size())) {
        CopyName(platform::Utf8ToUtf16Lossy(own[static_cast<size_t>(index)].name), name);
        return TRUE;
    }
    std::u16string text = u"Test Pattern Camera ";
    // Test cameras are numbered from 1 after the machine's own: with one machine camera, index 2
    // becomes "Test Pattern Camera 2". The digits are ASCII, so widening each char is enough.
    for (char c : std::to_string(index - static_cast<int>(own.size()) + 1)) text += static_cast<char16_t>(c);
    CopyName(text, name);
    return TRUE;
}

// Gives the parameters last stored, also after a stop or a failed start.
HRESULT CVideoDevice::GetCaptureParam(Video_CapEnc_Param* param) {
    if (!param) return E_POINTER;
    *param = m_param;
    return S_OK;
}

BOOL CVideoDevice::GetSubDevName(int captureIndex, int input, char16_t* name) {
    // An unknown captureIndex has 0 inputs, so this test refuses it too. Input 0 is named "Input
    // 1".
    if (!name || input < 0 || input >= GetSubDevCount(captureIndex)) return FALSE;
    std::u16string text = u"Input ";
    for (char c : std::to_string(input + 1)) text += static_cast<char16_t>(c);
    CopyName(text, name);
    return TRUE;
}

DWORD CVideoDevice::GetRenderedCount() { return m_renders.Rendered(); }
// The first argument is ignored; the render's number comes from the render set, and the calls
// below pass it back there.
int CVideoDevice::CreateRender(DWORD, const GRAIN_NOTIFY* notify) { return m_renders.Create(notify); }
HRESULT CVideoDevice::DestroyRender(int render) { return m_renders.Destroy(render); }
HRESULT CVideoDevice::SetRenderRect(int render, int x, int y, int w, int h) {
    return m_renders.SetRect(render, x, y, w, h);
}
HRESULT CVideoDevice::SetRenderMode(int render, int mode) { return m_renders.SetMode(render, mode); }
HRESULT CVideoDevice::SetFrameCallback(int render, void* userData, VIDEO_FRAME_CALLBACK callback) {
    return m_renders.SetCallback(render, userData, callback);
}
DWORD CVideoDevice::GetStreamID(int render) { return m_renders.Stream(render); }
HRESULT CVideoDevice::GetRenderStat(int render, VIDEO_RENDER_STAT* stat) { return m_renders.Stat(render, stat); }
HRESULT CVideoDevice::InputFrame(int render, const BYTE* data, DWORD length) {
    return m_renders.Input(render, data, length);
}

// Needs both a camera in the list and CamerasAvailable(), the same condition StartCapture checks
// before it starts a source.
BOOL CVideoDevice::IsAvailable() { return GetCaptureDevCount() > 0 && CamerasAvailable() ? TRUE : FALSE; }

// One stream per component: the first capture index it serves, plus one so
// that 0 stays "no stream".
int CVideoDevice::GetStreamID() { return m_running ? static_cast<int>(m_param.CaptureIndex) + 1 : 0; }

}  // namespace medley

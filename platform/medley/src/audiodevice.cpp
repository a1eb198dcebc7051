#include "audiodevice.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "soundport/soundclock.h"

namespace medley {

namespace {
constexpr DWORD kCaptureStream = 1;

std::u16string Numbered(const char16_t* base, int index) {
    std::u16string name(base);
    for (char c : std::to_string(index + 1)) name += static_cast<char16_t>(c);
    return name;
}
}  // namespace

CAudioDevice::CAudioDevice(IUnknown* outer, IUnknown* host)
    : CMedleyComponent(u"AudioDevice", outer, host), m_captureCount(MicrophoneCount()), m_playCount(SpeakerCount()) {}

CAudioDevice::~CAudioDevice() { StopTone(); }

HRESULT CAudioDevice::NonDelegatingQueryInterface(REFIID iid, void** out) {
    if (out && iid == IID_IAudioDevice) return GetInterface(static_cast<IAudioDevice*>(this), out);
    if (out && iid == IID_IMedleyPlaySink) return GetInterface(static_cast<IMedleyPlaySink*>(this), out);
    return QueryCommon(iid, out);
}

DWORD CAudioDevice::GetCaptureStreamID() { return m_capture >= 0 ? kCaptureStream : 0; }
DWORD CAudioDevice::GetPlayStreamID(DWORD stream) {
    std::lock_guard<std::mutex> lock(m_streamLock);
    return m_streams.count(stream) ? stream : 0;
}
int CAudioDevice::GetCaptureDevCount() { return m_captureCount; }
int CAudioDevice::GetPlayDevCount() { return m_playCount; }

BOOL CAudioDevice::GetCaptureDevName(int index, char16_t* name) {
    if (!name || index < 0 || index >= m_captureCount) return FALSE;
    CopyName(Numbered(u"Test Microphone ", index), name);
    return TRUE;
}

BOOL CAudioDevice::GetPlayDevName(int index, char16_t* name) {
    if (!name || index < 0 || index >= m_playCount) return FALSE;
    CopyName(Numbered(u"Test Speaker ", index), name);
    return TRUE;
}

HRESULT CAudioDevice::OpenCaptureDev(int index) {
    Log("OpenCaptureDev(%d)", index);
    if (index < 0 || index >= m_captureCount) return E_INVALIDARG;
    m_capture = index;
    StartTone();
    return S_OK;
}

HRESULT CAudioDevice::CloseCaptureDev() {
    Log("CloseCaptureDev()");
    StopTone();
    m_capture = -1;
    return S_OK;
}

HRESULT CAudioDevice::OpenPlayDev(int index) {
    Log("OpenPlayDev(%d)", index);
    if (index < 0 || index >= m_playCount) return E_INVALIDARG;
    m_play = index;
    return S_OK;
}

HRESULT CAudioDevice::ClosePlayDev() {
    Log("ClosePlayDev()");
    m_play = -1;
    return S_OK;
}

HRESULT CAudioDevice::SetProperty(DWORD id, const void* value, DWORD length) {
    if (!value || length != 4) return E_INVALIDARG;
    DWORD v = 0;
    std::memcpy(&v, value, 4);
    return LogOk("SetProperty(%u,%u)", id, v);
}

DWORD CAudioDevice::OpenPlayStream(DWORD flags, DWORD reserved) {
    if (m_playCount == 0) return 0;
    const DWORD id = m_nextStream++;
    {
        std::lock_guard<std::mutex> lock(m_streamLock);
        m_streams.insert(id);
    }
    Log("OpenPlayStream(%u,%u)=%u", flags, reserved, id);
    return id;
}

HRESULT CAudioDevice::ClosePlayStream(DWORD stream) {
    Log("ClosePlayStream(%u)", stream);
    std::lock_guard<std::mutex> lock(m_streamLock);
    return m_streams.erase(stream) ? S_OK : E_INVALIDARG;
}

HRESULT CAudioDevice::SetCaptureVolume(DWORD volume) {
    if (volume <= 100) m_captureVolume = static_cast<int>(volume);
    return LogOk("SetCaptureVolume(%u)", volume);
}
HRESULT CAudioDevice::SetPlayVolume(DWORD volume) {
    if (volume <= 100) m_playVolume = static_cast<int>(volume);
    return LogOk("SetPlayVolume(%u)", volume);
}
HRESULT CAudioDevice::SetOption1(DWORD value) { return LogOk("SetOption1(%u)", value); }
HRESULT CAudioDevice::SetOption2(DWORD value) { return LogOk("SetOption2(%u)", value); }
HRESULT CAudioDevice::SetAudioInput(DWORD input) { return LogOk("SetAudioInput(%u)", input); }
HRESULT CAudioDevice::SetAudioEngine(DWORD engine) { return LogOk("SetAudioEngine(%u)", engine); }

HRESULT CAudioDevice::OpenDevices(int captureIndex, int playIndex) {
    Log("OpenDevices(%d,%d)", captureIndex, playIndex);
    if (captureIndex < 0 || captureIndex >= m_captureCount || playIndex < 0 || playIndex >= m_playCount)
        return E_INVALIDARG;
    m_capture = captureIndex;
    m_play = playIndex;
    StartTone();
    return S_OK;
}

HRESULT CAudioDevice::CloseAllDevices() {
    Log("CloseAllDevices()");
    StopTone();
    m_capture = -1;
    m_play = -1;
    return S_OK;
}

HRESULT CAudioDevice::SetMicMute(DWORD mute) {
    m_micMute = mute != 0;
    return LogOk("SetMicMute(%u)", mute);
}

HRESULT CAudioDevice::SetPlayMute(DWORD mute) { return LogOk("SetPlayMute(%u)", mute); }

HRESULT CAudioDevice::SetSendMute(DWORD mute) {
    m_sendMute = mute != 0;
    return LogOk("SetSendMute(%u)", mute);
}

HRESULT CAudioDevice::GetWaveFormat(WAVEFORMATEX* format) {
    if (!format) return E_POINTER;
    *format = WAVEFORMATEX{WAVE_FORMAT_PCM, 1, 16000, 32000, 2, 16, 0};
    return S_OK;
}

HRESULT CAudioDevice::AddDataSink(IAudioDataSink* sink, uintptr_t) {
    Log("AddDataSink()");
    if (!sink) return E_POINTER;
    std::lock_guard<std::mutex> lock(m_sinkLock);
    m_sinks.insert(sink);
    return S_OK;
}

HRESULT CAudioDevice::RemoveDataSink(IAudioDataSink* sink) {
    Log("RemoveDataSink()");
    // Taken while a block is being handed out: no call of the sink follows.
    std::lock_guard<std::mutex> lock(m_sinkLock);
    return m_sinks.erase(sink) ? S_OK : S_FALSE;
}

HRESULT CAudioDevice::GetCaptureLevel(int* level, int* max, int* min) {
    if (!level || !max || !min) return E_POINTER;
    *level = m_capture >= 0 ? m_level.load() : 0;
    *max = 100;
    *min = 0;
    return S_OK;
}

HRESULT CAudioDevice::GetCaptureVolume(int* volume, int* max, int* min) {
    if (!volume || !max || !min) return E_POINTER;
    *volume = m_captureVolume;
    *max = 100;
    *min = 0;
    return S_OK;
}

HRESULT CAudioDevice::GetPlayVolume(int* volume, int* max, int* min) {
    if (!volume || !max || !min) return E_POINTER;
    *volume = m_playVolume;
    *max = 100;
    *min = 0;
    return S_OK;
}

HRESULT CAudioDevice::StopDevices() {
    Log("StopDevices()");
    StopTone();
    m_capture = -1;
    m_play = -1;
    return S_OK;
}

bool CAudioDevice::PlayPcm(DWORD stream, const int16_t* samples, size_t count) {
    (void)samples, (void)count;
    std::lock_guard<std::mutex> lock(m_streamLock);
    return m_streams.count(stream) > 0;
}

int CAudioDevice::LevelOf(double mean) {
    if (mean <= 0) return 0;
    const int db = static_cast<int>(20.0 * std::log10(mean / 32768.0) + 96.0);
    const int level = (db - 40) * 100 / 56;
    return level < 0 ? 0 : level > 100 ? 100 : level;
}

void CAudioDevice::StartTone() {
    StopTone();
    m_toneStop = false;
    m_toneClock = soundport::Clock();
    m_tone = std::thread(&CAudioDevice::RunTone, this);
}

void CAudioDevice::StopTone() {
    m_toneStop = true;
    if (m_tone.joinable()) {
        m_toneClock->Wake();
        m_tone.join();
    }
    m_level = 0;
}

void CAudioDevice::RunTone() {
    ISoundClock* clock = m_toneClock;
    std::vector<BYTE> block(kMicrophoneBlockBytes);
    const size_t samples = block.size() / 2;
    // The phase runs on from block to block: any tone stays clean.
    double phase = 0;
    int64_t due = clock->NowMs();
    while (!m_toneStop) {
        const int peak = MicrophoneAmplitude();
        const double step = 2.0 * M_PI * MicrophoneToneHz() / kMicrophoneRate;
        uint64_t sum = 0;
        for (size_t i = 0; i < samples; ++i) {
            const auto s = static_cast<int16_t>(std::lround(peak * std::sin(phase)));
            phase = std::fmod(phase + step, 2.0 * M_PI);
            sum += static_cast<uint64_t>(std::abs(static_cast<int>(s)));
            block[2 * i] = static_cast<BYTE>(static_cast<uint16_t>(s));
            block[2 * i + 1] = static_cast<BYTE>(static_cast<uint16_t>(s) >> 8);
        }
        m_level = LevelOf(static_cast<double>(sum) / static_cast<double>(samples));
        if (!m_micMute && !m_sendMute) {
            std::lock_guard<std::mutex> lock(m_sinkLock);
            for (IAudioDataSink* sink : m_sinks) sink->OnAudioData(block.data(), static_cast<DWORD>(block.size()), 0);
        }
        due += kMicrophoneBlockMs;
        clock->WaitUntil(due, m_toneStop);
    }
}
}  // namespace medley

/*
 * Carries sound between the machine's devices, or test devices where it has none, and the
 * program's streams and sinks. Captured blocks go from Deliver through the voice processing to
 * OnProcessed, which measures them, adds what the speaker played and calls the sinks. On the other
 * side, Mix sums the play streams whenever the speaker asks for sound, and a copy serves as echo
 * reference and as the sinks' share. Keepers number each opening of a stream so that a late
 * request to reopen can be told from a current one. m_streamLock guards starting and stopping,
 * m_playLock the play queues and heard samples, m_sinkLock the sinks; the sound callbacks do not
 * take m_streamLock themselves.
 */
#include "audiodevice.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "medley/mediaframe.h"
#include "medley/soundclock.h"
#include "platform/utf16.h"

namespace medley {

namespace {
// The one ID reported while a capture device is open; 0 means that none is.
constexpr DWORD kCaptureStream = 1;
// What one play stream holds at most: half a second at 16 kHz.
constexpr size_t kPlayQueueSamples = kMicrophoneRate / 2;
// What a play stream may keep after the speaker took its share: 40 ms. More
// (a burst at a stream's start, or from the network) would be heard that
// much later for as long as the stream lasts.
constexpr size_t kPlayBacklogSamples = kMicrophoneRate / 25;
// What the speaker played waits at most this long for the data sinks' next
// block: the microphone's blocks come every 20 ms.
constexpr size_t kHeardSamples = kMicrophoneRate / 5;

// Names count from 1 while indexes count from 0: index 0 gives "Test Microphone 1".
std::u16string Numbered(const char16_t* base, int index) {
    std::u16string name(base);
    for (char c : std::to_string(index + 1)) name += static_cast<char16_t>(c);
    return name;
}
}  // namespace

CAudioDevice::CAudioDevice(IUnknown* outer, IUnknown* host)
    : CMedleyComponent(u"AudioDevice", outer, host),
      m_captureCount(MicrophoneCount()),
      m_playCount(SpeakerCount()),
      m_processing(kMicrophoneBlockBytes / 2, [this](const int16_t* s, size_t n) { OnProcessed(s, n); }) {}

CAudioDevice::~CAudioDevice() {
    // The keepers go first: a reopening after the stops would start a stream on an object that is
    // being destroyed.
    m_micKeeper.Shutdown();
    m_speakerKeeper.Shutdown();
    StopCapture();
    StopPlay();
}

void CAudioDevice::SetSoundStateHandler(Handler handler) {
    std::lock_guard<std::mutex> lock(m_stateLock);
    m_stateHandler = std::move(handler);
}

void CAudioDevice::TellState(int stream, bool working) {
    Log("%s %s", stream == MEDLEY_SOUND_MICROPHONE ? "microphone" : "speaker",
        working ? "carries sound again" : "stream failed; opening it again");
    // The handler is called with the lock held, so that it cannot be replaced in the middle of a
    // call. It must therefore not call SetSoundStateHandler itself.
    std::lock_guard<std::mutex> lock(m_stateLock);
    if (m_stateHandler) m_stateHandler(stream, working);
}

void CAudioDevice::Reopen(int stream, uint64_t opening) {
    // The number is compared under the lock that StartCapture and StartPlay also take, so no other
    // opening can slip in between. A request for opening 3 does nothing once opening 4 is the
    // latest. The lock is recursive because the start methods take it again.
    std::lock_guard<std::recursive_mutex> streams(m_streamLock);
    if (stream == MEDLEY_SOUND_MICROPHONE && m_micKeeper.Latest() == opening) StartCapture();
    if (stream == MEDLEY_SOUND_SPEAKER && m_speakerKeeper.Latest() == opening) StartPlay();
}

HRESULT CAudioDevice::NonDelegatingQueryInterface(REFIID iid, void** out) {
    // The casts matter: with several interfaces on one object, each has its own pointer. A null
    // out falls through to QueryCommon.
    if (out && iid == IID_IAudioDevice) return GetInterface(static_cast<IAudioDevice*>(this), out);
    if (out && iid == IID_IAudioPlayStreams) return GetInterface(static_cast<IAudioPlayStreams*>(this), out);
    if (out && iid == IID_IMedleyCaptureTap) return GetInterface(static_cast<IMedleyCaptureTap*>(this), out);
    if (out && iid == IID_IMedleySoundState) return GetInterface(static_cast<IMedleySoundState*>(this), out);
    return QueryCommon(iid, out);
}

DWORD CAudioDevice::GetCaptureStreamID() { return m_capture >= 0 ? kCaptureStream : 0; }
DWORD CAudioDevice::GetPlayStreamID(DWORD stream) { return m_streams.count(stream) ? stream : 0; }
// The test devices stand in only where the sound server has none of that
// kind: listed after real ones, the choice of a new profile (the last
// microphone) would fall on the tone.
static int TestsBeside(const std::vector<MachineDevice>& machine, int tests) { return machine.empty() ? tests : 0; }

int CAudioDevice::GetCaptureDeviceCount() {
    // Read once, so that the count and the choice of test devices rest on the same list. Two real
    // microphones and one test microphone give 2; no real one gives 1.
    const std::vector<MachineDevice> own = m_machine.SoundSources().devices;
    return static_cast<int>(own.size()) + TestsBeside(own, m_captureCount);
}
int CAudioDevice::GetPlayDeviceCount() {
    const std::vector<MachineDevice> own = m_machine.SoundSinks().devices;
    return static_cast<int>(own.size()) + TestsBeside(own, m_playCount);
}

BOOL CAudioDevice::DeviceName(const std::vector<MachineDevice>& machine, int tests, const char16_t* testBase, int index,
                              char16_t* name) {
    // The test count becomes 0 beside real devices, so the valid indexes here are the same as
    // those the device counts allow. With no real speaker and two test ones, index 1 is "Test
    // Speaker 2".
    tests = TestsBeside(machine, tests);
    const int own = static_cast<int>(machine.size());
    if (!name || index < 0 || index >= own + tests) return FALSE;
    if (index < own) {
        CopyName(platform::Utf8ToUtf16Lossy(machine[static_cast<size_t>(index)].name), name);
    } else {
        CopyName(Numbered(testBase, index - own), name);
    }
    return TRUE;
}

BOOL CAudioDevice::GetCaptureDeviceName(int index, char16_t* name) {
    return DeviceName(m_machine.SoundSources().devices, m_captureCount, u"Test Microphone ", index, name);
}

BOOL CAudioDevice::GetPlayDeviceName(int index, char16_t* name) {
    return DeviceName(m_machine.SoundSinks().devices, m_playCount, u"Test Speaker ", index, name);
}

HRESULT CAudioDevice::OpenCaptureDev(int index) {
    Log("OpenCaptureDev(%d)", index);
    if (index < 0 || index >= GetCaptureDeviceCount()) return E_INVALIDARG;
    // Set before the start, which reads the index from here. A stream that fails to start does not
    // show in the result: the keeper is told instead.
    m_capture = index;
    StartCapture();
    return S_OK;
}

HRESULT CAudioDevice::CloseCaptureDev() {
    Log("CloseCaptureDev()");
    StopCapture();
    // -1 marks the device as closed: the stream ID and the level then read 0.
    m_capture = -1;
    return S_OK;
}

HRESULT CAudioDevice::OpenPlayDev(int index) {
    Log("OpenPlayDev(%d)", index);
    if (index < 0 || index >= GetPlayDeviceCount()) return E_INVALIDARG;
    m_play = index;
    StartPlay();
    return S_OK;
}

HRESULT CAudioDevice::ClosePlayDev() {
    Log("ClosePlayDev()");
    StopPlay();
    m_play = -1;
    return S_OK;
}

HRESULT CAudioDevice::SetProperty(DWORD id, const void* value, DWORD length) {
    if (!value || length != 4) return E_INVALIDARG;
    DWORD v = 0;
    // Copied byte by byte, since the caller's pointer need not be aligned for a DWORD.
    std::memcpy(&v, value, 4);
    Log("SetProperty(%u,%u)", id, v);
    bool processing = true;
    switch (id) {
        case AUDIO_PROP_AEC:
            // The wishes are gathered in m_processingAsked, so each call changes one and keeps the
            // others: echo cancelling followed by noise suppression applies both.
            m_processingAsked.echoCancel = v != 0;
            break;
        case AUDIO_PROP_ANS:
            m_processingAsked.noiseSuppression = v != 0;
            break;
        case AUDIO_PROP_AGC:
            m_processingAsked.gainControl = v != 0;
            break;
        case AUDIO_PROP_VAD:
            // Only remembered: voice detection is no part of the processing settings, so nothing
            // is rebuilt. Unknown properties are likewise accepted without effect.
            m_voiceDetection = v != 0;
            processing = false;
            break;
        default:
            processing = false;
            break;
    }
    // Where the elements are missing the sound goes on unprocessed: the
    // property is kept, the call is no failure of the device.
    if (processing && !m_processing.Apply(m_processingAsked)) Log("voice processing unavailable");
    return S_OK;
}

DWORD CAudioDevice::OpenPlayStream(DWORD flags, DWORD reserved) {
    if (GetPlayDeviceCount() == 0) return 0;
    const DWORD id = m_nextStream++;
    m_streams.insert(id);
    {
        std::lock_guard<std::mutex> lock(m_playLock);
        // Creates the empty queue. WritePlayStream and SetPlaySource go by the queue to know
        // whether a stream exists.
        m_playQueues[id];
    }
    Log("OpenPlayStream(%u,%u)=%u", flags, reserved, id);
    return id;
}

HRESULT CAudioDevice::ClosePlayStream(DWORD stream) {
    Log("ClosePlayStream(%u)", stream);
    {
        // Mix calls the sources under this same lock, so once the entry is gone the stream's
        // source is not called again.
        std::lock_guard<std::mutex> lock(m_playLock);
        m_playQueues.erase(stream);
        m_playSources.erase(stream);
    }
    return m_streams.erase(stream) ? S_OK : E_INVALIDARG;
}

HRESULT CAudioDevice::SetCaptureVolume(DWORD volume) {
    // A volume above 100 is logged but leaves the old one in force.
    if (volume <= 100) {
        m_captureVolume = static_cast<int>(volume);
        // The sound server scales the microphone's stream (the test tone
        // has no server to do it and stays as it is).
        m_source.SetVolume(m_captureVolume);
    }
    return LogOk("SetCaptureVolume(%u)", volume);
}
HRESULT CAudioDevice::SetPlayVolume(DWORD volume) {
    if (volume <= 100) {
        std::lock_guard<std::mutex> lock(m_playLock);
        m_playVolume = static_cast<int>(volume);
    }
    return LogOk("SetPlayVolume(%u)", volume);
}
HRESULT CAudioDevice::SetOption1(DWORD value) { return LogOk("SetOption1(%u)", value); }
HRESULT CAudioDevice::SetOption2(DWORD value) { return LogOk("SetOption2(%u)", value); }
HRESULT CAudioDevice::SetAudioInput(DWORD input) { return LogOk("SetAudioInput(%u)", input); }
HRESULT CAudioDevice::SetAudioEngine(DWORD engine) { return LogOk("SetAudioEngine(%u)", engine); }

HRESULT CAudioDevice::OpenDevices(int captureIndex, int playIndex) {
    Log("OpenDevices(%d,%d)", captureIndex, playIndex);
    // Both indexes are checked before either device is touched, so a bad one leaves the open
    // devices as they were.
    if (captureIndex < 0 || captureIndex >= GetCaptureDeviceCount() || playIndex < 0 ||
        playIndex >= GetPlayDeviceCount())
        return E_INVALIDARG;
    m_capture = captureIndex;
    m_play = playIndex;
    StartCapture();
    StartPlay();
    return S_OK;
}

HRESULT CAudioDevice::CloseAllDevices() {
    Log("CloseAllDevices()");
    StopCapture();
    StopPlay();
    m_capture = -1;
    m_play = -1;
    return S_OK;
}

HRESULT CAudioDevice::SetMicMute(DWORD mute) {
    // The mute is set before the meter is cleared, while OnProcessed stores its level first and
    // then looks at the mute. Whichever runs last, the meter ends at 0.
    m_micMute = mute != 0;
    // The meter falls at once, not at the next block (a source may deliver
    // seconds apart).
    if (m_micMute) m_level = 0;
    return LogOk("SetMicMute(%u)", mute);
}

HRESULT CAudioDevice::SetPlayMute(DWORD mute) {
    {
        std::lock_guard<std::mutex> lock(m_playLock);
        m_playMute = mute != 0;
    }
    return LogOk("SetPlayMute(%u)", mute);
}

HRESULT CAudioDevice::SetSendMute(DWORD mute) {
    // The microphone goes on being captured and measured: only the sender,
    // and the meeting's sound, get nothing of it.
    m_sendMute = mute != 0;
    return LogOk("SetSendMute(%u)", mute);
}

HRESULT CAudioDevice::GetWaveFormat(WAVEFORMATEX* format) {
    // The rates follow from one another: one channel of 16 bits makes 2 bytes a sample, and 16000
    // samples a second make 32000 bytes. StartPlay opens the speaker with this same format.
    if (!format) return E_POINTER;
    *format = WAVEFORMATEX{WAVE_FORMAT_PCM, 1, 16000, 32000, 2, 16, 0};
    return S_OK;
}

HRESULT CAudioDevice::AddAudioDataSink(IAudioDataSink* sink, uintptr_t) {
    Log("AddAudioDataSink()");
    if (!sink) return E_POINTER;
    // The sinks are called with this lock held, so a sink must not add or remove sinks from within
    // OnAudioData.
    std::lock_guard<std::mutex> lock(m_sinkLock);
    m_sinks.insert(sink);
    return S_OK;
}

HRESULT CAudioDevice::RemoveAudioDataSink(IAudioDataSink* sink) {
    Log("RemoveAudioDataSink()");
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
    std::lock_guard<std::mutex> lock(m_playLock);
    *volume = m_playVolume;
    *max = 100;
    *min = 0;
    return S_OK;
}

HRESULT CAudioDevice::StopDevices() {
    Log("StopDevices()");
    StopCapture();
    StopPlay();
    m_capture = -1;
    m_play = -1;
    return S_OK;
}

int CAudioDevice::LevelOf(double mean) {
    // Silence is settled here, as the logarithm of 0 is minus infinity and cannot be turned into
    // an int.
    if (mean <= 0) return 0;
    // Full scale lies at 96 dB on this scale, and the meter spreads 40 to 96 dB over 0 to 100. A
    // mean of 1000 gives 65 dB after truncation, and (65 - 40) * 100 / 56 = 44. Quieter sound goes
    // negative and is clamped to 0.
    const int db = static_cast<int>(20.0 * std::log10(mean / 32768.0) + 96.0);
    const int level = (db - 40) * 100 / 56;
    return level < 0 ? 0 : level > 100 ? 100 : level;
}

void CAudioDevice::StartCapture() {
    std::lock_guard<std::recursive_mutex> streams(m_streamLock);
    // Whatever runs is stopped first, so a start also serves as a restart or a change of device.
    StopCapture();
    // The sound server's microphones, or where it has none the test
    // microphones, which play the tone.
    const std::vector<MachineDevice> own = m_machine.SoundSources().devices;
    if (m_capture >= static_cast<int>(own.size())) {
        // The flag still stands from StopCapture and must be cleared before the thread starts, or
        // the tone would end at once. The clock too is set first, as the thread reads it on entry.
        m_toneStop = false;
        m_toneClock = soundport::Clock();
        m_tone = std::thread(&CAudioDevice::RunTone, this);
        return;
    }
    // The server converts the source to the component's format.
    const uint64_t opening = m_micKeeper.Opened();
    // Set before Start, so that a failure right at the beginning is reported. The opening number
    // is captured by value: a late callback still names the stream it belongs to.
    m_source.OnFailure([this, opening] { m_micKeeper.Failed(opening); });
    if (!m_source.Start(own[static_cast<size_t>(m_capture)].id, kMicrophoneBlockBytes,
                        [this, opening](const uint8_t* data, size_t length) {
                            m_micKeeper.Carried(opening);
                            Deliver(data, length);
                        }))
        m_micKeeper.Failed(opening);
}

void CAudioDevice::StopCapture() {
    std::lock_guard<std::recursive_mutex> streams(m_streamLock);
    m_micKeeper.Closed();
    m_source.Stop();
    // The flag goes up before the clock is woken; the other way round the thread could find it
    // unset and wait again. Since the thread is joined, this must not run on the tone thread
    // itself, for instance from a sink.
    m_toneStop = true;
    if (m_tone.joinable()) {
        m_toneClock->Wake();
        m_tone.join();
    }
    // Cleared after the tone thread has ended, or its last block could set the meter again.
    m_level = 0;
}

void CAudioDevice::Deliver(const uint8_t* data, size_t length) {
    // A muted microphone hands nothing on: nothing of it is sent.
    if (m_micMute) {
        // Leaving here means that no block reaches OnProcessed, so the data sinks get nothing at
        // all, not even the speaker's sound. The send mute differs in this.
        m_level = 0;
        return;
    }
    // The bytes are low byte first: 0x34 0x12 becomes 0x1234, and 0xFF 0xFF becomes -1. An odd
    // last byte is left out.
    std::vector<int16_t> samples(length / 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(static_cast<uint16_t>(data[2 * i] | (data[2 * i + 1] << 8)));
    m_processing.Captured(samples.data(), samples.size());
}

void CAudioDevice::OnProcessed(const int16_t* samples, size_t count) {
    uint64_t sum = 0;
    // Widened to int before abs, because -32768 has no positive counterpart in 16 bits.
    for (size_t i = 0; i < count; ++i) sum += static_cast<uint64_t>(std::abs(static_cast<int>(samples[i])));
    m_level = count ? LevelOf(static_cast<double>(sum) / static_cast<double>(count)) : 0;
    // Muted while this block was measured: the mute's 0 stands.
    if (m_micMute) m_level = 0;
    // The meeting's sound: the microphone, unless its sending is muted, and
    // what the speaker played. The blocks keep coming either way, at the
    // microphone's pace.
    const bool send = !m_sendMute;
    m_block.resize(count);
    // Fills the whole block, with silence where nothing was heard, so what the last round left in
    // it does not matter.
    TakeHeard(m_block.data(), count);
    if (send) {
        // Added in 32 bits and then limited: 30000 + 10000 gives 32767 instead of wrapping to a
        // negative value.
        for (size_t i = 0; i < count; ++i)
            m_block[i] =
                static_cast<int16_t>(std::clamp<int32_t>(int32_t{m_block[i]} + samples[i], INT16_MIN, INT16_MAX));
    }
    std::lock_guard<std::mutex> lock(m_sinkLock);
    // The taps get the microphone alone, before the speaker's sound is added, and only while
    // sending is on; the data sinks get the mixed block each time.
    auto* mic = reinterpret_cast<BYTE*>(const_cast<int16_t*>(samples));
    if (send)
        for (IAudioDataSink* tap : m_taps) tap->OnAudioData(mic, static_cast<DWORD>(count * 2), 0);
    auto* block = reinterpret_cast<BYTE*>(m_block.data());
    for (IAudioDataSink* sink : m_sinks) sink->OnAudioData(block, static_cast<DWORD>(count * 2), 0);
}

void CAudioDevice::TakeHeard(int16_t* out, size_t count) {
    // A test speaker takes the mix at the microphone's pace, as a device
    // would, and plays it nowhere.
    if (m_testSpeaker) {
        // Mix takes m_playLock itself, and the lock is not recursive, so this has to come before
        // it is taken below.
        Mix(out, count);
        return;
    }
    std::lock_guard<std::mutex> lock(m_playLock);
    // With 200 samples waiting and 320 wanted, 200 are copied and 120 zeros follow. Any surplus
    // stays for the next block.
    const size_t n = std::min(count, m_heard.size());
    std::copy(m_heard.begin(), m_heard.begin() + static_cast<std::ptrdiff_t>(n), out);
    std::fill(out + n, out + count, 0);
    m_heard.erase(m_heard.begin(), m_heard.begin() + static_cast<std::ptrdiff_t>(n));
}

HRESULT CAudioDevice::AddCaptureSink(IAudioDataSink* sink) {
    if (!sink) return E_POINTER;
    std::lock_guard<std::mutex> lock(m_sinkLock);
    m_taps.insert(sink);
    return S_OK;
}

HRESULT CAudioDevice::RemoveCaptureSink(IAudioDataSink* sink) {
    std::lock_guard<std::mutex> lock(m_sinkLock);
    return m_taps.erase(sink) ? S_OK : S_FALSE;
}

void CAudioDevice::RunTone() {
    ISoundClock* clock = m_toneClock;
    std::vector<BYTE> block(kMicrophoneBlockBytes);
    const size_t samples = block.size() / 2;
    // The phase runs on from block to block: any tone stays clean.
    double phase = 0;
    int64_t due = clock->NowMs();
    while (!m_toneStop) {
        // Loudness and pitch are read anew for each block, so a change is heard from the next one
        // on.
        const int peak = MicrophoneAmplitude();
        const double step = 2.0 * M_PI * MicrophoneToneHz() / kMicrophoneRate;
        for (size_t i = 0; i < samples; ++i) {
            const auto s = static_cast<int16_t>(std::lround(peak * std::sin(phase)));
            // Kept within one turn, so the phase does not grow and lose precision over a long run.
            phase = std::fmod(phase + step, 2.0 * M_PI);
            block[2 * i] = static_cast<BYTE>(static_cast<uint16_t>(s));
            block[2 * i + 1] = static_cast<BYTE>(static_cast<uint16_t>(s) >> 8);
        }
        Deliver(block.data(), block.size());
        // The next time is counted from the last due time, not from now, so a late block does not
        // shift the ones after it.
        due += kMicrophoneBlockMs;
        clock->WaitUntil(due, m_toneStop);
    }
}

void CAudioDevice::StartPlay() {
    std::lock_guard<std::recursive_mutex> streams(m_streamLock);
    StopPlay();
    const std::vector<MachineDevice> own = m_machine.SoundSinks().devices;
    if (m_play < 0) return;
    if (m_play >= static_cast<int>(own.size())) {
        // A test speaker has no stream and no thread: TakeHeard draws the mix, so its queues are
        // emptied only as microphone blocks come through.
        m_testSpeaker = true;
        return;
    }
    WAVEFORMATEX format{};
    GetWaveFormat(&format);
    const uint64_t opening = m_speakerKeeper.Opened();
    m_speaker.OnFailure([this, opening] { m_speakerKeeper.Failed(opening); });
    const bool started =
        m_speaker.Start(own[static_cast<size_t>(m_play)].id, format, [this, opening](uint8_t* data, size_t length) {
            m_speakerKeeper.Carried(opening);
            // Mixed into a buffer of samples and copied over, as the speaker's memory is given as
            // plain bytes.
            std::vector<int16_t> mix(length / 2);
            Mix(mix.data(), mix.size());
            std::memcpy(data, mix.data(), mix.size() * 2);
            m_playLatencyMs = m_speaker.LatencyMs();
            // The echo canceller's reference, and the data sinks' share.
            m_processing.Played(mix.data(), mix.size());
            // Taken only after Played has returned. The capturing side holds the processing's lock
            // when it takes this one in TakeHeard, so calling Played with m_playLock held could
            // lock both threads against each other.
            std::lock_guard<std::mutex> lock(m_playLock);
            m_heard.insert(m_heard.end(), mix.begin(), mix.end());
            // The oldest samples go first, so the sinks hear the latest 200 ms when the microphone
            // is slow or closed.
            if (m_heard.size() > kHeardSamples)
                m_heard.erase(m_heard.begin(),
                              m_heard.begin() + static_cast<std::ptrdiff_t>(m_heard.size() - kHeardSamples));
        });
    if (!started) m_speakerKeeper.Failed(opening);
}

void CAudioDevice::StopPlay() {
    std::lock_guard<std::recursive_mutex> streams(m_streamLock);
    m_speakerKeeper.Closed();
    m_testSpeaker = false;
    m_speaker.Stop();
    m_playLatencyMs = 0;
    // Not held across the speaker's Stop, because its callback needs this lock too.
    std::lock_guard<std::mutex> lock(m_playLock);
    // Otherwise the sinks would get leftovers of the old speaker's sound after it was closed. The
    // streams' own queues are kept for the next one.
    m_heard.clear();
}

HRESULT CAudioDevice::WritePlayStream(DWORD stream, const BYTE* data, DWORD length) {
    if (!data) return E_POINTER;
    // A sample has two bytes; an odd length is refused before anything is queued.
    if (length % 2) return E_INVALIDARG;
    std::lock_guard<std::mutex> lock(m_playLock);
    auto it = m_playQueues.find(stream);
    if (it == m_playQueues.end()) return E_INVALIDARG;
    std::deque<int16_t>& queue = it->second;
    for (DWORD i = 0; i + 1 < length; i += 2)
        queue.push_back(static_cast<int16_t>(static_cast<uint16_t>(data[i] | (data[i + 1] << 8))));
    // When the writer runs ahead, the oldest sound is dropped: 7900 samples waiting and 320 new
    // ones make 8220, so the first 220 go and 8000 stay.
    if (queue.size() > kPlayQueueSamples)
        queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(queue.size() - kPlayQueueSamples));
    return S_OK;
}

HRESULT CAudioDevice::SetPlaySource(DWORD stream, PlaySource source) {
    std::lock_guard<std::mutex> lock(m_playLock);
    auto it = m_playQueues.find(stream);
    if (it == m_playQueues.end()) return E_INVALIDARG;
    if (source) {
        // Samples already queued are kept and played before those of the new source.
        m_playSources[stream] = std::move(source);
    } else {
        // Taking the source away also drops the sound it had ready, so the stream falls silent at
        // once.
        m_playSources.erase(stream);
        it->second.clear();
    }
    return S_OK;
}

void CAudioDevice::Mix(int16_t* out, size_t samples) {
    // Summed in 32 bits, so that loud streams together are limited only at the end, after the
    // volume.
    std::vector<int32_t> sum(samples, 0);
    std::lock_guard<std::mutex> lock(m_playLock);
    for (auto& entry : m_playQueues) {
        std::deque<int16_t>& queue = entry.second;
        auto source = m_playSources.find(entry.first);
        if (source != m_playSources.end()) {
            int16_t frame[kVoiceFrameSamples];
            // The source gives whole frames, so it is asked until there is enough, and what is
            // left over waits for the next mix. It runs under m_playLock and must not call methods
            // of this device that take that lock.
            while (queue.size() < samples) {
                source->second(frame);
                queue.insert(queue.end(), frame, frame + kVoiceFrameSamples);
            }
        }
        // A stream with too little queued simply adds nothing to the rest of the block; the others
        // are not held up.
        const size_t n = std::min(samples, queue.size());
        for (size_t i = 0; i < n; ++i) sum[i] += queue[i];
        // With 1500 samples queued and 320 taken, 1180 remain; 640 may stay, so 540 are late and
        // are dropped with the 320. The comparison comes before the subtraction because the sizes
        // are unsigned.
        const size_t late = queue.size() - n > kPlayBacklogSamples ? queue.size() - n - kPlayBacklogSamples : 0;
        queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(n + late));
    }
    // The mute acts only here, after the queues were drained, so that no old sound is waiting when
    // it is lifted.
    const int32_t volume = m_playMute ? 0 : m_playVolume;
    for (size_t i = 0; i < samples; ++i) {
        // Volume comes before the limit: two streams at 30000 add up to 60000, which at volume 50
        // is 30000 and is not clipped. At volume 100 the product has room for over 600 full-scale
        // streams.
        const int32_t v = sum[i] * volume / 100;
        out[i] = static_cast<int16_t>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX));
    }
}
}  // namespace medley

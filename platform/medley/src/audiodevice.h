// Audio device: lists the sound server's microphones and speakers (their own
// names, medley/machinedevices.h); where the server has no microphone, or no
// speaker, and the test devices are asked for (medley/medleycontrol.h),
// medley::MicrophoneCount() test microphones or medley::SpeakerCount() test
// speakers ("Test Microphone 1", "Test Speaker 1", ...) stand in.
//
// An open microphone of the sound server is recorded at the component's
// format; an open test microphone is a thread of its own that makes the tone
// of medley/medleycontrol.h. Either goes through the voice processing the
// properties AEC, ANS and AGC switch on (medley/voiceprocessing.h), against
// what the speaker plays. The processed microphone goes to the capture taps
// (the sender, medley/capturetap.h); the data sinks get the device's blocks: the
// processed microphone with what the speaker plays mixed in, the meeting's
// sound. The capture level is the processed microphone's. A muted
// microphone (SetMicMute) hands nothing on; while its sending is muted
// (SetSendMute) it is still measured, the capture taps get nothing and the
// data sinks only what the speaker played.
//
// A microphone or speaker stream of the sound server that fails is opened
// again by itself, and the state handler is told (medley/soundstate.h).
//
// The play streams (medley/playstream.h) are mixed and played on the open
// speaker when it is a sink of the sound server, each keeping at most 40 ms
// beyond what the speaker took; a test speaker takes the mix at the
// microphone's pace and drops it, and each stream keeps only its last half
// second.
#pragma once

#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "medley/capturetap.h"
#include "medley/machinedevices.h"
#include "medley/mediainterfaces.h"
#include "medley/playstream.h"
#include "medley/soundcapture.h"
#include "medley/soundplayback.h"
#include "medley/soundstate.h"
#include "medley/voiceprocessing.h"
#include "medleycomponent.h"
#include "soundkeeper.h"

class ISoundClock;

namespace medley {

class CAudioDevice : public IAudioDevice,
                     public IAudioPlayStreams,
                     public IMedleyCaptureTap,
                     public IMedleySoundState,
                     public CMedleyComponent {
public:
    CAudioDevice(IUnknown* outer, IUnknown* host);
    ~CAudioDevice() override;
    MEDLEY_DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** out) override;

    DWORD GetCaptureStreamID() override;
    DWORD GetPlayStreamID(DWORD stream) override;
    int GetCaptureDeviceCount() override;
    BOOL GetCaptureDeviceName(int index, char16_t* name) override;
    int GetPlayDeviceCount() override;
    BOOL GetPlayDeviceName(int index, char16_t* name) override;
    HRESULT OpenCaptureDev(int index) override;
    HRESULT CloseCaptureDev() override;
    HRESULT OpenPlayDev(int index) override;
    HRESULT ClosePlayDev() override;
    HRESULT SetProperty(DWORD id, const void* value, DWORD length) override;
    DWORD OpenPlayStream(DWORD flags, DWORD reserved) override;
    HRESULT ClosePlayStream(DWORD stream) override;
    HRESULT SetCaptureVolume(DWORD volume) override;
    HRESULT SetPlayVolume(DWORD volume) override;
    HRESULT SetOption1(DWORD value) override;
    HRESULT SetOption2(DWORD value) override;
    HRESULT SetAudioInput(DWORD input) override;
    HRESULT SetAudioEngine(DWORD engine) override;
    HRESULT OpenDevices(int captureIndex, int playIndex) override;
    HRESULT CloseAllDevices() override;
    HRESULT SetMicMute(DWORD mute) override;
    HRESULT SetPlayMute(DWORD mute) override;
    HRESULT SetSendMute(DWORD mute) override;
    // 16 kHz mono 16-bit.
    HRESULT GetWaveFormat(WAVEFORMATEX* format) override;
    HRESULT AddAudioDataSink(IAudioDataSink* sink, uintptr_t userData) override;
    HRESULT RemoveAudioDataSink(IAudioDataSink* sink) override;
    HRESULT GetCaptureLevel(int* level, int* max, int* min) override;
    HRESULT GetCaptureVolume(int* volume, int* max, int* min) override;
    HRESULT GetPlayVolume(int* volume, int* max, int* min) override;
    HRESULT StopDevices() override;

    HRESULT WritePlayStream(DWORD stream, const BYTE* data, DWORD length) override;
    HRESULT SetPlaySource(DWORD stream, PlaySource source) override;
    int PlayLatencyMs() override { return m_playLatencyMs; }

    HRESULT AddCaptureSink(IAudioDataSink* sink) override;
    HRESULT RemoveCaptureSink(IAudioDataSink* sink) override;
    bool VoiceDetection() override { return m_voiceDetection; }

    void SetSoundStateHandler(Handler handler) override;

    // The level (0..100) of a mean sample magnitude, as the conference core's
    // energy filter reckons it.
    static int LevelOf(double mean);

    // The next `samples` of the mix of the play streams, at the play volume
    // (silence when muted). Any thread.
    void Mix(int16_t* out, size_t samples);

private:
    // Names the machine's devices first, then the test devices.
    static BOOL DeviceName(const std::vector<MachineDevice>& machine, int tests, const char16_t* testBase, int index,
                           char16_t* name);
    // Opens the chosen microphone: a source of the sound server, or the tone.
    void StartCapture();
    void StopCapture();
    // One captured block, on the capturing thread: to the processing.
    void Deliver(const uint8_t* data, size_t length);
    // One processed block: level, capture taps, data sinks.
    void OnProcessed(const int16_t* samples, size_t count);
    // What the speaker played of late, for the data sinks' blocks.
    void TakeHeard(int16_t* out, size_t count);
    void RunTone();
    // Plays the mix on the chosen speaker.
    void StartPlay();
    void StopPlay();
    // A stream the sound server failed, opened again on its keeper's thread.
    void Reopen(int stream, uint64_t opening);
    void TellState(int stream, bool working);

    MachineDevices m_machine;  // the sound server's lists, from the first asked for
    const int m_captureCount;
    const int m_playCount;
    std::atomic<int> m_capture{-1};
    std::atomic<int> m_play{-1};
    DWORD m_nextStream = 2;
    std::set<DWORD> m_streams;
    std::mutex m_sinkLock;  // m_sinks, between the owner and the capturing thread
    std::set<IAudioDataSink*> m_sinks;
    std::set<IAudioDataSink*> m_taps;
    std::vector<int16_t> m_block;  // the data sinks' block, on the capturing thread
    std::atomic<int> m_level{0};
    std::atomic<bool> m_micMute{false};
    std::atomic<bool> m_sendMute{false};
    int m_captureVolume = 50;
    std::atomic<bool> m_toneStop{false};
    ISoundClock* m_toneClock = nullptr;
    std::thread m_tone;
    SoundCapture m_source;  // a sound server's source
    VoiceProcessing::Settings m_processingAsked;
    std::atomic<bool> m_voiceDetection{false};
    VoiceProcessing m_processing;

    std::mutex m_playLock;                              // what follows, between callers, and the playing thread
    std::map<DWORD, std::deque<int16_t>> m_playQueues;  // per open play stream
    std::map<DWORD, PlaySource> m_playSources;          // the streams that are pulled
    int m_playVolume = 50;
    bool m_playMute = false;
    std::deque<int16_t> m_heard;             // what the speaker took, not yet in a data sinks' block
    std::atomic<bool> m_testSpeaker{false};  // the open speaker is a test speaker
    SoundPlayback m_speaker;                 // a sound server's sink
    std::atomic<int> m_playLatencyMs{0};     // the sink's, as its thread last saw it

    // Held while the sound server's streams open and close: the owner's
    // calls and the keepers' reopening.
    std::recursive_mutex m_streamLock;
    std::mutex m_stateLock;  // held while the state handler runs
    Handler m_stateHandler;
    SoundStreamKeeper m_micKeeper{[this](uint64_t opening) { Reopen(MEDLEY_SOUND_MICROPHONE, opening); },
                                  [this](bool working) { TellState(MEDLEY_SOUND_MICROPHONE, working); }};
    SoundStreamKeeper m_speakerKeeper{[this](uint64_t opening) { Reopen(MEDLEY_SOUND_SPEAKER, opening); },
                                      [this](bool working) { TellState(MEDLEY_SOUND_SPEAKER, working); }};
};

}  // namespace medley

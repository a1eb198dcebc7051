// Stand-in audio device: lists medley::MicrophoneCount() microphones and
// medley::SpeakerCount() speakers ("Test Microphone 1", "Test Speaker 1", ...)
// and records what it is asked to open and set. While a capture device is
// open, a thread of its own feeds the data sinks the microphone tone of
// medley/medleycontrol.h and keeps the capture level of the last block; a
// muted microphone (SetMicMute, SetSendMute) hands nothing to them. Sound
// for its playback streams is taken (IMedleyPlaySink) and, having no
// output, dropped.
#pragma once

#include <atomic>
#include <mutex>
#include <set>
#include <thread>

#include "medley/mediainterfaces.h"
#include "medleycomponent.h"
#include "playsink.h"

class ISoundClock;

namespace medley {

class CAudioDevice : public IAudioDevice, public IMedleyPlaySink, public CMedleyComponent {
public:
    CAudioDevice(IUnknown* outer, IUnknown* host);
    ~CAudioDevice() override;
    MEDLEY_DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** out) override;

    DWORD GetCaptureStreamID() override;
    DWORD GetPlayStreamID(DWORD stream) override;
    int GetCaptureDevCount() override;
    BOOL GetCaptureDevName(int index, char16_t* name) override;
    int GetPlayDevCount() override;
    BOOL GetPlayDevName(int index, char16_t* name) override;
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
    HRESULT AddDataSink(IAudioDataSink* sink, uintptr_t userData) override;
    HRESULT RemoveDataSink(IAudioDataSink* sink) override;
    HRESULT GetCaptureLevel(int* level, int* max, int* min) override;
    HRESULT GetCaptureVolume(int* volume, int* max, int* min) override;
    HRESULT GetPlayVolume(int* volume, int* max, int* min) override;
    HRESULT StopDevices() override;
    bool PlayPcm(DWORD stream, const int16_t* samples, size_t count) override;

    // The level (0..100) of a mean sample magnitude, as the conference core's
    // energy filter reckons it.
    static int LevelOf(double mean);

private:
    void StartTone();
    void StopTone();
    void RunTone();
    const int m_captureCount;
    const int m_playCount;
    int m_capture = -1;
    int m_play = -1;
    DWORD m_nextStream = 2;
    std::mutex m_streamLock;  // m_streams, between the owner and the player
    std::set<DWORD> m_streams;
    std::atomic<bool> m_micMute{false};
    std::atomic<bool> m_sendMute{false};
    std::mutex m_sinkLock;  // m_sinks, between the owner and the tone thread
    std::set<IAudioDataSink*> m_sinks;
    std::atomic<int> m_level{0};
    int m_captureVolume = 50;
    int m_playVolume = 50;
    std::atomic<bool> m_toneStop{false};
    ISoundClock* m_toneClock = nullptr;
    std::thread m_tone;
};

}  // namespace medley

// How the streaming component hands received sound to the audio device that
// its Init was given: the audio device offers IAudioPlayStreams beside
// IAudioDevice (QueryInterface with IID_IAudioPlayStreams). Each play stream
// (IAudioDevice::OpenPlayStream) queues what it is given; the device mixes
// all play streams and plays the mix on the chosen speaker (OpenPlayDev or
// OpenDevices), with the play volume and play mute applied. A test speaker
// takes the mix and drops it, as a device would.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/wintypes.h"

// {6E1B2C47-93D5-4F0A-8B6E-2D7C1A9F3E58}
constexpr IID IID_IAudioPlayStreams = {0x6E1B2C47, 0x93D5, 0x4F0A, {0x8B, 0x6E, 0x2D, 0x7C, 0x1A, 0x9F, 0x3E, 0x58}};

struct IAudioPlayStreams : public IUnknown {
    // Queues decoded sound of one play stream: 16 kHz mono 16-bit
    // little-endian PCM (IAudioDevice::GetWaveFormat), length a whole number
    // of samples. Any thread. A stream holds at most half a second; older
    // samples make way for newer ones. Played on a speaker, it keeps at most
    // 40 ms beyond what the speaker took: a burst is cut rather than heard
    // late from then on. S_OK; E_INVALIDARG for a stream that
    // is not open or an odd length; E_POINTER for no data.
    virtual HRESULT WritePlayStream(DWORD stream, const BYTE* data, DWORD length) = 0;
    // A play stream that takes its sound when the speaker wants it instead:
    // source fills 20 ms (320 samples) each call. Called on the speaker's
    // thread (for a test speaker, the microphone's), never after
    // SetPlaySource(stream, nullptr) returns. S_OK; E_INVALIDARG for a
    // stream that is not open.
    using PlaySource = std::function<void(int16_t* frame)>;
    virtual HRESULT SetPlaySource(DWORD stream, PlaySource source) = 0;
    // How long sound a play source gives now takes until the speaker plays
    // it, in ms (0 for a test speaker or none). Any thread.
    virtual int PlayLatencyMs() = 0;

protected:
    ~IAudioPlayStreams() = default;
};

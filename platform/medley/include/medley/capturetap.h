// Between the audio device and the streaming component of the same module:
// the sender takes the microphone's processed sound alone. The data sinks of
// IAudioDevice get the device's blocks, which also hold what the speakers
// play (the meeting's sound, as a recording wants it); sent, that would
// return the far end's own voice to it.
#pragma once

#include "medley/mediainterfaces.h"

// {3C5E7A19-2B4D-4F61-8A3C-9E0D1B7F5A26}
constexpr IID IID_IMedleyCaptureTap = {0x3C5E7A19, 0x2B4D, 0x4F61, {0x8A, 0x3C, 0x9E, 0x0D, 0x1B, 0x7F, 0x5A, 0x26}};

struct IMedleyCaptureTap : public IUnknown {
    // The sink gets each processed microphone block, on the capturing
    // thread; after RemoveCaptureSink returns it is not called again.
    virtual HRESULT AddCaptureSink(IAudioDataSink* sink) = 0;
    virtual HRESULT RemoveCaptureSink(IAudioDataSink* sink) = 0;
    // Whether voice detection is on: the sender then sends next to nothing
    // while nobody speaks.
    virtual bool VoiceDetection() = 0;

protected:
    ~IMedleyCaptureTap() = default;
};

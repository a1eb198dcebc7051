// Between the stand-ins only: the streaming component hands the sound it
// received for a playback stream (IAudioDevice::OpenPlayStream) to the audio
// device, which plays the streams together.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/wintypes.h"

namespace medley {

// {2E8C4A61-93B7-4F0D-A5C2-7D1E6B3F9A08}
constexpr IID IID_IMedleyPlaySink = {0x2E8C4A61, 0x93B7, 0x4F0D, {0xA5, 0xC2, 0x7D, 0x1E, 0x6B, 0x3F, 0x9A, 0x08}};

struct IMedleyPlaySink : public IUnknown {
    // samples: the device's wave format (16 kHz mono 16-bit). False when the
    // stream is not open. Any thread; returns without waiting for the sound
    // to be played.
    virtual bool PlayPcm(DWORD stream, const int16_t* samples, size_t count) = 0;

protected:
    ~IMedleyPlaySink() = default;
};

}  // namespace medley

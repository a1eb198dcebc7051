// What becomes of the audio device's open microphone and speaker streams
// when the sound server fails one without any device coming or going (the
// server restarted, the stream was killed, the device stopped answering):
// the device opens it again by itself, after a pause that grows while it
// keeps failing, and tells its state handler when the stream failed and
// when sound flows again.
#pragma once

#include <functional>

#include "medley/mediainterfaces.h"

// {6F1C2A84-7D3E-4B59-9A0E-2C8D5B1F4E73}
constexpr IID IID_IMedleySoundState = {0x6F1C2A84, 0x7D3E, 0x4B59, {0x9A, 0x0E, 0x2C, 0x8D, 0x5B, 0x1F, 0x4E, 0x73}};

// The streams a state is told of.
constexpr int MEDLEY_SOUND_MICROPHONE = 0;
constexpr int MEDLEY_SOUND_SPEAKER = 1;

struct IMedleySoundState : public IUnknown {
    // Called from a sound thread with (MEDLEY_SOUND_..., working): false
    // once when the stream failed, true when it carries sound again. When
    // the call returns, the handler before is not running and is not called
    // again; null sets none.
    using Handler = std::function<void(int stream, bool working)>;
    virtual void SetSoundStateHandler(Handler handler) = 0;

protected:
    ~IMedleySoundState() = default;
};

// Between the stand-ins only: a render manager that decodes received
// pictures tells the streaming component which picture stream needs a key
// frame (no key frame seen yet, a picture that did not decode, a message
// lost in between), so that it can ask the sender for one; and the
// streaming component tells it which sound of a sender now plays, so that
// pictures wait for their sound.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/wintypes.h"

namespace medley {

// {5F2A7C1E-8D3B-4A69-B0C4-1E2D3F4A5B6C}
constexpr IID IID_IMedleyPictureFeedback = {
    0x5F2A7C1E, 0x8D3B, 0x4A69, {0xB0, 0xC4, 0x1E, 0x2D, 0x3F, 0x4A, 0x5B, 0x6C}};

struct IMedleyPictureFeedback : public IUnknown {
    using KeyRequest = std::function<void(DWORD user, BYTE channel)>;
    // Called on the render manager's media thread; a null request stops the
    // calls, and when this returns the old one no longer runs.
    virtual void SetKeyRequest(KeyRequest request) = 0;
    // The sender's capture time of that user's sound now playing, false when
    // none plays; called on the media thread. Null: pictures show at once.
    // When this returns the old one no longer runs.
    using SoundClock = std::function<bool(DWORD user, uint32_t* captureMs)>;
    virtual void SetSoundClock(SoundClock clock) = 0;
    // The streaming component stopped feeding render: the pictures it gave
    // and that are not shown yet (queued, held for their sound) are dropped.
    // When this returns a frame callback of render in progress has ended and
    // none of those pictures reaches it any more.
    virtual void DropPictures(int render) = 0;

protected:
    ~IMedleyPictureFeedback() = default;
};

}  // namespace medley

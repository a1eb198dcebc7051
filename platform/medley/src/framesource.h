// Between the stand-ins only: a camera that hands its frames (media frame
// messages) to the streaming component, carrying the sender's user id in
// its test pattern.
#pragma once

#include <functional>
#include <string>

#include "platform/wintypes.h"

namespace medley {

// {6B1F2C3D-4E5A-4B6C-8D7E-9F0A1B2C3D4E}
constexpr IID IID_IMedleyFrameSource = {0x6B1F2C3D, 0x4E5A, 0x4B6C, {0x8D, 0x7E, 0x9F, 0x0A, 0x1B, 0x2C, 0x3D, 0x4E}};

struct IMedleyFrameSource : public IUnknown {
    using Sink = std::function<void(const std::string& message)>;
    // user: the id the pattern carries; channel: the head's channel. A null
    // sink stops the hand-over; when the call returns the old one no longer runs.
    virtual void SetFrameSink(DWORD user, BYTE channel, Sink sink) = 0;
    // A receiver needs a picture that decodes on its own: the next one sent
    // should be. Called on the streaming component's network thread, outside
    // its locks, at any time; returns at once. Raw pictures are whole already.
    virtual void RequestKeyFrame() {}

protected:
    ~IMedleyFrameSource() = default;
};

}  // namespace medley

// Between the stand-ins only: what the streaming component tells a picture
// source (the camera, the screen host) about its outgoing stream: the
// limits and auto-adjust flag the core sets, the link's congestion, and
// whether anybody receives the stream. Every method may be called from any
// thread and returns at once.
#pragma once

#include "medley/videosendpath.h"
#include "platform/wintypes.h"

namespace medley {

// {0E3C5A71-2B4D-4F6E-9A8B-7C6D5E4F3A2B}
constexpr IID IID_IMedleyVideoControl = {0x0E3C5A71, 0x2B4D, 0x4F6E, {0x9A, 0x8B, 0x7C, 0x6D, 0x5E, 0x4F, 0x3A, 0x2B}};

struct IMedleyVideoControl : public IUnknown {
    virtual void SetVideoLimits(const VideoLimits& limits) = 0;
    virtual void SetAutoAdjust(bool on) = 0;
    // The link dropped or held back this stream's pictures.
    virtual void OnLinkCongested() = 0;
    // What the link leaves the stream (bit/s; 0: nothing known); estimated:
    // from the datagrams' feedback, which then governs the rate.
    virtual void SetLinkRate(int bitsPerSecond, bool estimated) = 0;
    // The rate its settings and limits allow.
    virtual int CeilingBitrate() = 0;
    // Whether anybody receives the stream; a source need not send unviewed.
    virtual void SetViewed(bool viewed) = 0;

protected:
    ~IMedleyVideoControl() = default;
};

}  // namespace medley

// What a render manager of the media components tells through a render's
// notify record (GrainNotify, with the record's own message).
#pragma once

#include "platform/wintypes.h"

// The first parameter when the camera that feeds a local preview failed or
// went away after it started (or did not open): no picture follows until it
// is started again. The call comes from a media thread; a render made while
// the camera is failed is told at once.
constexpr WPARAM VIDEO_RENDER_NOTIFY_CAPTURE_FAILED = 0x0C01;

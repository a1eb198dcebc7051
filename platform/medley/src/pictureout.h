// The sending side of a picture source (the camera, the screen host): the
// capture parameters' encoding words as codec settings, and one captured
// picture out through the sending road as a coded picture message.
#pragma once

#include <cstdint>

#include "framesource.h"
#include "medley/mediaframe.h"
#include "medley/videocapencparam.h"
#include "medley/videosendpath.h"

namespace medley {

// Encoder word (2 MPEG-4, else H.264), mode, frame rate (the encoding rate,
// else the capture rate), quality, bit rate and key-frame interval.
VideoEncodeSettings EncodeSettingsOf(const Video_CapEnc_Param& param);

// Encodes the picture (I420, w x h) and hands the message of head to sink
// when the road sends one; a host whose encoder does not open sends the
// picture raw. On the capture thread.
void SendPicture(VideoSendPath& path, const IMedleyFrameSource::Sink& sink, MediaFrameHead head, const uint8_t* planes,
                 size_t size, int w, int h);

}  // namespace medley

// Media messages as a sender's connection writes them, for the queue,
// server and datagram tests.
#pragma once

#include <cstdint>
#include <string>

#include "medley/mediaframe.h"

namespace mediatest {

// A short Opus packet of user's sound with the given sequence number.
inline std::string Sound(uint32_t user, uint32_t sequence) {
    medley::MediaFrameHead head;
    head.user = user;
    head.kind = medley::kMediaKindAudio;
    head.fourcc = medley::kFourCCOpus;
    head.sequence = sequence;
    const uint8_t packet[] = {0xF8, 0xFF, 0xFE};
    return medley::EncodeMediaFrame(head, packet, sizeof packet);
}

}  // namespace mediatest

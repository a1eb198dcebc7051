// Speech through Opus for the streaming component: 20 ms frames of 16 kHz
// mono 16-bit PCM to packets of the media frame message and back. One
// encoder or decoder per stream; an object is used by one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "medley/mediaframe.h"

namespace medley {

class VoiceEncoder {
public:
    VoiceEncoder();
    ~VoiceEncoder();
    VoiceEncoder(const VoiceEncoder&) = delete;
    VoiceEncoder& operator=(const VoiceEncoder&) = delete;
    bool ok() const { return m_state != nullptr; }
    // One packet of kVoiceFrameSamples samples into *packet (1 to
    // kMaxOpusPacket bytes); false when the encoder failed.
    bool Encode(const int16_t* samples, std::vector<uint8_t>* packet);

private:
    void* m_state = nullptr;
};

class VoiceDecoder {
public:
    VoiceDecoder();
    ~VoiceDecoder();
    VoiceDecoder(const VoiceDecoder&) = delete;
    VoiceDecoder& operator=(const VoiceDecoder&) = delete;
    bool ok() const { return m_state != nullptr; }
    // The samples of one packet into *samples; false for a packet Opus
    // cannot read (the stream goes on with the next one).
    bool Decode(const uint8_t* packet, size_t size, std::vector<int16_t>* samples);

private:
    void* m_state = nullptr;
};

}  // namespace medley

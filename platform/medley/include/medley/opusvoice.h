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
    // In-band forward error correction: each packet also carries a coarse
    // copy of the one before, sized for the expected loss (percent).
    void SetInbandFec(bool on, int expectedLossPercent);
    // Discontinuous transmission: during silence the encoder makes only a
    // tiny packet now and then.
    void SetDtx(bool on);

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
    // kVoiceFrameSamples samples standing in for a lost packet: Opus's own
    // concealment, which continues the last sound and fades it out.
    bool Conceal(std::vector<int16_t>* samples);
    // The lost packet before `next` from the copy `next` carries (in-band
    // forward error correction); concealment where it carries none.
    bool Recover(const uint8_t* next, size_t size, std::vector<int16_t>* samples);

private:
    void* m_state = nullptr;
};

}  // namespace medley

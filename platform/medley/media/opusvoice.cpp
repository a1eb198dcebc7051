/*
 * Wraps an Opus encoder and an Opus decoder for mono voice at kVoiceRate. Both carry state from
 * one packet to the next, so a stream needs its own object and its packets in order. A lost frame
 * is filled by Recover or Conceal before the packet after it is decoded, which keeps the decoder's
 * state in step with the stream.
 */
#include "medley/opusvoice.h"

#include <opus.h>

#include <algorithm>

namespace medley {

namespace {
// Clear speech at a small fraction of a link; the encoder's middle effort
// keeps a call's sound well under a core.
constexpr int kVoiceBitrate = 24000;
constexpr int kVoiceComplexity = 5;
// Opus packets hold at most 120 ms.
constexpr int kMaxDecodedSamples = kVoiceRate * 120 / 1000;
}  // namespace

VoiceEncoder::VoiceEncoder() {
    int error = OPUS_OK;
    OpusEncoder* encoder = opus_encoder_create(kVoiceRate, 1, OPUS_APPLICATION_VOIP, &error);
    if (error != OPUS_OK || !encoder) return;
    opus_encoder_ctl(encoder, OPUS_SET_BITRATE(kVoiceBitrate));
    opus_encoder_ctl(encoder, OPUS_SET_COMPLEXITY(kVoiceComplexity));
    opus_encoder_ctl(encoder, OPUS_SET_SIGNAL(OPUS_SIGNAL_VOICE));
    m_state = encoder;
}

VoiceEncoder::~VoiceEncoder() { opus_encoder_destroy(static_cast<OpusEncoder*>(m_state)); }

// samples must hold kVoiceFrameSamples values. The packet gets the largest size first, as room for
// Opus to write into, and is then cut to the bytes used.
bool VoiceEncoder::Encode(const int16_t* samples, std::vector<uint8_t>* packet) {
    if (!m_state) return false;
    packet->resize(kMaxOpusPacket);
    const opus_int32 n = opus_encode(static_cast<OpusEncoder*>(m_state), samples, kVoiceFrameSamples, packet->data(),
                                     static_cast<opus_int32>(packet->size()));
    if (n <= 0) {
        packet->clear();
        return false;
    }
    packet->resize(static_cast<size_t>(n));
    return true;
}

void VoiceEncoder::SetInbandFec(bool on, int expectedLossPercent) {
    if (!m_state) return;
    auto* encoder = static_cast<OpusEncoder*>(m_state);
    opus_encoder_ctl(encoder, OPUS_SET_INBAND_FEC(on ? 1 : 0));
    // Opus spends bits on correction data only when it expects loss, so switching it on with 0
    // percent adds none.
    opus_encoder_ctl(encoder, OPUS_SET_PACKET_LOSS_PERC(on ? std::clamp(expectedLossPercent, 0, 100) : 0));
}

void VoiceEncoder::SetDtx(bool on) {
    if (m_state) opus_encoder_ctl(static_cast<OpusEncoder*>(m_state), OPUS_SET_DTX(on ? 1 : 0));
}

VoiceDecoder::VoiceDecoder() {
    int error = OPUS_OK;
    OpusDecoder* decoder = opus_decoder_create(kVoiceRate, 1, &error);
    if (error == OPUS_OK) m_state = decoder;
}

VoiceDecoder::~VoiceDecoder() { opus_decoder_destroy(static_cast<OpusDecoder*>(m_state)); }

bool VoiceDecoder::Decode(const uint8_t* packet, size_t size, std::vector<int16_t>* samples) {
    samples->clear();
    // A null packet must stop here: opus_decode would take it for a loss and make up sound.
    if (!m_state || !packet || size == 0 || size > kMaxOpusPacket) return false;
    // Room for the longest packet: at 16 kHz 16000 * 120 / 1000 = 1920 samples, cut to 320 after a
    // 20 ms packet.
    samples->resize(kMaxDecodedSamples);
    const int n = opus_decode(static_cast<OpusDecoder*>(m_state), packet, static_cast<opus_int32>(size),
                              samples->data(), kMaxDecodedSamples, 0);
    if (n <= 0) {
        samples->clear();
        return false;
    }
    samples->resize(static_cast<size_t>(n));
    return true;
}

// Without a decoder this returns false but leaves a full frame of silence, where a failed Decode
// leaves samples empty.
bool VoiceDecoder::Conceal(std::vector<int16_t>* samples) {
    samples->assign(kVoiceFrameSamples, 0);
    if (!m_state) return false;
    const int n = opus_decode(static_cast<OpusDecoder*>(m_state), nullptr, 0, samples->data(), kVoiceFrameSamples, 0);
    if (n <= 0) return false;
    samples->resize(static_cast<size_t>(n));
    return true;
}

// next is the packet after the lost one. This takes just the copy of the lost frame out of it, so
// next still has to go through Decode for its own sound.
bool VoiceDecoder::Recover(const uint8_t* next, size_t size, std::vector<int16_t>* samples) {
    if (!m_state || !next || size == 0 || size > kMaxOpusPacket) return Conceal(samples);
    samples->assign(kVoiceFrameSamples, 0);
    const int n = opus_decode(static_cast<OpusDecoder*>(m_state), next, static_cast<opus_int32>(size), samples->data(),
                              kVoiceFrameSamples, 1);
    if (n <= 0) return Conceal(samples);
    samples->resize(static_cast<size_t>(n));
    return true;
}

}  // namespace medley

// The receiver's sound buffer against whatever a peer can put in a sound
// packet's head and payload, with the player pulling on its own clock. The
// first byte picks in-band correction (bit 0) and a 16-bit count (bit 1);
// then records, each an op byte:
//   op % 4 == 0: a pull, after (op >> 2) ms
//   op % 4 == 1: a packet of a real tone: i32 added to the count, i8 added
//                to 20 ms on the capture clock, a byte choosing the packet
//   op % 4 == 2: any head and payload: u32 count, u32 capture, u16 length and
//                that many bytes (what is left, when fewer)
//   op % 4 == 3: the clock moves on by a u16 of ms
// A pull does one frame's work at most (two decoder calls for a packet Opus
// cannot read), gives silence when it waits, and every count of the buffer
// stays within what came in.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "medley/opusvoice.h"
#include "medley/voicejitter.h"

namespace {

const std::vector<std::vector<uint8_t>>& TonePackets() {
    static const std::vector<std::vector<uint8_t>> packets = [] {
        medley::VoiceEncoder encoder;
        encoder.SetInbandFec(true, 10);
        std::vector<std::vector<uint8_t>> out;
        std::vector<int16_t> frame(medley::kVoiceFrameSamples);
        double phase = 0;
        for (int i = 0; i < 16; ++i) {
            for (int16_t& s : frame) {
                s = static_cast<int16_t>(8000 * std::sin(phase));
                phase += 2 * M_PI * 300 / medley::kVoiceRate;
            }
            std::vector<uint8_t> packet;
            if (!encoder.Encode(frame.data(), &packet)) std::abort();
            out.push_back(packet);
        }
        return out;
    }();
    return packets;
}

struct Reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool Has(size_t n) const { return size - at >= n; }
    uint32_t Get(size_t n) {
        uint32_t v = 0;
        for (size_t i = 0; i < n; ++i) v |= static_cast<uint32_t>(data[at + i]) << (8 * i);
        at += n;
        return v;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const auto& tone = TonePackets();
    medley::VoiceJitterBuffer buffer((data[0] & 1) != 0, (data[0] & 2) ? 16 : 32);
    Reader in{data, size, 1};
    int64_t now = 0;
    uint32_t sequence = 0xFFFFFFF0u;
    uint32_t capture = 0xFFFFFF00u;
    uint64_t pushes = 0, sounding = 0;
    std::vector<int16_t> frame(medley::kVoiceFrameSamples);
    while (in.Has(1)) {
        const uint8_t op = static_cast<uint8_t>(in.Get(1));
        switch (op % 4) {
            case 0: {
                now += op >> 2;
                const uint64_t before = buffer.stats().decoderCalls;
                std::memset(frame.data(), 0x5A, frame.size() * sizeof(int16_t));
                const auto kind = buffer.Pull(now, frame.data());
                if (buffer.stats().decoderCalls - before > 2) std::abort();
                if (kind == medley::VoiceJitterBuffer::Frame::Waiting) {
                    for (int16_t s : frame)
                        if (s != 0) std::abort();
                } else {
                    ++sounding;
                }
                const int delay = buffer.PlayoutDelayMs();
                if (delay < 0 ||
                    delay > medley::VoiceJitterBuffer::kMaxHoldMs + 3 * medley::VoiceJitterBuffer::kFrameMs)
                    std::abort();
                uint32_t playing = 0;
                buffer.PlayingCaptureMs(&playing);
                break;
            }
            case 1: {
                if (!in.Has(6)) return 0;
                sequence += in.Get(4);
                capture += 20 + static_cast<uint32_t>(static_cast<int8_t>(in.Get(1)));
                const auto& packet = tone[in.Get(1) % tone.size()];
                buffer.Push(sequence, capture, packet.data(), packet.size(), now);
                ++pushes;
                break;
            }
            case 2: {
                if (!in.Has(10)) return 0;
                const uint32_t seq = in.Get(4);
                const uint32_t cap = in.Get(4);
                size_t length = in.Get(2);
                if (length > in.size - in.at) length = in.size - in.at;
                // An exactly sized copy, so that a read past it is caught.
                std::vector<uint8_t> payload(in.data + in.at, in.data + in.at + length);
                in.at += length;
                buffer.Push(seq, cap, payload.empty() ? nullptr : payload.data(), payload.size(), now);
                ++pushes;
                break;
            }
            default:
                if (!in.Has(2)) return 0;
                now += in.Get(2);
                break;
        }
        const medley::VoiceJitterBuffer::Stats stats = buffer.stats();
        if (stats.played + stats.recovered + stats.concealed != sounding) std::abort();
        if (stats.late + stats.skipped + stats.strays > pushes) std::abort();
    }
    return 0;
}

// The receiving end of one sound stream: Opus packets of 20 ms, each with the
// sender's sequence number and capture time, go in as they arrive from the
// network; whole 20 ms frames of 16 kHz mono come out at the player's pace.
//
// Packets wait long enough to smooth out the network's jitter: the hold
// adapts to the spread of the packets' transit times over the last seconds,
// between kMinHoldMs and kMaxHoldMs. A packet that is missing when its turn
// comes is recovered from the copy the next packet carries (in-band forward
// error correction, when on) or concealed by Opus; one that comes after its
// turn is dropped. After a burst the oldest packets are skipped so that the
// delay does not grow; after a long silence from the network the buffer
// fills again before it plays.
//
// Any participant can put any head on a packet, so no packet may break the
// stream: one whose sequence number is far from the stream's (ahead, behind,
// or a sender that counts from 0 again) is held aside, and taken only when a
// few more agree with it and nothing of the old count came between; a lone
// stray is dropped, and so is one captured shortly before the newest (the
// stream's own past, held up on another path). A Pull does a bounded amount of work whatever came in: at
// most one packet is decoded or concealed, and a gap longer than the deepest
// hold is jumped, not concealed slot by slot.
//
// Time comes in as milliseconds of the receiver's monotonic clock, so that
// the caller (and a test) holds the clock. Any thread: Push and Pull may run
// on different threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "medley/opusvoice.h"

namespace medley {

class VoiceJitterBuffer {
public:
    static constexpr int kFrameMs = 20;
    static constexpr int kMinHoldMs = 40;
    static constexpr int kMaxHoldMs = 120;
    // How long a stream may stay without packets and still be concealed;
    // longer, and the buffer fills again first.
    static constexpr int kMaxConcealMs = 100;

    enum class Frame {
        Waiting,    // silence: nothing to play yet, or filling again
        Played,     // the packet of this turn
        Recovered,  // from the next packet's correction data
        Concealed,  // made up by Opus from the sound before
    };

    struct Stats {
        uint64_t played = 0;
        uint64_t recovered = 0;
        uint64_t concealed = 0;
        uint64_t late = 0;          // came after their turn
        uint64_t skipped = 0;       // dropped to keep the delay down
        uint64_t strays = 0;        // far from the stream's count and never confirmed
        uint64_t restarts = 0;      // the sender's count was taken anew
        uint64_t decoderCalls = 0;  // decodes and concealments, the work of a pull
    };

    // sequenceBits: the width of the wire's sequence number (16 or 32), which
    // wraps at that width.
    explicit VoiceJitterBuffer(bool inbandFec = true, int sequenceBits = 32);

    // One packet as it arrives. sequence: +1 per packet, wrapping; captureMs:
    // the sender's clock at its capture, wrapping.
    void Push(uint32_t sequence, uint32_t captureMs, const uint8_t* packet, size_t size, int64_t nowMs);
    // The next kVoiceFrameSamples samples into out.
    Frame Pull(int64_t nowMs, int16_t* out);

    // How long a packet now waits here before it is played: what pictures of
    // the same sender are held back by to stay with the sound.
    int PlayoutDelayMs() const;
    // The sender's capture time of the sound Pull gave last; false before
    // anything played and while filling again.
    bool PlayingCaptureMs(uint32_t* captureMs) const;
    Stats stats() const;

private:
    struct Packet {
        int64_t capture = 0;  // unwrapped
        std::vector<uint8_t> data;
    };
    // A packet out of the stream's count, waiting for others to agree.
    struct Aside {
        uint32_t sequence = 0;
        uint32_t captureMs = 0;
        int64_t arrival = 0;
        std::vector<uint8_t> data;
    };

    // How far `to` is ahead of `from` (negative: behind), at the wire's width.
    int64_t SequenceAhead(uint32_t from, uint32_t to) const;
    // Whether a packet `ahead` of the newest one, arriving `since` ms after
    // it, can belong to the same count.
    static bool Follows(int64_t ahead, int64_t sinceMs);
    void PushAside(uint32_t sequence, uint32_t captureMs, const uint8_t* packet, size_t size, int64_t nowMs);
    void Take(int64_t seq, uint32_t wire, uint32_t captureMs, std::vector<uint8_t> data, int64_t nowMs);
    void Adapt(int64_t transit, int64_t nowMs);
    int64_t DepthMs() const;
    void Emit(Frame kind, int64_t capture, int16_t* out);

    mutable std::mutex m_lock;
    const bool m_fec;
    const uint32_t m_sequenceMask;
    VoiceDecoder m_decoder;
    std::vector<int16_t> m_samples;
    std::map<int64_t, Packet> m_packets;  // by unwrapped sequence
    std::vector<Aside> m_aside;           // agree with each other, in arrival order
    bool m_any = false;                   // a packet came: the unwrapping has its base
    int64_t m_highestSeq = 0;
    uint32_t m_highestWire = 0;  // m_highestSeq as the wire has it
    int64_t m_highestCapture = 0;
    int64_t m_lastArrival = 0;  // of the last packet taken into the stream
    bool m_playing = false;
    int64_t m_fillSince = -1;  // when the first packet of a fill came
    int64_t m_next = 0;        // sequence whose turn is next, while playing
    int64_t m_nextCapture = 0;
    int m_missingMs = 0;  // concealed in a row with nothing buffered
    bool m_played = false;
    int64_t m_lastCapture = 0;
    // Transit times (arrival minus capture) of the recent packets.
    std::vector<std::pair<int64_t, int64_t>> m_transits;  // (arrival, transit)
    int m_holdMs = kMinHoldMs;
    Stats m_stats;
};

}  // namespace medley

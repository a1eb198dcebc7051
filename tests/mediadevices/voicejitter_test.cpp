// The receiving end of a sound stream against arrival patterns of a network:
// a sender makes a 20 ms Opus packet of a tone every 20 ms, the pattern says
// when (or whether) each one arrives, and the player takes a frame every
// 20 ms on the same simulated clock.
#include "medley/voicejitter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "medley/opusvoice.h"

namespace {

using medley::VoiceJitterBuffer;
using Frame = VoiceJitterBuffer::Frame;

constexpr int kFrames = 250;  // 5 s
// Both counters start just short of wrapping.
constexpr uint32_t kFirstSequence = 0xFFFFFFF0u;
constexpr uint32_t kFirstCapture = 0xFFFFFF00u;
constexpr int64_t kNetworkMs = 30;

// The tone of each frame, in Hz.
using Tone = std::function<double(int i)>;
double Steady300(int) { return 300; }

// The sender's packets, with in-band correction sized for 10 % loss as the
// client sends them: each packet also carries the one before. In syllables
// (240 ms of the tone, 80 ms of silence) the encoder takes the tone for
// speech; a tone that never stops it takes for the room's noise, which it
// neither corrects nor conceals as a tone.
std::vector<std::vector<uint8_t>> TonePackets(const Tone& hz = Steady300, bool syllables = false) {
    medley::VoiceEncoder encoder;
    encoder.SetInbandFec(true, 10);
    std::vector<std::vector<uint8_t>> packets;
    double phase = 0;
    int n = 0;
    for (int i = 0; i < kFrames; ++i) {
        std::vector<int16_t> frame(medley::kVoiceFrameSamples);
        for (int16_t& s : frame) {
            const int inSyllable = n++ % (medley::kVoiceRate * 320 / 1000);
            const int edge = std::min(inSyllable, medley::kVoiceRate * 240 / 1000 - inSyllable);
            const double envelope = syllables ? std::clamp(edge / (medley::kVoiceRate * 0.01), 0.0, 1.0) : 1.0;
            s = static_cast<int16_t>(8000 * envelope * std::sin(phase));
            phase += 2 * M_PI * hz(i) / medley::kVoiceRate;
        }
        std::vector<uint8_t> packet;
        EXPECT_TRUE(encoder.Encode(frame.data(), &packet));
        packets.push_back(packet);
    }
    return packets;
}

double Rms(const int16_t* s, int n) {
    double sum = 0;
    for (int i = 0; i < n; ++i) sum += static_cast<double>(s[i]) * s[i];
    return std::sqrt(sum / n);
}

// The pitch of a frame from how often it crosses zero.
double ZeroCrossingHz(const std::vector<int16_t>& s) {
    int crossings = 0;
    for (size_t i = 1; i < s.size(); ++i) crossings += (s[i - 1] < 0) != (s[i] < 0);
    return crossings * static_cast<double>(medley::kVoiceRate) / (2.0 * static_cast<double>(s.size()));
}

// The amplitude of one frequency in a frame (Goertzel).
double Amplitude(const std::vector<int16_t>& s, double hz) {
    const double w = 2 * M_PI * hz / medley::kVoiceRate;
    const double c = 2 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (int16_t x : s) {
        const double s0 = x + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return 2 * std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - c * s1 * s2)) / static_cast<double>(s.size());
}

// How alike two frames are in shape, 1 for the same.
double Correlation(const std::vector<int16_t>& a, const std::vector<int16_t>& b) {
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        ab += static_cast<double>(a[i]) * b[i];
        aa += static_cast<double>(a[i]) * a[i];
        bb += static_cast<double>(b[i]) * b[i];
    }
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}

struct Sound {
    Frame kind;
    int64_t capture;  // sender's time of the sound, from the first packet
    int64_t delay;    // pull time minus capture time
    double level;
    std::vector<int16_t> samples;
};

struct Played {
    std::vector<Frame> kinds;   // every pull
    std::vector<Sound> sounds;  // the pulls that gave sound
    VoiceJitterBuffer::Stats stats;
    int maxPlayoutDelay = 0;
    uint64_t maxDecoderCallsPerPull = 0;

    const Sound* At(int64_t capture, Frame kind) const {
        for (const Sound& s : sounds)
            if (s.capture == capture && s.kind == kind) return &s;
        return nullptr;
    }
};

// One packet as the network hands it over.
struct Delivery {
    int64_t at;  // ms of the receiver's clock
    uint32_t sequence;
    uint32_t capture;
    std::vector<uint8_t> packet;
};

// Gives the deliveries to the buffer as their times come and pulls a frame
// every 20 ms, until the last packet of the tone played.
Played Play(std::vector<Delivery> deliveries, VoiceJitterBuffer& buffer) {
    std::stable_sort(deliveries.begin(), deliveries.end(),
                     [](const Delivery& a, const Delivery& b) { return a.at < b.at; });
    Played out;
    std::vector<int16_t> frame(medley::kVoiceFrameSamples);
    // The player asks 7 ms into each 20 ms.
    const int64_t end = deliveries.empty() ? 0 : deliveries.back().at + 400;
    size_t next = 0;
    for (int64_t now = 7; now < end; now += 20) {
        for (; next < deliveries.size() && deliveries[next].at <= now; ++next) {
            const Delivery& d = deliveries[next];
            buffer.Push(d.sequence, d.capture, d.packet.data(), d.packet.size(), now);
        }
        const uint64_t callsBefore = buffer.stats().decoderCalls;
        const Frame kind = buffer.Pull(now, frame.data());
        out.maxDecoderCallsPerPull = std::max(out.maxDecoderCallsPerPull, buffer.stats().decoderCalls - callsBefore);
        out.kinds.push_back(kind);
        if (kind == Frame::Waiting) continue;
        uint32_t capture = 0;
        EXPECT_TRUE(buffer.PlayingCaptureMs(&capture));
        const int64_t sent = static_cast<int32_t>(capture - kFirstCapture);
        out.sounds.push_back({kind, sent, now - sent, Rms(frame.data(), medley::kVoiceFrameSamples), frame});
        out.maxPlayoutDelay = std::max(out.maxPlayoutDelay, buffer.PlayoutDelayMs());
        // What follows the last packet is the stream's end, not the network.
        if (kind == Frame::Played && sent == 20 * (kFrames - 1)) break;
    }
    out.stats = buffer.stats();
    return out;
}

// Arrival of packet i in ms of the receiver's clock (captured at 20 i), or
// none for a packet the network lost.
using Arrival = std::function<std::optional<int64_t>(int i)>;

std::vector<Delivery> Deliveries(const Arrival& arrival, const std::vector<std::vector<uint8_t>>& packets) {
    std::vector<Delivery> out;
    for (int i = 0; i < kFrames; ++i)
        if (auto at = arrival(i))
            out.push_back({*at, kFirstSequence + static_cast<uint32_t>(i),
                           kFirstCapture + static_cast<uint32_t>(20 * i), packets[static_cast<size_t>(i)]});
    return out;
}

Played Simulate(const Arrival& arrival, bool fec, const std::vector<std::vector<uint8_t>>& packets = TonePackets()) {
    VoiceJitterBuffer buffer(fec);
    return Play(Deliveries(arrival, packets), buffer);
}

std::optional<int64_t> OnTime(int i) { return 20 * i + kNetworkMs; }
std::optional<int64_t> Lost100(int i) {
    if (i == 100) return std::nullopt;
    return OnTime(i);
}

int64_t Steady(const Played& out) { return out.sounds.empty() ? 0 : out.sounds.back().delay; }

struct Pattern {
    const char* name;
    Arrival arrival;
    bool fec;
    int lost;             // packets the network dropped or made too late
    Frame lostAs;         // how they are played
    bool holdsOn;         // sound never stops once it started
    int64_t maxSteadyMs;  // mouth to ear at the end, network included
};

uint32_t g_seed = 12345;
int Random(int below) {
    g_seed = g_seed * 1103515245u + 12345u;
    return static_cast<int>((g_seed >> 16) % static_cast<uint32_t>(below));
}

TEST(VoiceJitterBuffer, PlaysEachArrivalPatternInOrderWithinItsDelay) {
    std::vector<int> jitter(kFrames);
    for (int& j : jitter) j = Random(60);
    const Pattern patterns[] = {
        {"in order", [](int i) { return 20 * i + kNetworkMs; }, true, 0, Frame::Played, true, kNetworkMs + 60},
        {"pairs swapped", [](int i) -> std::optional<int64_t> { return 20 * i + kNetworkMs + (i % 10 == 4 ? 25 : 0); },
         true, 0, Frame::Played, true, kNetworkMs + 100},
        {"every tenth lost, corrected",
         [](int i) -> std::optional<int64_t> {
             if (i % 10 == 5) return std::nullopt;
             return 20 * i + kNetworkMs;
         },
         true, kFrames / 10, Frame::Recovered, true, kNetworkMs + 60},
        {"every tenth lost, concealed",
         [](int i) -> std::optional<int64_t> {
             if (i % 10 == 5) return std::nullopt;
             return 20 * i + kNetworkMs;
         },
         false, kFrames / 10, Frame::Concealed, true, kNetworkMs + 60},
        {"one far too late", [](int i) -> std::optional<int64_t> { return 20 * i + kNetworkMs + (i == 100 ? 300 : 0); },
         true, 1, Frame::Recovered, true, kNetworkMs + 140},
        {"jitter of 60 ms", [&jitter](int i) -> std::optional<int64_t> { return 20 * i + kNetworkMs + jitter[i]; },
         true, -1, Frame::Played, true, kNetworkMs + 60 + 140},
        {"stall, then a burst",
         [](int i) -> std::optional<int64_t> {
             if (i >= 100 && i < 120) return 120 * 20 + kNetworkMs;
             return 20 * i + kNetworkMs;
         },
         true, -1, Frame::Played, false, kNetworkMs + VoiceJitterBuffer::kMaxHoldMs + 80},
    };
    for (const Pattern& p : patterns) {
        SCOPED_TRACE(p.name);
        const Played out = Simulate(p.arrival, p.fec);
        // Never backwards, never twice; a stretch repeats the time of the
        // sound it continues.
        for (size_t i = 1; i < out.sounds.size(); ++i) {
            const int64_t step = out.sounds[i].capture - out.sounds[i - 1].capture;
            ASSERT_GE(step, out.sounds[i].kind == Frame::Concealed ? 0 : 1) << out.sounds[i].capture;
        }
        // Sound from the first frame on, without a gap of silence.
        const auto first =
            std::find_if(out.kinds.begin(), out.kinds.end(), [](Frame k) { return k != Frame::Waiting; });
        ASSERT_NE(first, out.kinds.end());
        if (p.holdsOn) {
            EXPECT_EQ(out.kinds.end(), std::find(first, out.kinds.end(), Frame::Waiting));
        }
        // The tone, not silence: Opus fades back in over a frame after a
        // gap, so a few quieter frames follow each one.
        size_t sounding = 0, loud = 0;
        for (const Sound& sound : out.sounds) {
            if (sound.kind == Frame::Concealed) continue;
            ++sounding;
            loud += sound.level > 1000.0;
        }
        EXPECT_GE(loud, sounding * 8 / 10);
        if (p.lost >= 0) {
            EXPECT_EQ(static_cast<uint64_t>(kFrames - p.lost), out.stats.played);
            EXPECT_EQ(static_cast<uint64_t>(p.lost),
                      p.lostAs == Frame::Recovered ? out.stats.recovered : out.stats.concealed);
        } else {
            // Jitter within the hold's reach loses next to nothing; a stall
            // loses about its length and no more.
            EXPECT_GE(out.stats.played + out.stats.recovered, static_cast<uint64_t>(kFrames * 9 / 10));
        }
        EXPECT_LE(Steady(out), p.maxSteadyMs);
        EXPECT_LE(out.maxPlayoutDelay, VoiceJitterBuffer::kMaxHoldMs + 3 * VoiceJitterBuffer::kFrameMs);
    }
}

TEST(VoiceJitterBuffer, HoldGrowsWithJitterAndStaysSmallWithout) {
    const auto steady = Simulate([](int i) { return 20 * i + kNetworkMs; }, true);
    const auto jittery =
        Simulate([](int i) -> std::optional<int64_t> { return 20 * i + kNetworkMs + (i % 4 == 0 ? 70 : 0); }, true);
    // The steady stream plays within one frame of the least hold; the
    // jittery one holds enough to play every packet.
    EXPECT_LE(Steady(steady), kNetworkMs + VoiceJitterBuffer::kMinHoldMs + 20);
    EXPECT_GT(Steady(jittery), kNetworkMs + 70);
    EXPECT_EQ(0u, jittery.stats.concealed + jittery.stats.late);
}

TEST(VoiceJitterBuffer, ForwardCorrectionBringsBackTheLostSound) {
    // A tone's lost packet recovered from the next one sounds as loud as the
    // tone; concealment of a longer gap fades.
    const Played recovered = Simulate(
        [](int i) -> std::optional<int64_t> {
            if (i == 100) return std::nullopt;
            return 20 * i + kNetworkMs;
        },
        true);
    ASSERT_EQ(1u, recovered.stats.recovered);
    const Sound* before = recovered.At(1980, Frame::Played);
    const Sound* lost = recovered.At(2000, Frame::Recovered);
    ASSERT_TRUE(before && lost);
    EXPECT_GT(lost->level, 0.4 * before->level);

    const Played faded = Simulate(
        [](int i) -> std::optional<int64_t> {
            if (i >= 100 && i < 104) return std::nullopt;
            return 20 * i + kNetworkMs;
        },
        false);
    // The four lost, and the turns stretched while nothing at all was there.
    EXPECT_GE(faded.stats.concealed, 4u);
    before = faded.At(1980, Frame::Played);
    const Sound* last = faded.At(2060, Frame::Concealed);
    ASSERT_TRUE(before && last);
    EXPECT_LT(last->level, before->level);
}

TEST(VoiceJitterBuffer, NothingToPlayIsSilenceAndBadPacketsAreIgnored) {
    VoiceJitterBuffer buffer;
    std::vector<int16_t> frame(medley::kVoiceFrameSamples, 1);
    EXPECT_EQ(Frame::Waiting, buffer.Pull(0, frame.data()));
    EXPECT_EQ(0.0, Rms(frame.data(), medley::kVoiceFrameSamples));
    uint32_t capture = 0;
    EXPECT_FALSE(buffer.PlayingCaptureMs(&capture));
    const std::vector<uint8_t> tooLong(medley::kMaxOpusPacket + 1, 0);
    buffer.Push(1, 20, nullptr, 10, 0);
    buffer.Push(2, 40, tooLong.data(), tooLong.size(), 0);
    EXPECT_EQ(Frame::Waiting, buffer.Pull(1000, frame.data()));
    // Bytes Opus cannot read are concealed, not played.
    const std::vector<uint8_t> junk = {0xFF, 0xFF, 0xFF};
    buffer.Push(3, 60, junk.data(), junk.size(), 1000);
    EXPECT_EQ(Frame::Concealed, buffer.Pull(1100, frame.data()));
}

TEST(VoiceJitterBuffer, ConcealmentOfALostPacketKeepsTheTone) {
    // Without correction data a lost packet is made up from the sound before
    // it: the same pitch, near the same loudness, not silence. The lost one
    // is in the middle of a syllable.
    for (const double hz : {250.0, 600.0}) {
        SCOPED_TRACE(hz);
        const Played out = Simulate(Lost100, false, TonePackets([hz](int) { return hz; }, true));
        ASSERT_EQ(1u, out.stats.concealed);
        const Sound* before = out.At(1980, Frame::Played);
        const Sound* lost = out.At(2000, Frame::Concealed);
        ASSERT_TRUE(before && lost);
        EXPECT_NEAR(hz, ZeroCrossingHz(lost->samples), hz / 10);
        EXPECT_GT(Amplitude(lost->samples, hz), 0.5 * Amplitude(before->samples, hz));
        EXPECT_GT(lost->level, 0.5 * before->level);
    }
}

TEST(VoiceJitterBuffer, ForwardCorrectionRecoversTheLostPacketsOwnSound) {
    // The lost frame alone is a higher tone: nothing before it foretells it,
    // only the copy the next packet carries.
    const auto packets = TonePackets([](int i) { return i == 100 ? 700.0 : 300.0; }, true);
    medley::VoiceDecoder decoder;
    std::vector<int16_t> original;
    for (int i = 0; i <= 100; ++i)
        ASSERT_TRUE(
            decoder.Decode(packets[static_cast<size_t>(i)].data(), packets[static_cast<size_t>(i)].size(), &original));
    ASSERT_GT(Amplitude(original, 700), Amplitude(original, 300));

    const Played corrected = Simulate(Lost100, true, packets);
    const Played concealed = Simulate(Lost100, false, packets);
    const Sound* recovered = corrected.At(2000, Frame::Recovered);
    const Sound* madeUp = concealed.At(2000, Frame::Concealed);
    ASSERT_TRUE(recovered && madeUp);
    EXPECT_GT(Correlation(recovered->samples, original), 0.8);
    EXPECT_GT(Amplitude(recovered->samples, 700), Amplitude(recovered->samples, 300));
    // Concealment continues the lower tone: the test tells the two apart.
    EXPECT_LT(Correlation(madeUp->samples, original), 0.7);
    EXPECT_LT(Amplitude(madeUp->samples, 700), Amplitude(madeUp->samples, 300));
}

TEST(VoiceJitterBuffer, FollowsAJumpOrRestartAndDropsAStray) {
    // A packet with any head may come from any participant: a stray one is
    // dropped and the stream plays on; a sender that counts anew is followed
    // after a few packets, without a gap.
    struct Stray {
        int after;  // delivered with this real packet, -1 before the first
        uint32_t sequence;
        bool junk;      // bytes Opus cannot read, else a copy of a real packet
        int copy = -1;  // the real packet it copies, head and all; -1 the one it comes with
    };
    using Sequence = std::function<uint32_t(int i)>;
    const Sequence counting = [](int i) { return kFirstSequence + static_cast<uint32_t>(i); };
    std::vector<Stray> allAlong;
    uint32_t seed = 7;
    for (int i = 5; i < kFrames; i += 10) {
        seed = seed * 1664525u + 1013904223u;
        allAlong.push_back({i, seed, i % 20 == 5});
    }
    const uint32_t at100 = kFirstSequence + 100;
    std::vector<Stray> stale;
    for (int i = 85; i < 95; ++i) stale.push_back({100, kFirstSequence + static_cast<uint32_t>(i), false, i});
    struct Case {
        const char* name;
        Sequence sequence;
        std::vector<Stray> strays;
        int bits;
        uint64_t strayCount;
        uint64_t restarts;
        uint64_t late = 0;
        int lost = 0;  // real packets not played
    } cases[] = {
        {"one far ahead", counting, {{100, at100 + 50000000, false}}, 32, 1, 0},
        {"one far behind", counting, {{100, at100 - 50000000, true}}, 32, 1, 0},
        {"one half the count away", counting, {{100, at100 + 0x80000000u, false}}, 32, 1, 0},
        {"the same one three times", counting, {{100, 5, false}, {100, 5, false}, {100, 5, false}}, 32, 1, 0},
        {"two that agree", counting, {{100, 5, false}, {100, 6, false}}, 32, 2, 0},
        {"strays all along", counting, allAlong, 32, allAlong.size(), 0},
        {"a restart from 0",
         [](int i) { return i < 100 ? kFirstSequence + static_cast<uint32_t>(i) : i - 100u; },
         {},
         32,
         0,
         1},
        {"a jump ahead",
         [](int i) { return kFirstSequence + static_cast<uint32_t>(i) + (i < 100 ? 0 : 50000000u); },
         {},
         32,
         0,
         1},
        {"a stray before the first packet", counting, {{-1, 12345, true}}, 32, 0, 1},
        // Held up on another path: the stream's own past, not a new count.
        {"the packets of 300 ms before", counting, stale, 32, 0, 0, 10},
        // Its capture time makes the stream look like its own past: the
        // stream is taken once it is clear that nothing else comes.
        {"a stray first, captured ahead", counting, {{-1, 12345, true, 249}}, 32, 0, 1, 10, 10},
        {"a 16-bit count wraps", [](int i) { return (0xFFF0u + static_cast<uint32_t>(i)) & 0xFFFFu; }, {}, 16, 0, 0},
        {"a stray in a 16-bit count",
         [](int i) { return (0xFFF0u + static_cast<uint32_t>(i)) & 0xFFFFu; },
         {{100, 0x4000, false}},
         16,
         1,
         0},
    };
    const auto packets = TonePackets();
    const std::vector<uint8_t> junk = {0xFF, 0xFF, 0xFF};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Delivery> deliveries;
        auto strays = [&](int after) {
            for (const Stray& stray : c.strays) {
                if (stray.after != after) continue;
                const int copy = stray.copy >= 0 ? stray.copy : std::max(after, 0);
                deliveries.push_back({OnTime(std::max(after, 0)).value(), stray.sequence,
                                      kFirstCapture + static_cast<uint32_t>(20 * copy),
                                      stray.junk ? junk : packets[static_cast<size_t>(copy)]});
            }
        };
        strays(-1);
        for (int i = 0; i < kFrames; ++i) {
            deliveries.push_back({OnTime(i).value(), c.sequence(i), kFirstCapture + static_cast<uint32_t>(20 * i),
                                  packets[static_cast<size_t>(i)]});
            strays(i);
        }
        VoiceJitterBuffer buffer(true, c.bits);
        const Played out = Play(deliveries, buffer);
        // Every real packet played, in order, and no silence once it began.
        EXPECT_EQ(static_cast<uint64_t>(kFrames - c.lost), out.stats.played);
        int64_t last = 20 * (c.lost - 1);
        for (const Sound& sound : out.sounds)
            if (sound.kind == Frame::Played) {
                EXPECT_EQ(last + 20, sound.capture);
                last = sound.capture;
            }
        const auto first = std::find_if(out.kinds.begin(), out.kinds.end(), [](Frame k) { return k == Frame::Played; });
        EXPECT_EQ(out.kinds.end(), std::find(first, out.kinds.end(), Frame::Waiting));
        EXPECT_EQ(c.strayCount, out.stats.strays);
        EXPECT_EQ(c.restarts, out.stats.restarts);
        EXPECT_EQ(c.late, out.stats.late);
        EXPECT_LE(out.maxDecoderCallsPerPull, 2u);
    }
}

TEST(VoiceJitterBuffer, APullDoesLittleWorkWhateverArrives) {
    // Heads at the extremes of the count and the clock, with packets of the
    // tone, junk, single bytes and the largest packets, against a player
    // that pulls every 20 ms: each pull decodes or conceals one frame at most
    // (two calls for a packet Opus cannot read), and no count runs ahead of
    // what came in (a walk over a gap counts its every step).
    const auto packets = TonePackets();
    const std::vector<uint8_t> junk(medley::kMaxOpusPacket, 0xA5);
    for (const int bits : {32, 16}) {
        SCOPED_TRACE(bits);
        VoiceJitterBuffer buffer(true, bits);
        uint32_t seed = 99;
        auto random = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return seed;
        };
        uint32_t sequence = 0xFFFFFFFEu;
        uint64_t pushes = 0, pulls = 0, maxCalls = 0;
        int maxDelay = 0;
        std::vector<int16_t> frame(medley::kVoiceFrameSamples);
        for (int64_t now = 0; now < 60000; now += 20) {
            for (uint32_t n = random() % 4; n > 0; --n) {
                const uint32_t r = random();
                switch (r % 8) {
                    case 0:
                        sequence += 0x7FFFFFFFu;
                        break;
                    case 1:
                        sequence += 0x80000000u;
                        break;
                    case 2:
                        sequence = random();
                        break;
                    case 3:
                        sequence = 0;
                        break;
                    case 4:
                        sequence -= r % 16;
                        break;
                    default:
                        sequence += 1 + r % 3;
                        break;
                }
                const uint32_t capture = (r >> 8) % 3 == 0 ? random() : static_cast<uint32_t>(now);
                const std::vector<uint8_t>& packet = (r >> 12) % 5 == 0 ? junk : packets[(r >> 16) % packets.size()];
                const size_t size = (r >> 20) % 7 == 0 ? 1 : packet.size();
                buffer.Push(sequence, capture, packet.data(), size, now);
                ++pushes;
            }
            const uint64_t before = buffer.stats().decoderCalls;
            buffer.Pull(now, frame.data());
            ++pulls;
            maxCalls = std::max(maxCalls, buffer.stats().decoderCalls - before);
            maxDelay = std::max(maxDelay, buffer.PlayoutDelayMs());
        }
        const VoiceJitterBuffer::Stats stats = buffer.stats();
        EXPECT_LE(maxCalls, 2u);
        EXPECT_LE(stats.played + stats.recovered + stats.concealed, pulls);
        EXPECT_LE(stats.late + stats.skipped + stats.strays, pushes);
        EXPECT_LE(maxDelay, VoiceJitterBuffer::kMaxHoldMs + 3 * VoiceJitterBuffer::kFrameMs);
        // Something of it played: the buffer did not give up on the stream.
        EXPECT_GT(stats.played, 0u);
    }
}

TEST(VoiceEncoder, VoiceDetectionSendsNextToNothingWhileNobodySpeaks) {
    // Bytes a second, after the first half second, of a quiet room's hum or
    // of speech-like sound (tones that come and go over a louder noise).
    auto bytes = [](bool dtx, bool speech) {
        medley::VoiceEncoder encoder;
        encoder.SetDtx(dtx);
        std::vector<int16_t> frame(medley::kVoiceFrameSamples);
        std::vector<uint8_t> packet;
        uint32_t seed = 3;
        size_t total = 0;
        for (int i = 0; i < 75; ++i) {
            for (size_t k = 0; k < frame.size(); ++k) {
                seed = seed * 1664525u + 1013904223u;
                const double noise = static_cast<double>(seed >> 8) / (1u << 24) - 0.5;
                const double t = (i * frame.size() + k) / static_cast<double>(medley::kVoiceRate);
                const double voice =
                    (0.5 + 0.5 * std::sin(2 * M_PI * 3 * t)) *
                    (4000 * std::sin(2 * M_PI * 220 * t) + 2000 * std::sin(2 * M_PI * 660 * t) + 3000 * noise);
                frame[k] = static_cast<int16_t>(speech ? voice : 20 * noise);
            }
            EXPECT_TRUE(encoder.Encode(frame.data(), &packet));
            if (i >= 25) total += packet.size();
        }
        return total;
    };
    EXPECT_LT(4 * bytes(true, false), bytes(false, false)) << "silence";
    EXPECT_GT(bytes(true, true), 8 * bytes(false, true) / 10) << "speech";
}

}  // namespace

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

std::vector<std::vector<uint8_t>> TonePackets(bool fec) {
    medley::VoiceEncoder encoder;
    encoder.SetInbandFec(fec, 10);
    std::vector<std::vector<uint8_t>> packets;
    double phase = 0;
    for (int i = 0; i < kFrames; ++i) {
        std::vector<int16_t> frame(medley::kVoiceFrameSamples);
        for (int16_t& s : frame) {
            s = static_cast<int16_t>(8000 * std::sin(phase));
            phase += 2 * M_PI * 300 / medley::kVoiceRate;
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

struct Sound {
    Frame kind;
    int64_t capture;  // sender's time of the sound, from the first packet
    int64_t delay;    // pull time minus capture time
    double level;
};

struct Played {
    std::vector<Frame> kinds;   // every pull
    std::vector<Sound> sounds;  // the pulls that gave sound
    VoiceJitterBuffer::Stats stats;
    int maxPlayoutDelay = 0;

    const Sound* At(int64_t capture, Frame kind) const {
        for (const Sound& s : sounds)
            if (s.capture == capture && s.kind == kind) return &s;
        return nullptr;
    }
};

// Arrival of packet i in ms of the receiver's clock (captured at 20 i), or
// none for a packet the network lost.
using Arrival = std::function<std::optional<int64_t>(int i)>;

Played Simulate(const Arrival& arrival, bool fec) {
    const auto packets = TonePackets(true);
    VoiceJitterBuffer buffer(fec);
    std::multimap<int64_t, int> due;
    for (int i = 0; i < kFrames; ++i)
        if (auto at = arrival(i)) due.emplace(*at, i);
    Played out;
    std::vector<int16_t> frame(medley::kVoiceFrameSamples);
    // The player asks 7 ms into each 20 ms.
    const int64_t end = due.empty() ? 0 : due.rbegin()->first + 400;
    for (int64_t now = 7; now < end; now += 20) {
        while (!due.empty() && due.begin()->first <= now) {
            const int i = due.begin()->second;
            due.erase(due.begin());
            buffer.Push(kFirstSequence + static_cast<uint32_t>(i), kFirstCapture + static_cast<uint32_t>(20 * i),
                        packets[static_cast<size_t>(i)].data(), packets[static_cast<size_t>(i)].size(), now);
        }
        const Frame kind = buffer.Pull(now, frame.data());
        out.kinds.push_back(kind);
        if (kind == Frame::Waiting) continue;
        uint32_t capture = 0;
        EXPECT_TRUE(buffer.PlayingCaptureMs(&capture));
        const int64_t sent = static_cast<int32_t>(capture - kFirstCapture);
        out.sounds.push_back({kind, sent, now - sent, Rms(frame.data(), medley::kVoiceFrameSamples)});
        out.maxPlayoutDelay = std::max(out.maxPlayoutDelay, buffer.PlayoutDelayMs());
        // What follows the last packet is the stream's end, not the network.
        if (kind == Frame::Played && sent == 20 * (kFrames - 1)) break;
    }
    out.stats = buffer.stats();
    return out;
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

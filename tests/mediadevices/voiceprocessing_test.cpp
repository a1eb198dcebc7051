// The microphone's processing against a room of the test's own making: the
// far end's sound is played on the speaker and comes back into the
// microphone 6 dB down after the speaker's and the room's delay, as on a
// laptop without a headset.
#include "medley/voiceprocessing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace {

using medley::VoiceProcessing;

constexpr int kRate = 16000;
constexpr size_t kBlock = 320;  // 20 ms

// Speech-like far-end sound: a few tones that come and go, with a little
// noise, so that the canceller sees more than one frequency.
class FarEnd {
public:
    int16_t Next() {
        const double t = static_cast<double>(m_n++) / kRate;
        const double envelope = 0.6 + 0.4 * std::sin(2 * M_PI * 1.3 * t);
        m_seed = m_seed * 1664525u + 1013904223u;
        const double noise = (static_cast<double>(m_seed >> 8) / (1u << 24) - 0.5) * 1500;
        const double v = envelope * (4000 * std::sin(2 * M_PI * 310 * t) + 2500 * std::sin(2 * M_PI * 770 * t) +
                                     1500 * std::sin(2 * M_PI * 1450 * t)) +
                         noise;
        return static_cast<int16_t>(v);
    }

private:
    uint64_t m_n = 0;
    uint32_t m_seed = 7;
};

double Db(double power) { return 10 * std::log10(power + 1e-9); }

struct Room {
    double gain;   // the speaker heard at the microphone
    int delayMs;   // speaker to microphone
    double local;  // the near end's own noise floor (peak)
};

// The power of what is sent over the last second of `seconds`, in dB.
double SentDb(const VoiceProcessing::Settings& settings, const Room& room, int seconds, bool farEnd = true) {
    double power = 0;
    size_t counted = 0;
    size_t handed = 0;
    const size_t total = static_cast<size_t>(seconds) * kRate;
    VoiceProcessing processing(kBlock, [&](const int16_t* s, size_t n) {
        for (size_t i = 0; i < n; ++i, ++handed)
            if (handed >= total - kRate) {
                power += static_cast<double>(s[i]) * s[i];
                ++counted;
            }
    });
    EXPECT_TRUE(processing.Apply(settings));
    FarEnd far;
    std::deque<int16_t> air(static_cast<size_t>(room.delayMs * kRate / 1000), 0);
    uint32_t seed = 99;
    std::vector<int16_t> played(kBlock), heard(kBlock);
    for (size_t at = 0; at < total; at += kBlock) {
        for (size_t i = 0; i < kBlock; ++i) {
            played[i] = farEnd ? far.Next() : 0;
            air.push_back(played[i]);
            seed = seed * 1664525u + 1013904223u;
            const double local = (static_cast<double>(seed >> 8) / (1u << 24) - 0.5) * 2 * room.local;
            heard[i] = static_cast<int16_t>(room.gain * air.front() + local);
            air.pop_front();
        }
        processing.Played(played.data(), kBlock);
        processing.Captured(heard.data(), kBlock);
    }
    EXPECT_GT(counted, 0u);
    return Db(power / static_cast<double>(counted ? counted : 1));
}

TEST(VoiceProcessing, EchoOfTheFarEndComesBackAtLeast20DbLowerWithCancellation) {
    const Room rooms[] = {
        {0.5, 40, 0},   // -6 dB after 40 ms
        {0.5, 80, 0},   // a slower sound server
        {0.5, 40, 30},  // with the room's own hiss
    };
    for (const Room& room : rooms) {
        SCOPED_TRACE("delay " + std::to_string(room.delayMs) + " ms, hiss " + std::to_string(room.local));
        VoiceProcessing::Settings off;
        VoiceProcessing::Settings on;
        on.echoCancel = true;
        const double without = SentDb(off, room, 12);
        const double with = SentDb(on, room, 12);
        EXPECT_GE(without - with, 20.0) << "without " << without << " dB, with " << with << " dB";
    }
}

TEST(VoiceProcessing, NoiseSuppressionLowersASteadyHiss) {
    const Room hiss{0, 0, 3000};
    VoiceProcessing::Settings off;
    VoiceProcessing::Settings on;
    on.noiseSuppression = true;
    const double without = SentDb(off, hiss, 4, false);
    const double with = SentDb(on, hiss, 4, false);
    EXPECT_GE(without - with, 6.0) << "without " << without << " dB, with " << with << " dB";
}

TEST(VoiceProcessing, GainControlLiftsAQuietVoice) {
    // The far end's sound stands in for a quiet near-end voice here.
    const Room quiet{0.05, 0, 0};
    VoiceProcessing::Settings off;
    VoiceProcessing::Settings on;
    on.gainControl = true;
    auto sent = [&](const VoiceProcessing::Settings& s) {
        double power = 0;
        size_t n = 0;
        VoiceProcessing processing(kBlock, [&](const int16_t* x, size_t count) {
            for (size_t i = 0; i < count; ++i) power += static_cast<double>(x[i]) * x[i];
            n += count;
        });
        EXPECT_TRUE(processing.Apply(s));
        FarEnd voice;
        std::vector<int16_t> block(kBlock);
        for (int b = 0; b < 4 * kRate / static_cast<int>(kBlock); ++b) {
            for (int16_t& v : block) v = static_cast<int16_t>(quiet.gain * voice.Next());
            processing.Captured(block.data(), kBlock);
        }
        return Db(power / static_cast<double>(n ? n : 1));
    };
    EXPECT_GE(sent(on) - sent(off), 3.0);
}

TEST(VoiceProcessing, OffPassesEveryBlockUnchangedAndSwitchesAtOnce) {
    std::vector<int16_t> got;
    VoiceProcessing processing(kBlock, [&](const int16_t* s, size_t n) { got.assign(s, s + n); });
    std::vector<int16_t> block(kBlock);
    for (size_t i = 0; i < kBlock; ++i) block[i] = static_cast<int16_t>(i * 7);
    processing.Captured(block.data(), kBlock);
    EXPECT_EQ(block, got);
    VoiceProcessing::Settings on;
    on.echoCancel = true;
    on.noiseSuppression = true;
    ASSERT_TRUE(processing.Apply(on));
    EXPECT_TRUE(processing.settings() == on);
    got.clear();
    // Processed sound comes in whole blocks of the size asked for.
    for (int i = 0; i < 5; ++i) processing.Captured(block.data(), kBlock);
    EXPECT_EQ(kBlock, got.size());
    ASSERT_TRUE(processing.Apply(VoiceProcessing::Settings{}));
    processing.Captured(block.data(), kBlock);
    EXPECT_EQ(block, got);
}

}  // namespace

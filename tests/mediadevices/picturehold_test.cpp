// Pictures held to their sender's sound: a sound clock the test moves (the
// capture time of the sound now playing per user) and the receiver's clock
// passed in, so every answer is known.
#include "medley/picturehold.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

namespace {

using medley::PictureHold;

PictureHold::Picture Pic(int render, uint32_t user, uint32_t captureMs) {
    PictureHold::Picture p;
    p.render = render;
    p.user = user;
    p.captureMs = captureMs;
    p.width = 2;
    p.height = 2;
    p.data = {static_cast<uint8_t>(captureMs), 0, 0, 0, 0, 0};
    return p;
}

// The sound of each user now playing; a user absent plays none.
struct Sound {
    std::map<uint32_t, uint32_t> playing;
    PictureHold::SoundClock Clock() {
        return [this](uint32_t user, uint32_t* captureMs) {
            auto it = playing.find(user);
            if (it == playing.end()) return false;
            *captureMs = it->second;
            return true;
        };
    }
};

std::vector<uint32_t> Captures(const std::vector<PictureHold::Picture>& pictures) {
    std::vector<uint32_t> out;
    for (const auto& p : pictures) out.push_back(p.captureMs);
    return out;
}

TEST(PictureHold, OnePictureAgainstTheSound) {
    struct Case {
        const char* name;
        bool sound;
        uint32_t playing;
        uint32_t capture;
        int64_t waitMs;  // 0: shown at once
    };
    const Case cases[] = {
        {"no sound of the sender", false, 0, 5000, 0},
        {"ahead of the sound", true, 5000, 5060, 60},
        {"with the sound", true, 5000, 5000, 0},
        {"behind the sound", true, 5000, 4900, 0},
        {"a second ahead, the longest plausible", true, 5000, 6000, 1000},
        {"further ahead: clocks differ", true, 5000, 6001, 0},
        {"ahead across the clock's wrap", true, 0xFFFFFFF0u, 0x10u, 32},
        {"behind across the clock's wrap", true, 0x10u, 0xFFFFFFF0u, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sound sound;
        if (c.sound) sound.playing[7] = c.playing;
        PictureHold hold;
        hold.Offer(Pic(1, 7, c.capture));
        const auto shown = hold.TakeDue(100, sound.Clock());
        if (c.waitMs == 0) {
            EXPECT_EQ(Captures(shown), std::vector<uint32_t>{c.capture});
            EXPECT_TRUE(hold.Empty());
            EXPECT_EQ(hold.NextDueMs(), -1);
        } else {
            EXPECT_TRUE(shown.empty());
            EXPECT_EQ(hold.NextDueMs(), 100 + c.waitMs);
        }
    }
}

TEST(PictureHold, HeldUntilTheSoundReachesIt) {
    Sound sound;
    sound.playing[7] = 1000;
    PictureHold hold;
    hold.Offer(Pic(1, 7, 1080));
    EXPECT_TRUE(hold.TakeDue(0, sound.Clock()).empty());
    EXPECT_EQ(hold.NextDueMs(), 80);
    // The sound stalled for a while (a late packet concealed): the picture
    // waits on for it rather than for the time first reckoned.
    sound.playing[7] = 1040;
    EXPECT_TRUE(hold.TakeDue(80, sound.Clock()).empty());
    EXPECT_EQ(hold.NextDueMs(), 120);
    sound.playing[7] = 1080;
    const auto shown = hold.TakeDue(120, sound.Clock());
    ASSERT_EQ(Captures(shown), std::vector<uint32_t>{1080});
    EXPECT_EQ(shown[0].render, 1);
    EXPECT_EQ(shown[0].data, (std::vector<uint8_t>{static_cast<uint8_t>(1080), 0, 0, 0, 0, 0}));
    EXPECT_TRUE(hold.Empty());
    EXPECT_EQ(hold.Dropped(), 0u);
}

TEST(PictureHold, SoundThatStopsLetsHeldPicturesGo) {
    Sound sound;
    sound.playing[7] = 1000;
    PictureHold hold;
    hold.Offer(Pic(1, 7, 1050));
    EXPECT_TRUE(hold.TakeDue(0, sound.Clock()).empty());
    // The sender muted: its sound no longer plays, its picture shows.
    sound.playing.clear();
    EXPECT_EQ(Captures(hold.TakeDue(10, sound.Clock())), std::vector<uint32_t>{1050});
    EXPECT_EQ(hold.NextDueMs(), -1);
}

TEST(PictureHold, StalePicturesOvertakenByANewerDueOneAreDropped) {
    Sound sound;
    sound.playing[7] = 990;
    PictureHold hold;
    for (uint32_t capture : {1000u, 1066u, 1133u}) hold.Offer(Pic(1, 7, capture));
    EXPECT_TRUE(hold.TakeDue(0, sound.Clock()).empty());
    EXPECT_EQ(hold.NextDueMs(), 10);
    // The sound skipped ahead (a burst cut short): only the newest picture
    // it reached shows; the older ones would show the past after it.
    sound.playing[7] = 1100;
    EXPECT_EQ(Captures(hold.TakeDue(10, sound.Clock())), std::vector<uint32_t>{1066});
    EXPECT_EQ(hold.Dropped(), 1u);
    EXPECT_EQ(hold.NextDueMs(), 10 + 33);
    // A newer picture arrives once the sound has gone: it shows at once and
    // the one still held is dropped.
    sound.playing.clear();
    hold.Offer(Pic(1, 7, 1200));
    EXPECT_EQ(Captures(hold.TakeDue(20, sound.Clock())), std::vector<uint32_t>{1200});
    EXPECT_EQ(hold.Dropped(), 2u);
    EXPECT_TRUE(hold.Empty());
}

TEST(PictureHold, EachRenderFollowsItsOwnSender) {
    Sound sound;
    sound.playing[7] = 1000;  // user 8 has no sound
    PictureHold hold;
    hold.Offer(Pic(1, 7, 1040));
    hold.Offer(Pic(2, 8, 1040));
    hold.Offer(Pic(3, 7, 1020));
    EXPECT_EQ(Captures(hold.TakeDue(0, sound.Clock())), std::vector<uint32_t>{1040});
    EXPECT_EQ(hold.NextDueMs(), 20);
    sound.playing[7] = 1020;
    const auto shown = hold.TakeDue(20, sound.Clock());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].render, 3);
    // A render closed forgets what it held.
    hold.Forget(1);
    EXPECT_TRUE(hold.Empty());
    EXPECT_EQ(hold.Dropped(), 0u);
}

TEST(PictureHold, SoundFarBehindShowsTheOldestEarlyRatherThanHoldingWithoutEnd) {
    Sound sound;
    sound.playing[7] = 0;
    PictureHold hold;
    for (uint32_t i = 1; i <= PictureHold::kMaxHeld; ++i) hold.Offer(Pic(1, 7, 50 * i));
    EXPECT_TRUE(hold.TakeDue(0, sound.Clock()).empty());
    hold.Offer(Pic(1, 7, 50 * (PictureHold::kMaxHeld + 1)));
    EXPECT_EQ(Captures(hold.TakeDue(0, sound.Clock())), std::vector<uint32_t>{50});
    EXPECT_EQ(hold.Dropped(), 0u);
    EXPECT_EQ(hold.NextDueMs(), 100);
}

}  // namespace

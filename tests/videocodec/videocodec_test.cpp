// The host's video codecs and its sending road: pictures cross an encoder
// and a decoder close to what was sent, at the asked rate, with key frames
// when asked and at the interval; broken input does no harm; the limits,
// auto-adjust and the leaving out of unchanged pictures act.
#include "medley/videocodec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "medley/videosendpath.h"
#include "videocodec/movingpicture.h"

namespace {

using medley::EncodedPicture;
using medley::VideoEncodeSettings;

// Drives video encoders, decoders and a send path with synthetic pictures and measures what comes
// out: likeness as PSNR, bytes against the asked rate, and which pictures are key frames. The
// codec tests build their encoder, and where needed a decoder, from a row of a case table through
// small factory helpers. The send path tests configure a path, feed it numbered pictures through
// one helper that also makes the capture clock, and read the tally. Encoders, decoders and paths
// carry state from picture to picture, so the order of calls in a test is part of what it checks.
struct CodecCase {
    const char* name;
    int encoder;
    // EncoderKeepsToTheRate holds mode 1 to a floor and a ceiling on the bytes spent, mode 2 to
    // the ceiling alone.
    int mode;
    uint32_t fourcc;
};

// Some tests pick rows by index: BitrateChangeWhileRunning takes 0, BrokenPacketsDoNoHarm 0 and 2,
// OddSizesAndFlatPicturesComeBackWhole 1 and 2. Reordering the rows changes what those tests
// cover.
const CodecCase kCodecs[] = {
    {"H.264 locked rate", medley::kVideoEncoderH264, 1, medley::kFourCCH264},
    {"H.264 variable under the rate", medley::kVideoEncoderH264, 2, medley::kFourCCH264},
    {"MPEG-4 locked rate", medley::kVideoEncoderMpeg4, 1, medley::kFourCCMP4V},
};

// The tests turn picture counts into seconds by the 15 pictures a second set here: 45 pictures are
// three seconds, 75 are five, and the key frame interval of 30 is two.
VideoEncodeSettings Camera(const CodecCase& c, int bitrate = 360000) {
    VideoEncodeSettings s;
    s.encoder = c.encoder;
    s.mode = c.mode;
    s.width = 640;
    s.height = 480;
    s.frameRate = 15;
    s.bitrate = bitrate;
    s.keyFrameInterval = 30;
    return s;
}

// A failed creation is recorded with its error text, but the null pointer is still returned, since
// gtest's ASSERT macros can't be used in a function that returns a value. Callers therefore assert
// the pointer before the first call on it.
std::unique_ptr<medley::VideoEncoder> Encoder(const VideoEncodeSettings& s) {
    std::string error;
    auto e = medley::CreateVideoEncoder(s, &error);
    EXPECT_TRUE(e) << error;
    return e;
}

std::unique_ptr<medley::VideoDecoder> Decoder(uint32_t fourcc) {
    std::string error;
    auto d = medley::CreateVideoDecoder(fourcc, &error);
    EXPECT_TRUE(d) << error;
    return d;
}

// Three seconds of the moving camera through encoder and decoder: every
// picture decodes, within 30 dB of the one sent, and the first is a key frame.
TEST(VideoCodec, MovingCameraCrossesCloseToWhatWasSent) {
    for (const CodecCase& c : kCodecs) {
        SCOPED_TRACE(c.name);
        auto enc = Encoder(Camera(c));
        auto dec = Decoder(c.fourcc);
        ASSERT_TRUE(enc && dec);
        EXPECT_EQ(c.fourcc, enc->fourcc());
        double worst = 99;
        std::vector<uint8_t> out, shown;
        for (int n = 0; n < 45; ++n) {
            const auto picture = videotest::MovingScene(640, 480, n);
            bool key = false;
            ASSERT_TRUE(enc->Encode(picture.data(), picture.size(), &out, &key));
            ASSERT_FALSE(out.empty()) << "picture " << n;
            if (n == 0) {
                EXPECT_TRUE(key);
            }
            ASSERT_TRUE(dec->Decode(out.data(), out.size(), 640, 480, &shown)) << "picture " << n;
            ASSERT_EQ(picture.size(), shown.size());
            worst = std::min(worst, medley::I420Psnr(picture.data(), shown.data(), picture.size()));
        }
        EXPECT_GE(worst, 30.0);
    }
}

// Bytes over five seconds of the moving camera (key frames every two
// seconds): within 15 % above the rate, and a locked rate uses most of it.
TEST(VideoCodec, EncoderKeepsToTheRate) {
    for (const CodecCase& c : kCodecs) {
        for (int rate : {200000, 500000}) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(rate));
            auto enc = Encoder(Camera(c, rate));
            ASSERT_TRUE(enc);
            size_t bytes = 0;
            std::vector<uint8_t> out;
            for (int n = 0; n < 75; ++n) {
                const auto picture = videotest::MovingScene(640, 480, n);
                bool key = false;
                ASSERT_TRUE(enc->Encode(picture.data(), picture.size(), &out, &key));
                bytes += out.size();
            }
            // 75 pictures at 15 a second last five seconds. At a rate of 200000 the ceiling is
            // 230000 bits a second, 143750 bytes in all, and the floor for mode 1 is 120000.
            const double bitsPerSecond = bytes * 8.0 / 5.0;
            EXPECT_LE(bitsPerSecond, rate * 1.15);
            if (c.mode == 1) {
                EXPECT_GE(bitsPerSecond, rate * 0.6);
            }
        }
    }
}

// A lower rate set while running takes effect: the next seconds cost less.
TEST(VideoCodec, BitrateChangeWhileRunning) {
    auto enc = Encoder(Camera(kCodecs[0], 600000));
    ASSERT_TRUE(enc);
    size_t before = 0, after = 0;
    std::vector<uint8_t> out;
    for (int n = 0; n < 90; ++n) {
        if (n == 45) enc->SetBitrate(150000);
        const auto picture = videotest::MovingScene(640, 480, n);
        bool key = false;
        ASSERT_TRUE(enc->Encode(picture.data(), picture.size(), &out, &key));
        (n < 45 ? before : after) += out.size();
    }
    // The rate falls to a quarter, but the test asks only for less than half the bytes. That
    // leaves room for the rate control to settle and for the key frame due at picture 60.
    EXPECT_LT(after * 2, before);
}

// Key frames come at the interval and on request; a decoder that joins late
// shows nothing until a key frame, then the picture.
TEST(VideoCodec, KeyFramesAtIntervalOnRequestAndForLateJoiners) {
    for (const CodecCase& c : kCodecs) {
        SCOPED_TRACE(c.name);
        VideoEncodeSettings s = Camera(c);
        s.width = 320;
        s.height = 240;
        s.keyFrameInterval = 10;
        auto enc = Encoder(s);
        auto late = Decoder(c.fourcc);
        ASSERT_TRUE(enc && late);
        std::vector<int> keys;
        std::vector<uint8_t> out, shown;
        bool lateShown = false;
        for (int n = 0; n < 25; ++n) {
            if (n == 14) enc->RequestKeyFrame();
            const auto picture = videotest::MovingScene(320, 240, n);
            bool key = false;
            ASSERT_TRUE(enc->Encode(picture.data(), picture.size(), &out, &key));
            if (key) keys.push_back(n);
            if (n < 5) continue;  // the late decoder starts at picture 5
            // Pictures 5 to 9 build on ones this decoder never got, so a failed Decode is expected
            // there and the result is kept, not asserted.
            const bool ok = late->Decode(out.data(), out.size(), 320, 240, &shown);
            if (!lateShown && ok) {
                EXPECT_GE(n, 10) << "nothing to show before the first key frame it sees";
                lateShown = true;
            }
            if (ok) {
                EXPECT_GE(medley::I420Psnr(picture.data(), shown.data(), picture.size()), 30.0) << n;
            }
        }
        // The request restarts the count: after the key at 14 the next comes at 14 + 10 = 24, not
        // at 20.
        EXPECT_EQ((std::vector<int>{0, 10, 14, 24}), keys);
        EXPECT_TRUE(lateShown);
    }
}

// Truncated, flipped and foreign packets: no crash, and the next key frame
// brings the picture back.
TEST(VideoCodec, BrokenPacketsDoNoHarm) {
    for (const CodecCase& c : {kCodecs[0], kCodecs[2]}) {
        SCOPED_TRACE(c.name);
        VideoEncodeSettings s = Camera(c);
        s.width = 320;
        s.height = 240;
        auto enc = Encoder(s);
        auto dec = Decoder(c.fourcc);
        ASSERT_TRUE(enc && dec);
        std::vector<uint8_t> out, shown;
        std::vector<std::vector<uint8_t>> frames;
        for (int n = 0; n < 4; ++n) {
            const auto picture = videotest::MovingScene(320, 240, n);
            bool key = false;
            ASSERT_TRUE(enc->Encode(picture.data(), picture.size(), &out, &key));
            frames.push_back(out);
        }
        struct Mutation {
            const char* what;
            std::vector<uint8_t> bytes;
        };
        std::vector<uint8_t> flipped = frames[0];
        // The first 8 bytes stay as they were, so the packet still opens like a real one and the
        // damage sits deeper in the data.
        for (size_t i = 8; i < flipped.size(); i += 7) flipped[i] ^= 0x5A;
        std::vector<uint8_t> noise(3000);
        for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint8_t>(i * 131 + 7);
        const Mutation mutations[] = {
            {"key frame cut in half", {frames[0].begin(), frames[0].begin() + frames[0].size() / 2}},
            {"one byte", {frames[1][0]}},
            {"bits flipped", flipped},
            {"noise", noise},
            {"start code alone", {0, 0, 0, 1}},
            {"a P frame with no key before", frames[2]},
        };
        for (const Mutation& m : mutations) {
            SCOPED_TRACE(m.what);
            // The return value is left unchecked: the decoder may refuse a damaged packet or make
            // something of it. One decoder takes all the mutations, so each also meets whatever
            // state the earlier ones left behind.
            dec->Decode(m.bytes.data(), m.bytes.size(), 320, 240, &shown);
        }
        // Back to a sound stream: a fresh key frame shows the picture.
        enc->RequestKeyFrame();
        // Picture 4 is far from the interval of 30, so only the request above can make it a key
        // frame.
        const auto picture = videotest::MovingScene(320, 240, 4);
        bool key = false;
        ASSERT_TRUE(enc->Encode(picture.data(), picture.size(), &out, &key));
        ASSERT_TRUE(key);
        ASSERT_TRUE(dec->Decode(out.data(), out.size(), 320, 240, &shown));
        EXPECT_GE(medley::I420Psnr(picture.data(), shown.data(), picture.size()), 30.0);
    }
}

// Identical pictures have a mean squared error of 0, for which the PSNR formula has no finite
// value; 99 stands for that case, and MovingCameraCrossesCloseToWhatWasSent starts its minimum
// from it.
TEST(VideoCodec, PsnrKnownAnswers) {
    const std::vector<uint8_t> a(100, 100);
    std::vector<uint8_t> b = a;
    EXPECT_EQ(99, medley::I420Psnr(a.data(), b.data(), a.size()));
    for (auto& x : b) x = 110;  // MSE 100: 10 log10(65025 / 100)
    EXPECT_NEAR(28.13, medley::I420Psnr(a.data(), b.data(), a.size()), 0.01);
}

// The sending road, picture by picture with the capture clock in ms.
struct Sent {
    int pictures = 0;
    int keys = 0;
    size_t bytes = 0;
    // Size of the last picture that went out, 0 by 0 if none did.
    int width = 0, height = 0;
};

// Offers count pictures from number from on and tallies those the path lets through. The number
// sets the capture time, so a test that feeds in several rounds goes on from a later number to
// keep the clock moving forward: at 15 a second, picture 15 is taken at 1000 ms. With still set,
// the same desktop is offered each time, byte for byte, so the path can find it unchanged.
Sent Feed(medley::VideoSendPath& path, int w, int h, int from, int count, int captureFps, bool still = false) {
    Sent sent;
    EncodedPicture out;
    for (int n = from; n < from + count; ++n) {
        const auto picture = still ? videotest::Desktop(w, h, 0, false) : videotest::MovingScene(w, h, n);
        const auto ms = static_cast<uint32_t>(n * 1000 / captureFps);
        // False is the normal answer for a picture left out, by frame rate or as unchanged, so it
        // is skipped and not reported as a failure.
        if (!path.Take(picture.data(), picture.size(), w, h, ms, &out)) continue;
        ++sent.pictures;
        sent.keys += out.key ? 1 : 0;
        sent.bytes += out.data.size();
        sent.width = out.width;
        sent.height = out.height;
    }
    return sent;
}

// Width and height are not set, as each Take call brings the picture's size. The key frame
// interval of 300 is longer than any run fed here, so it brings no key frame of its own.
VideoEncodeSettings PathSettings(int fps = 15) {
    VideoEncodeSettings s;
    s.encoder = medley::kVideoEncoderH264;
    s.mode = 1;
    s.frameRate = fps;
    s.bitrate = 300000;
    s.keyFrameInterval = 300;
    return s;
}

TEST(VideoSendPath, LimitsBoundSizeAndFrameRate) {
    struct Case {
        const char* what;
        int captureFps;
        medley::VideoLimits limits;
        int pictures;  // of 30 captured
        int width, height;
    };
    // Limits are width, height, frame rate and bit rate in that order, and 0 leaves one open. The
    // 160 by 160 box scales 320x240 by the smaller of 160 / 320 and 160 / 240, so the shape is
    // kept at 160x120. Thirty pictures at 15 a second last two seconds, so five a second lets 10
    // through.
    const Case cases[] = {
        {"no limits", 15, {}, 30, 320, 240},
        {"half the size", 15, {160, 160, 0, 0}, 30, 160, 120},
        {"frame rate five of fifteen", 15, {0, 0, 5, 0}, 10, 320, 240},
        {"thirty captured, fifteen asked", 30, {}, 15, 320, 240},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        medley::VideoSendPath path;
        path.Configure(PathSettings());
        path.SetLimits(c.limits);
        const Sent sent = Feed(path, 320, 240, 0, 30, c.captureFps);
        EXPECT_EQ(c.pictures, sent.pictures);
        EXPECT_EQ(c.width, sent.width);
        EXPECT_EQ(c.height, sent.height);
    }
    medley::VideoSendPath path;
    path.Configure(PathSettings());
    path.SetLimits({0, 0, 0, 100000});
    EXPECT_EQ(100000, path.TargetBitrate()) << "a rate limit below the setting wins";
}

TEST(VideoSendPath, StillScreenSendsOneInNAndAKeyFrameWhenAsked) {
    medley::VideoSendPath path;
    path.Configure(PathSettings(10));
    path.SetUnchangedEvery(4);
    Sent sent = Feed(path, 640, 360, 0, 21, 10, true);
    EXPECT_EQ(6, sent.pictures) << "the first, then one in four of the twenty unchanged";
    EXPECT_LT(sent.bytes, 20000u) << "unchanged pictures cost next to nothing";
    path.RequestKeyFrame();
    sent = Feed(path, 640, 360, 21, 1, 10, true);
    EXPECT_EQ(1, sent.pictures);
    EXPECT_EQ(1, sent.keys);
    // A moving screen goes out whole.
    sent = Feed(path, 640, 360, 25, 5, 10, false);
    EXPECT_EQ(5, sent.pictures);
    path.SetUnchangedEvery(0);
    sent = Feed(path, 640, 360, 30, 5, 10, true);
    EXPECT_EQ(5, sent.pictures) << "0 sends every picture";
}

TEST(VideoSendPath, AutoAdjustLowersOnCongestionAndRecovers) {
    medley::VideoSendPath path;
    path.Configure(PathSettings());
    path.OnLinkCongested();
    EXPECT_EQ(300000, path.TargetBitrate()) << "off: the rate stays";
    path.SetAutoAdjust(true);
    path.OnLinkCongested();
    // A congestion report cuts the target to 70 %: 300000 * 0.7 = 210000. Ten more would take it
    // below 6000, but the floor of 300000 / 4 = 75000 holds.
    EXPECT_EQ(210000, path.TargetBitrate());
    for (int i = 0; i < 10; ++i) path.OnLinkCongested();
    EXPECT_EQ(75000, path.TargetBitrate()) << "never below a quarter";
    // Each second of pictures without news brings it up by a quarter.
    Feed(path, 160, 120, 0, 15, 15);
    EXPECT_EQ(93750, path.TargetBitrate());
    Feed(path, 160, 120, 15, 45, 15);
    // Three more seconds multiply 93750 by 1.25 three times, to 183105.47. Cutting to a whole
    // number after each step would end at 183103, so the fraction has to be carried along.
    EXPECT_EQ(183105, path.TargetBitrate());
    path.SetAutoAdjust(false);
    EXPECT_EQ(300000, path.TargetBitrate());
}

TEST(VideoSendPath, LinkRateCapsTheEncoderUnderTheConfiguredRate) {
    medley::VideoSendPath path;
    path.Configure(PathSettings());
    path.SetLinkRate(120000);
    EXPECT_EQ(120000, path.TargetBitrate()) << "auto-adjust off or on, the link's estimate holds";
    EXPECT_EQ(300000, path.CeilingBitrate());
    path.SetLinkRate(900000);
    EXPECT_EQ(300000, path.TargetBitrate()) << "the configured rate stays the ceiling";
    // A cut the stream connection's drops made applies under it.
    path.SetLinkRate(0);
    path.SetAutoAdjust(true);
    path.OnLinkCongested();
    EXPECT_EQ(210000, path.TargetBitrate());
    path.SetLinkRate(250000);
    // The cut is kept as a share, not as an amount: 0.7 of the new base of 250000 is 175000.
    EXPECT_EQ(175000, path.TargetBitrate());
    // An estimate from the datagrams' feedback governs: the cut ends.
    path.SetLinkRate(250000, true);
    EXPECT_EQ(250000, path.TargetBitrate());
}

TEST(VideoSendPath, KeyFrameOnRequestAndMpeg4Chosen) {
    medley::VideoSendPath path;
    VideoEncodeSettings s = PathSettings();
    s.encoder = medley::kVideoEncoderMpeg4;
    path.Configure(s);
    Sent sent = Feed(path, 320, 240, 0, 10, 15);
    EXPECT_EQ(1, sent.keys);
    path.RequestKeyFrame();
    EncodedPicture out;
    const auto picture = videotest::MovingScene(320, 240, 10);
    ASSERT_TRUE(path.Take(picture.data(), picture.size(), 320, 240, 10 * 1000 / 15, &out));
    EXPECT_TRUE(out.key);
    EXPECT_EQ(medley::kFourCCMP4V, out.fourcc);
}

}  // namespace

namespace {

// Sizes that are not whole macroblocks (a shared rectangle of any size) and
// pictures of one flat colour cross both codecs and come back that size.
TEST(VideoCodec, OddSizesAndFlatPicturesComeBackWhole) {
    // In blocks of 16 pixels, 100 is 6 blocks and 4 over, and 1366 is 85 and 6 over; of these
    // figures only 768 divides evenly.
    const std::pair<int, int> sizes[] = {{100, 60}, {60, 40}, {34, 18}, {1366, 768}};
    for (const CodecCase& c : {kCodecs[1], kCodecs[2]}) {
        for (const auto& size : sizes) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(size.first) + "x" + std::to_string(size.second));
            VideoEncodeSettings s = Camera(c);
            s.width = size.first;
            s.height = size.second;
            auto enc = Encoder(s);
            auto dec = Decoder(c.fourcc);
            ASSERT_TRUE(enc && dec);
            std::vector<uint8_t> flat(videotest::I420Bytes(s.width, s.height), 41);
            std::vector<uint8_t> out, shown;
            bool key = false;
            ASSERT_TRUE(enc->Encode(flat.data(), flat.size(), &out, &key));
            ASSERT_TRUE(dec->Decode(out.data(), out.size(), s.width, s.height, &shown));
            ASSERT_EQ(flat.size(), shown.size());
            // The brightness sample in the middle, for 100x60 at index 100 * 30 + 50 = 3050. The
            // size check above keeps this index in bounds.
            EXPECT_NEAR(41, shown[static_cast<size_t>(s.width) * (s.height / 2) + s.width / 2], 2);
        }
    }
}

}  // namespace

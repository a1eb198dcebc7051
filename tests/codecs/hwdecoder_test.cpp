// The hardware decoder without the hardware: its input buffering and loop
// status handling against a scripted Media SDK session, and the window
// device's fitting and reset rules against a recording presenter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "codectestutil.h"
#include "d3d9device.h"
#include "inteldecoder.h"
#include "pipelinedecode.h"
#include "scriptedmfx.h"

// Rectangles compare and print in the test's messages.
inline bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline std::ostream& operator<<(std::ostream& o, const RECT& r) {
    return o << "{" << r.left << "," << r.top << "," << r.right << "," << r.bottom << "}";
}

namespace {

using codectest::RecordingPresenter;
using codectest::ScriptedFactory;
using codectest::ScriptedMfx;
using codectest::Sp;

// A made-up handle that has to differ from nullptr, which the tests pass for a decoder without a
// window.
const HWND kWindow = reinterpret_cast<HWND>(0x5150);

// A stream the script understands: the header is complete once the
// bitstream holds headerBytes bytes; after it every pictureBytes bytes are
// one picture of 320x240.
struct DecoderRig {
    ScriptedFactory factory;
    RecordingPresenter* presenter = nullptr;
    std::vector<mfxU32> sleeps;
    std::unique_ptr<hwcodec::CDecodingPipeline> pipeline;
    // The lambdas that Open installs read these sizes through this at each call, so a test can
    // change them after Open; StatusesOfTheLoop shrinks the header that way. For the same reason
    // the rig must stay where it is once Open has run.
    size_t headerBytes = 100;
    size_t pictureBytes = 10;
    std::vector<mfxStatus> frameScript;  // statuses to give before the normal ones
    std::vector<size_t> headerSeen;      // the bitstream's unread bytes at each header read
    std::vector<mfxU32> syncWaits;

    mfxStatus Open(HWND window = kWindow, hwcodec::DecodeLimits limits = {}, mfxU32 codec = MFX_CODEC_AVC) {
        // Set before the pipeline is built and Init opens a session, so that the session follows
        // this script from its first call.
        factory.setup = [this](ScriptedMfx& s) {
            s.decodeHeader = [this](mfxBitstream* bs, mfxVideoParam* p) {
                // Recorded ahead of the size check, so a header read that came too early is seen
                // as well: 60 and then 120 in the split-header test.
                headerSeen.push_back(bs->DataLength);
                if (bs->DataLength < headerBytes) return MFX_ERR_MORE_DATA;
                p->mfx.FrameInfo.FourCC = MFX_FOURCC_NV12;
                p->mfx.FrameInfo.ChromaFormat = MFX_CHROMAFORMAT_YUV420;
                p->mfx.FrameInfo.Width = 320;
                p->mfx.FrameInfo.Height = 240;
                p->mfx.FrameInfo.CropW = 320;
                p->mfx.FrameInfo.CropH = 240;
                // Taking bytes moves the offset up and the length down by the same amount, so what
                // follows the header stays unread for decodeFrame. With 120 bytes held, 20 remain,
                // which are two pictures.
                bs->DataOffset += static_cast<mfxU32>(headerBytes);
                bs->DataLength -= static_cast<mfxU32>(headerBytes);
                return MFX_ERR_NONE;
            };
            s.decodeFrame = [this](mfxBitstream* bs, mfxFrameSurface1* work, mfxFrameSurface1** out,
                                   mfxSyncPoint* sp) -> mfxStatus {
                // A scripted status is given once, before the byte count is looked at, and leaves
                // the bitstream and the output surface as they were. When the script has run out,
                // the normal rules below go on with the same bytes.
                if (!frameScript.empty()) {
                    const mfxStatus s = frameScript.front();
                    frameScript.erase(frameScript.begin());
                    return s;
                }
                // Bytes short of a picture stay in the bitstream, so the pipeline must hold them
                // until more arrive. Otherwise the work surface itself is handed back as the
                // finished picture: the script neither reorders nor delays.
                if (bs->DataLength < pictureBytes) return MFX_ERR_MORE_DATA;
                bs->DataOffset += static_cast<mfxU32>(pictureBytes);
                bs->DataLength -= static_cast<mfxU32>(pictureBytes);
                *out = work;
                *sp = Sp(7);
                return MFX_ERR_NONE;
            };
            s.sync = [this](mfxSyncPoint, mfxU32 wait) {
                syncWaits.push_back(wait);
                return MFX_ERR_NONE;
            };
        };
        // The pipeline is given ownership of the presenter. The raw pointer kept in the rig lets a
        // test set the client area and read the draws, and must not be used after the presenter is
        // gone.
        pipeline = std::make_unique<hwcodec::CDecodingPipeline>(
            factory.make(),
            [this] {
                auto p = std::make_unique<RecordingPresenter>();
                presenter = p.get();
                return p;
            },
            [this](mfxU32 ms) { sleeps.push_back(ms); }, limits);
        return pipeline->Init(window, codec, codectest::Format(320, 240, codectest::kI420, 12));
    }
    mfxStatus Feed(size_t n) {
        // The script counts bytes and does not look at their values, so one filler serves for
        // headers and pictures alike.
        std::vector<uint8_t> bytes(n, 0x42);
        return pipeline->DecodeStep(bytes.data(), bytes.size());
    }
    int Count(const std::string& call) const {
        const auto& c = factory.last->calls;
        return static_cast<int>(std::count(c.begin(), c.end(), call));
    }
};

TEST(HwDecodeLoop, AHeaderSplitOverCallsIsCompletedByTheNextCall) {
    DecoderRig rig;
    testing::internal::CaptureStderr();
    ASSERT_EQ(MFX_ERR_NONE, rig.Open());
    // The first 60 bytes are short of the 100-byte header and must be kept. The next 60 make 120,
    // which is the header and two pictures; the 35 after that are three pictures and 5 bytes over,
    // so five pictures in all.
    EXPECT_EQ(MFX_ERR_MORE_DATA, rig.Feed(60));
    EXPECT_FALSE(rig.pipeline->headerDone());
    EXPECT_EQ(60u, rig.pipeline->bitstream().unread());
    EXPECT_EQ(MFX_ERR_NONE, rig.Feed(60));  // 20 bytes past the header: two pictures
    EXPECT_TRUE(rig.pipeline->headerDone());
    EXPECT_EQ((std::vector<size_t>{60, 120}), rig.headerSeen);
    EXPECT_EQ(2u, rig.pipeline->pictures());
    EXPECT_EQ(MFX_ERR_NONE, rig.Feed(35));
    EXPECT_EQ(5u, rig.pipeline->pictures());
    EXPECT_EQ(5u, rig.pipeline->bitstream().unread()) << "a part picture waits for the next call";
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, out.find("mfxFrameSurface1 array number =  4\n")) << out;
    for (mfxU32 w : rig.syncWaits) {
        EXPECT_LE(w, 10000u) << "a wait of seconds, not minutes";
    }
}

TEST(HwDecodeLoop, TheHeaderBufferDoublesUpToItsCapThenDropsAndResyncs) {
    struct Case {
        const char* name;
        size_t headerBytes;
        size_t feed;
        // The first number is the starting capacity and the second the cap. In the first row 64
        // doubles to 128 and then to 256, which holds the 200-byte header; in the second, growth
        // ends at 128 and the header cannot be completed. Empty braces take the default limits.
        hwcodec::DecodeLimits limits;
        mfxStatus want;
        size_t capacity;
    };
    const Case cases[] = {
        {"fits after two doublings", 200, 300, {64, 1024}, MFX_ERR_NONE, 256},
        {"never fits under the cap", 200, 1000, {64, 128}, MFX_ERR_MORE_DATA, 128},
        {"the default cap holds past 8 MiB", 9u << 20, 10u << 20, {}, MFX_ERR_MORE_DATA, 8u << 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DecoderRig rig;
        rig.headerBytes = c.headerBytes;
        testing::internal::CaptureStderr();
        ASSERT_EQ(MFX_ERR_NONE, rig.Open(kWindow, c.limits));
        // The first row feeds 300 bytes while the buffer ends at 256, so DecodeStep cannot hold
        // all its input at once and has to make room by consuming the header and pictures as it
        // goes.
        EXPECT_EQ(c.want, rig.Feed(c.feed));
        // Fetching the text also ends the capture. gtest aborts when a second capture of the same
        // stream starts while one is running, so each CaptureStderr needs its match before the
        // next round.
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(c.capacity, rig.pipeline->bitstream().capacity());
        EXPECT_LE(rig.pipeline->bitstream().unread(), c.capacity);
    }
}

TEST(HwDecodeLoop, StatusesOfTheLoop) {
    struct Case {
        const char* name;
        std::vector<mfxStatus> script;
        mfxStatus want;
        bool headerAgain;    // the header is read again
        bool bytesDropped;   // the buffered bytes are gone
        size_t headerAfter;  // the next header's size
        const char* line;
        std::vector<mfxU32> sleeps;
    };
    const Case cases[] = {
        {"new parameters: the header is read again",
         {MFX_ERR_INCOMPATIBLE_VIDEO_PARAM},
         MFX_ERR_NONE,
         true,
         false,
         20,
         nullptr,
         {}},
        {"an error drops the bytes and waits for a header",
         {MFX_ERR_UNKNOWN},
         MFX_ERR_UNKNOWN,
         true,
         true,
         100,
         "\nReturn on error: error code -1,\tpipe_decode\t",
         {}},
        {"busy without a picture sleeps and retries",
         {MFX_WRN_DEVICE_BUSY, MFX_WRN_DEVICE_BUSY},
         MFX_ERR_NONE,
         false,
         false,
         100,
         "There are no further decoded frames and status code is 2.\n",
         {1, 1}},
        {"more surface takes another", {MFX_ERR_MORE_SURFACE}, MFX_ERR_NONE, false, false, 100, nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DecoderRig rig;
        testing::internal::CaptureStderr();
        ASSERT_EQ(MFX_ERR_NONE, rig.Open());
        ASSERT_EQ(MFX_ERR_NONE, rig.Feed(105));  // header and half a picture
        // Installed after the first feed, so the header and the 5 bytes left over are handled by
        // the normal rules and the script meets a decoder that is already running.
        rig.frameScript = c.script;
        rig.headerBytes = c.headerAfter;
        // The 5 bytes held and these 20 make 25. After new parameters a 20-byte header is read
        // from them and 5 bytes remain; in the busy and surface rows the same 25 bytes are two
        // pictures and 5 bytes over.
        const mfxStatus sts = rig.Feed(20);
        const std::string out = testing::internal::GetCapturedStderr();
        EXPECT_EQ(c.want, sts);
        if (c.line) {
            EXPECT_NE(std::string::npos, out.find(c.line)) << out;
        }
        // The busy row sleeps one millisecond for each busy status; the row that asks for another
        // surface must retry without sleeping.
        EXPECT_EQ(c.sleeps, rig.sleeps);
        if (c.bytesDropped) {
            EXPECT_EQ(0u, rig.pipeline->bitstream().unread());
            EXPECT_FALSE(rig.pipeline->headerDone());
            // The stream goes on from the next header.
            testing::internal::CaptureStderr();
            // The buffer is empty after the error, so this feed has to bring a whole header again:
            // 100 bytes, then one picture of 10.
            EXPECT_EQ(MFX_ERR_NONE, rig.Feed(110));
            testing::internal::GetCapturedStderr();
            EXPECT_TRUE(rig.pipeline->headerDone());
        } else {
            EXPECT_TRUE(rig.pipeline->headerDone());
            EXPECT_EQ(MFX_ERR_NONE, rig.Feed(10));
        }
        // The first feed accounts for one DecodeInit. Reading the header again must close the
        // running decoder and start it anew, which makes two inits and one close; the busy and
        // surface retries must not restart it.
        EXPECT_EQ(c.headerAgain ? 2 : 1, rig.Count("DecodeInit"));
        EXPECT_EQ(c.headerAgain ? 1 : 0, rig.Count("DecodeClose"));
    }
}

TEST(HwDecodeLoop, NoFreeSurfaceGivesMemoryAllocAndKeepsTheStream) {
    DecoderRig rig;
    testing::internal::CaptureStderr();
    ASSERT_EQ(MFX_ERR_NONE, rig.Open());
    ASSERT_EQ(MFX_ERR_NONE, rig.Feed(110));
    // A surface with a nonzero Locked is still in use by the SDK and must not be handed out as a
    // work surface, so locking each one leaves the search without a result.
    for (mfxFrameSurface1& s : rig.pipeline->surfaces()) s.Data.Locked = 1;
    EXPECT_EQ(MFX_ERR_MEMORY_ALLOC, rig.Feed(10));
    const std::string out = testing::internal::GetCapturedStderr();
    // The message is 36 characters with its newline, so finding it at size minus 36 means it is
    // the last thing written: no further output may follow it.
    EXPECT_EQ(out.size() - 36, out.rfind("There is no free surface right now.\n")) << out;
    for (mfxFrameSurface1& s : rig.pipeline->surfaces()) s.Data.Locked = 0;
    const size_t before = rig.pipeline->pictures();
    EXPECT_EQ(MFX_ERR_NONE, rig.Feed(10));
    EXPECT_TRUE(rig.pipeline->headerDone());
    // The 10 bytes of the refused call may be decoded together with the new ones, so the check
    // asks for progress and not for an exact count.
    EXPECT_GT(rig.pipeline->pictures(), before);
}

TEST(HwDecodeLoop, PicturesAreDrawnOnlyWithRenderOnAndAWindow) {
    struct Case {
        const char* name;
        HWND window;
        bool render;
        RECT client;
        size_t draws;
    };
    // Each row after the first takes away one condition for drawing and keeps the others, so a row
    // that still draws points at the check that failed.
    const Case cases[] = {
        {"drawn", kWindow, true, {0, 0, 640, 480}, 3},
        {"render off", kWindow, false, {0, 0, 640, 480}, 0},
        {"no window", nullptr, true, {0, 0, 640, 480}, 0},
        {"empty client area", kWindow, true, {0, 0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DecoderRig rig;
        testing::internal::CaptureStderr();
        ASSERT_EQ(MFX_ERR_NONE, rig.Open(c.window));
        // The presenter exists once Open has returned, even without a window, so the client area
        // can be set here before the first picture arrives.
        rig.presenter->client = c.client;
        rig.pipeline->EnableRender(c.render);
        // 130 bytes are the header and three pictures, all decoded within one call.
        EXPECT_EQ(MFX_ERR_NONE, rig.Feed(130));
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(3u, rig.pipeline->pictures()) << "decoding goes on either way";
        EXPECT_EQ(c.draws, rig.presenter->draws.size());
        EXPECT_EQ(320 * 240 * 3 / 2, rig.pipeline->pictureBytes());
    }
}

TEST(HwDecoderSlots, DecodeReturnsOneOnceTheInputIsSubmitted) {
    ScriptedFactory factory;
    DecoderRig script;  // borrows its stream rules
    testing::internal::CaptureStderr();
    ASSERT_EQ(MFX_ERR_NONE, script.Open());
    // The borrowed setup holds a pointer to script, so its lambdas read script's headerBytes and
    // frameScript. That is why script has to outlive the decoder opened below.
    factory.setup = script.factory.setup;
    const BITMAPINFOHEADER f = codectest::Format(320, 240, codectest::kI420, 12);
    VCodecHandle h = hwcodec::OpenDecoder(MFX_CODEC_HEVC, kWindow, &f, factory.make(),
                                          [] { return std::make_unique<RecordingPresenter>(); });
    ASSERT_NE(nullptr, h);
    const VCodecTable& t = hwcodec::HevcDecoderTable();
    std::vector<uint8_t> data(60, 1), out(16);
    VCodecFrame fr{data.data(), 60, out.data(), 1, false};
    EXPECT_EQ(0, t._DllDecode(h, &fr, 0)) << "half a header decodes nothing yet";
    // With the 60 bytes kept from the call before, these complete the header and leave two
    // pictures. outputLength goes in and comes out: the 1 set above is replaced by 320 * 240 * 3 /
    // 2 = 115200, although out holds 16 bytes and none of them is written.
    fr.dataLength = 60;
    EXPECT_EQ(1, t._DllDecode(h, &fr, 0));
    EXPECT_EQ(320 * 240 * 3 / 2, fr.outputLength) << "a nonzero length comes back as the picture's";
    fr.outputLength = 0;
    EXPECT_EQ(1, t._DllDecode(h, &fr, 0));
    EXPECT_EQ(0, fr.outputLength);
    EXPECT_EQ(std::vector<uint8_t>(16, 0), out) << "pictures go to the window, not to output";
    // A null output pointer is refused even with good data and a length of zero, so a caller must
    // pass a buffer although the picture is not written to it. A null frame is refused too.
    VCodecFrame noOutput{data.data(), 60, nullptr, 0, false};
    EXPECT_EQ(0, t._DllDecode(h, &noOutput, 0));
    EXPECT_EQ(0, t._DllDecode(h, nullptr, 0));
    RECT r{0, 0, 100, 100};
    t._DllDecSetDestRect(h, &r);
    t._DllDecSetRenderMode(h, 3);
    t._DllDecEnableRender(h, 0);
    t._DllDecReserved(h, 5);
    // The handle is the pipeline itself, which is why it can be cast back. The mode was set before
    // the render switch and the reserved slot were called, so neither of them may change it.
    EXPECT_EQ(3, static_cast<hwcodec::CDecodingPipeline*>(h)->device()->renderMode());
    EXPECT_EQ(1, std::count(factory.last->calls.begin(), factory.last->calls.end(), "LoadPlugin"));
    // The raw handle frees nothing when it goes out of scope, so it is closed here, while script
    // and factory still live.
    t._DllDecClose(h);
    testing::internal::GetCapturedStderr();
}

TEST(HwDecoderSlots, OpenRefusesOtherOutputBeforeAnySessionAndFailsCleanly) {
    struct Case {
        DWORD compression;
        bool sessionFails;
        bool opens;
        const char* line;
    };
    const Case cases[] = {
        {MakeFourCC('N', 'V', '1', '2'), false, false, "Not support csp converter.\n"},
        {kBiRgb, false, false, "Not support csp converter.\n"},
        {codectest::kI420, true, false, "\tpipe_decode\t"},
        {codectest::kI420, false, true, "CD3D9Device::Init.\n"},
        {MakeFourCC('Y', 'V', '1', '2'), false, true, "CD3D9Device::Init.\n"},
    };
    for (const Case& c : cases) {
        ScriptedFactory factory;
        int sessions = 0;
        std::vector<mfxIMPL> impls;
        factory.setup = [&](ScriptedMfx& s) {
            ++sessions;
            s.init = [&](mfxIMPL i) {
                impls.push_back(i);
                return c.sessionFails ? MFX_ERR_UNSUPPORTED : MFX_ERR_NONE;
            };
        };
        const BITMAPINFOHEADER f = codectest::Format(320, 240, c.compression, 12);
        testing::internal::CaptureStderr();
        VCodecHandle h = hwcodec::OpenDecoder(MFX_CODEC_AVC, kWindow, &f, factory.make(), {});
        const std::string out = testing::internal::GetCapturedStderr();
        EXPECT_EQ(c.opens, h != nullptr) << out;
        EXPECT_NE(std::string::npos, out.find(c.line)) << out;
        // The expected line picks out the rows that fail on the format. For these no session may
        // have been set up, so the format check has to come before the session is created.
        if (std::string(c.line) == "Not support csp converter.\n") {
            EXPECT_EQ(0, sessions);
        }
        if (c.sessionFails) {
            // Both implementations have to be tried, 4 first and then 2, before the open gives up.
            EXPECT_EQ((std::vector<mfxIMPL>{4, 2}), impls);
        }
        // In the refused rows h is null, so the close slot must take a null handle. The AVC
        // decoder is closed through the HEVC table, so the slot has to work for either codec.
        hwcodec::HevcDecoderTable()._DllDecClose(h);
    }
}

// The window device: 1920x1080 window and destination unless a case says
// otherwise, pictures of 640x480.
struct DeviceRig {
    RecordingPresenter* presenter = nullptr;
    std::unique_ptr<hwcodec::CD3D9Device> device;
    mfxFrameSurface1 surface{};
    std::string out;

    DeviceRig() {
        auto p = std::make_unique<RecordingPresenter>();
        presenter = p.get();
        device = std::make_unique<hwcodec::CD3D9Device>(std::move(p));
        testing::internal::CaptureStderr();
        // EXPECT and not ASSERT: a failing ASSERT returns from the function with a value, which a
        // constructor does not allow.
        EXPECT_EQ(MFX_ERR_NONE, device->Init(kWindow, 1, 0));
        out = testing::internal::GetCapturedStderr();
        // This sizes only the surface; the device first learns of a picture size when a picture is
        // drawn.
        Picture(640, 480);
    }
    void Picture(mfxU16 w, mfxU16 h) {
        surface.Info.Width = w;
        surface.Info.Height = h;
        surface.Info.CropW = w;
        surface.Info.CropH = h;
    }
    mfxStatus Draw() {
        // Captured anew for each picture, so out holds the lines of the latest draw alone, or
        // those of Init before the first one.
        testing::internal::CaptureStderr();
        const mfxStatus sts = device->RenderFrame(&surface, true);
        out = testing::internal::GetCapturedStderr();
        return sts;
    }
};

TEST(HwWindowDevice, FittingModes) {
    struct Case {
        const char* name;
        RECT window;
        int mode;
        RECT target;
        RECT source;
    };
    // A 640x480 picture fits 1920x1080 at 1080 / 480 = 2.25, so it is 1440 wide with (1920 - 1440)
    // / 2 = 240 on each side. Filling scales by 1920 / 640 = 3, so 1080 / 3 = 360 rows show, from
    // (480 - 360) / 2 = 60. In the square, fitting gives 750 rows from 125 and filling 480 columns
    // from 80.
    const Case cases[] = {
        {"fit inside: bars left and right", {0, 0, 1920, 1080}, 3, {240, 0, 1680, 1080}, {0, 0, 640, 480}},
        {"fill: the middle 360 rows", {0, 0, 1920, 1080}, 2, {0, 0, 1920, 1080}, {0, 60, 640, 420}},
        {"stretch: the whole picture", {0, 0, 1920, 1080}, 1, {0, 0, 1920, 1080}, {0, 0, 640, 480}},
        {"other modes stretch", {0, 0, 1920, 1080}, 7, {0, 0, 1920, 1080}, {0, 0, 640, 480}},
        {"fit inside a square: bars above and below", {0, 0, 1000, 1000}, 3, {0, 125, 1000, 875}, {0, 0, 640, 480}},
        {"fill a square: the middle 480 columns", {0, 0, 1000, 1000}, 2, {0, 0, 1000, 1000}, {80, 0, 560, 480}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceRig rig;
        // Client area and destination are set alike, so the choice between them plays no part
        // here; the next test covers it.
        rig.presenter->client = c.window;
        rig.device->SetDestRect(c.window);
        rig.device->SetRenderMode(c.mode);
        ASSERT_EQ(MFX_ERR_NONE, rig.Draw());
        ASSERT_EQ(MFX_ERR_NONE, rig.Draw());  // the second picture brings the size
        ASSERT_EQ(MFX_ERR_NONE, rig.Draw());
        const RecordingPresenter::DrawCall& d = rig.presenter->draws.back();
        EXPECT_EQ(c.target, d.target);
        EXPECT_EQ(c.target, d.present);
        EXPECT_EQ(c.source, d.source);
        EXPECT_TRUE(rig.device->fitted());
    }
}

TEST(HwWindowDevice, FittingRectangleAndStartingState) {
    DeviceRig rig;
    EXPECT_EQ(2, rig.device->renderMode()) << "fill is the first mode";
    EXPECT_EQ("CD3D9Device::Init.\n", rig.out);
    rig.device->SetRenderMode(3);
    // Fitting needs a picture size and a destination. With neither, setting the mode must leave
    // the target empty.
    EXPECT_FALSE(rig.device->fitted()) << "no picture size yet";
    EXPECT_EQ((RECT{0, 0, 0, 0}), rig.device->targetRect()) << "no destination yet";

    // A destination larger than the client area: the client rectangle.
    rig.presenter->client = RECT{0, 0, 800, 600};
    rig.device->SetDestRect(RECT{0, 0, 1920, 1080});
    rig.device->SetRenderMode(1);
    // The first draw shows the device the picture size and the second is fitted with it. Below,
    // one draw is enough for the new destination, as the size is known by then.
    rig.Draw();
    rig.Draw();
    EXPECT_EQ((RECT{0, 0, 800, 600}), rig.presenter->draws.back().target);
    // A smaller destination inside the window is kept.
    rig.device->SetDestRect(RECT{100, 50, 420, 290});
    rig.Draw();
    EXPECT_EQ((RECT{100, 50, 420, 290}), rig.presenter->draws.back().target);

    // Init refuses device mode 3. The device is a temporary with its own presenter, so the rig's
    // device stays as it was for the checks below.
    EXPECT_EQ(MFX_ERR_UNSUPPORTED, hwcodec::CD3D9Device(std::make_unique<RecordingPresenter>()).Init(kWindow, 3, 0));
    hwcodec::CD3D9Device unused(std::make_unique<RecordingPresenter>());
    EXPECT_EQ(MFX_ERR_UNDEFINED_BEHAVIOR, unused.RenderFrame(&rig.surface, true)) << "not in device mode 1";
    EXPECT_EQ(MFX_ERR_NULL_PTR, rig.device->RenderFrame(nullptr, true));
}

TEST(HwWindowDevice, ResetsOncePerChangeOnTheNextPicture) {
    DeviceRig rig;
    rig.device->SetDestRect(RECT{0, 0, 1920, 1080});
    struct Step {
        const char* name;
        std::function<void(DeviceRig&)> before;
        int resets;  // after the picture
    };
    // The steps build on each other: one device runs through them in order and resets is a running
    // total, so adding or moving a step can shift the counts after it. A new client area or
    // destination resets on the same draw, a new picture size one draw later, because the device
    // first sees it on the surface being drawn.
    const Step steps[] = {
        {"first picture", {}, 1},
        {"second picture brings the size", {}, 2},
        {"nothing changed", {}, 2},
        {"window resized",
         [](DeviceRig& r) {
             r.presenter->client = RECT{0, 0, 1280, 720};
         },
         3},
        {"after the resize", {}, 3},
        {"new destination",
         [](DeviceRig& r) {
             r.device->SetDestRect(RECT{0, 0, 640, 360});
         },
         4},
        {"same destination again",
         [](DeviceRig& r) {
             r.device->SetDestRect(RECT{0, 0, 640, 360});
         },
         4},
        {"new picture size, seen", [](DeviceRig& r) { r.Picture(1280, 720); }, 4},
        {"new picture size, reset", {}, 5},
        {"settled", {}, 5},
        {"device lost", [](DeviceRig& r) { r.presenter->lost = true; }, 6},
        {"device back", [](DeviceRig& r) { r.presenter->lost = false; }, 6},
        {"resize, reset fails",
         [](DeviceRig& r) {
             r.presenter->client = RECT{0, 0, 2560, 1440};
             r.presenter->resetResult = MFX_ERR_DEVICE_FAILED;
         },
         7},
        {"tried again, fails", {}, 8},
        {"tried again, works", [](DeviceRig& r) { r.presenter->resetResult = MFX_ERR_NONE; }, 9},
        {"settled again", {}, 9},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        // Calling an empty std::function throws, so the steps that only draw are skipped here.
        if (s.before) s.before(rig);
        const size_t draws = rig.presenter->draws.size();
        const mfxStatus sts = rig.Draw();
        EXPECT_EQ(s.resets, rig.presenter->resets);
        // The expected status follows from the presenter's reset result. A failed reset leaves the
        // change pending, so the next picture tries again: 7, then 8, then 9 when it works. In the
        // lost-device step a reset is made as well, but the draw still returns MFX_ERR_NONE.
        if (rig.presenter->resetResult != MFX_ERR_NONE) {
            EXPECT_EQ(MFX_ERR_UNDEFINED_BEHAVIOR, sts);
            EXPECT_EQ(draws, rig.presenter->draws.size()) << "nothing drawn on a failed reset";
            EXPECT_NE(std::string::npos, rig.out.find("D3DDevice reset failed, hr is -17.\n")) << rig.out;
        } else {
            EXPECT_EQ(MFX_ERR_NONE, sts);
        }
    }
    // The back buffer follows the client area, held to the screen.
    EXPECT_EQ((std::pair<int, int>(1920, 1080)), rig.presenter->resetSizes.back());
    // Index 2 is the third reset, made when the window went to 1280x720, which is taken as it is.
    // The last reset came with a client area of 2560x1440, which is cut to 1920x1080.
    EXPECT_EQ((std::pair<int, int>(1280, 720)), rig.presenter->resetSizes[2]);
}

}  // namespace

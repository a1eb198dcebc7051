// The WMV9 codec's framing, settings and rate control over a scripted media
// object that the test's factory hands out.
#include "wmv9codec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codecs/codectestutil.h"

namespace {

using codectest::Format;
using codectest::kI420;
using codectest::Params;
using WMV9Codec::ApplyDefaults;
using WMV9Codec::DecoderColorCode;
using WMV9Codec::EncoderColorCode;
using WMV9Codec::FrameOutput;
using WMV9Codec::FrameView;
using WMV9Codec::IWmvMediaObject;
using WMV9Codec::kColorI420, WMV9Codec::kColorIYUV, WMV9Codec::kColorNone, WMV9Codec::kColorRGB24,
    WMV9Codec::kColorRGB32, WMV9Codec::kColorRGB555, WMV9Codec::kColorRGB565, WMV9Codec::kColorUYVY,
    WMV9Codec::kColorYUY2, WMV9Codec::kColorYUYV, WMV9Codec::kColorYV12, WMV9Codec::kColorYVYU;
using WMV9Codec::MediaObjectKind;
using WMV9Codec::ParseFrame;
using WMV9Codec::PropValue;
using WMV9Codec::SetMediaObjectFactory;
using WMV9Codec::VideoMediaType;
using WMV9Codec::Wmv9CodecTable;
using WMV9Codec::WMV9Settings;
using WMV9Codec::WriteEncoderProperties;

// What the scripted objects do and what they saw.
struct Script {
    // Counts attempts, including those that ScriptedFactory refuses.
    int created = 0;
    int failCreateFrom = -1;          // the creation with this number (from 0) and later fail
    std::vector<std::string> writes;  // "name type value"
    uint32_t payload = 100;           // bytes of each encoded picture
    bool feedFails = false;
    std::vector<VideoMediaType> inputTypes;
};
// Shared by the factory and all scripted objects, because the codec owns the objects and a test
// has no pointer to them. The fixture resets it before each test.
Script g_script;

// Flattens a property into one string so that whole write sequences compare as vectors. The wide
// string is narrowed character by character, which holds for ASCII values such as MP.
std::string Describe(const std::string& name, const PropValue& v) {
    if (v.type == PropValue::Type::Bool) return name + " BOOL " + (v.i4 ? "true" : "false");
    if (v.type == PropValue::Type::Bstr) return name + " BSTR " + std::string(v.bstr.begin(), v.bstr.end());
    return name + " I4 " + std::to_string(v.i4);
}

// Plays both encoder and decoder. It holds the last input from ProcessInput and answers
// ProcessOutput from it, so input has to come first; the script decides sizes and failures.
class ScriptedObject : public IWmvMediaObject {
public:
    explicit ScriptedObject(MediaObjectKind kind) : m_kind(kind) {}
    HRESULT WriteProperty(const std::string& name, const PropValue& value) override {
        g_script.writes.push_back(Describe(name, value));
        // Remembered so that GetPrivateData can return it as its second byte. A key frame thereby
        // shows which quality its object was built with; without this write the byte is 0.
        if (name == "_VBRQUALITY") m_quality = value.i4;
        return S_OK;
    }
    HRESULT SetInputType(const VideoMediaType& type) override {
        g_script.inputTypes.push_back(type);
        return S_OK;
    }
    HRESULT SetPartialOutputType(const VideoMediaType&) override { return S_OK; }
    // The private data names the quality the object was built with.
    HRESULT GetPrivateData(std::vector<uint8_t>* data) override {
        *data = {0xAA, static_cast<uint8_t>(m_quality), 0xBB, 0xCC};
        return S_OK;
    }
    HRESULT GetOutputType(uint32_t index, VideoMediaType* type) override {
        const DWORD kinds[][2] = {{kI420, 12}, {kBiRgb, 24}, {kBiRgb, 32}};
        // S_FALSE ends the enumeration: indexes 0 to 2 give I420, 24-bit RGB and 32-bit RGB.
        if (index >= 3) return S_FALSE;
        type->header.biSize = sizeof(BITMAPINFOHEADER);
        type->header.biCompression = kinds[index][0];
        type->header.biBitCount = static_cast<WORD>(kinds[index][1]);
        return S_OK;
    }
    HRESULT SetOutputType(const VideoMediaType&) override { return S_OK; }
    HRESULT GetInputSizeInfo(uint32_t* size) override {
        *size = 1;
        return S_OK;
    }
    HRESULT GetOutputSizeInfo(uint32_t* size) override {
        *size = 1;
        return S_OK;
    }
    HRESULT AcceptsInput() override { return S_OK; }
    HRESULT ProcessInput(const uint8_t* data, uint32_t length, bool syncPoint) override {
        // Fails before anything is stored, so the previous input and its sync flag remain.
        if (g_script.feedFails) return E_FAIL;
        // Copied, so the caller may reuse its buffer before ProcessOutput.
        m_in.assign(data, data + length);
        m_sync = syncPoint;
        return S_OK;
    }
    HRESULT ProcessOutput(uint8_t* buffer, uint32_t capacity, uint32_t* length, bool* syncPoint) override {
        // The encoder writes payload bytes; the decoder echoes its input.
        std::vector<uint8_t> out = m_in;
        // The fill value is the low byte of the input size: a 64x48 I420 picture has 4608 bytes,
        // 0x1200, and so gives zeros. Tests rely on the length of encoded pictures, not on their
        // content.
        if (m_kind != MediaObjectKind::WmvDecoder) out.assign(g_script.payload, static_cast<uint8_t>(m_in.size()));
        // Output is cut to the caller's capacity without an error, so length can be smaller than
        // the scripted payload.
        const uint32_t n = std::min<uint32_t>(capacity, static_cast<uint32_t>(out.size()));
        std::copy(out.begin(), out.begin() + n, buffer);
        *length = n;
        *syncPoint = m_sync;
        return S_OK;
    }
    HRESULT Discontinuity() override { return S_OK; }

private:
    MediaObjectKind m_kind;
    int32_t m_quality = 0;
    std::vector<uint8_t> m_in;
    bool m_sync = false;
};

HRESULT ScriptedFactory(MediaObjectKind kind, std::unique_ptr<IWmvMediaObject>* object) {
    // The number is taken before the failure check, so a refused creation still raises the count.
    // With failCreateFrom at 1, creation 0 succeeds and creation 1 fails, leaving created at 2.
    const int n = g_script.created++;
    if (g_script.failCreateFrom >= 0 && n >= g_script.failCreateFrom) return E_FAIL;
    // Ownership passes to the caller's unique_ptr; on failure the pointer is left as it was.
    object->reset(new ScriptedObject(kind));
    return S_OK;
}

// Runs each test with a fresh script and the scripted factory, and takes the factory out again
// afterwards, since it is global state that later tests would otherwise inherit.
class Wmv9Codec : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before a test opens a codec, because creations and property writes are counted
        // from here.
        g_script = Script();
        SetMediaObjectFactory(ScriptedFactory);
    }
    void TearDown() override { SetMediaObjectFactory(nullptr); }
    const VCodecTable& t = Wmv9CodecTable();
};

// FrameOutput returns 1 for a key frame, 2 for a delta frame and 0 for a refusal. A key frame is
// the tag 0x49, the private data's length in four bytes with the low byte first, the private data
// and the picture: 1 + 4 + 4 + 1000 = 1009 bytes. The byte after it must stay 0xEE.
TEST(Wmv9Framing, FramesAreWrittenWithTheirHeaderOrNotAtAll) {
    const std::vector<uint8_t> priv = {1, 2, 3, 4};
    const std::vector<uint8_t> picture(1000, 0x5C);
    std::vector<uint8_t> out(2000, 0xEE);
    uint32_t written = 0;
    ASSERT_EQ(1, FrameOutput(priv, picture.data(), 1000, true, out.data(), 2000, &written));
    ASSERT_EQ(1009u, written);
    const std::vector<uint8_t> head = {0x49, 4, 0, 0, 0, 1, 2, 3, 4, 0x5C};
    EXPECT_EQ(head, std::vector<uint8_t>(out.begin(), out.begin() + 10));
    EXPECT_EQ(0x5C, out[1008]);
    EXPECT_EQ(0xEE, out[1009]);

    // A delta frame has just the tag 0x50 before the picture, 1 + 1000 = 1001 bytes, and a buffer
    // of exactly that size is enough.
    ASSERT_EQ(2, FrameOutput(priv, picture.data(), 1000, false, out.data(), 1001, &written));
    EXPECT_EQ(1001u, written);
    EXPECT_EQ(0x50, out[0]);
    EXPECT_EQ(0x5C, out[1]);

    // Reused by all refused cases: one stray write in any of them would show in the comparison.
    std::vector<uint8_t> untouched(2000, 0xEE);
    struct Case {
        const char* name;
        bool key;
        uint32_t payload;
        uint32_t capacity;
    };
    // The first two capacities are one byte short of the 1009 and 1001 bytes needed. An empty
    // payload is refused however large the buffer is.
    const Case refused[] = {{"key over capacity", true, 1000, 1008},
                            {"delta over capacity", false, 1000, 1000},
                            {"empty payload", false, 0, 2000}};
    for (const Case& c : refused) {
        // A value that no case expects, so the check below proves that a refusal sets the length
        // to 0.
        written = 77;
        EXPECT_EQ(0, FrameOutput(priv, picture.data(), c.payload, c.key, untouched.data(), c.capacity, &written))
            << c.name;
        EXPECT_EQ(0u, written) << c.name;
        EXPECT_EQ(std::vector<uint8_t>(2000, 0xEE), untouched) << c.name;
    }
}

// The length N comes from the frame itself, so 5 + N must stay below the frame's size, leaving at
// least one picture byte. In the first case 9 bytes with N = 2 leave 9 - 5 - 2 = 2. For N =
// 0xFFFFFFFF a 32-bit sum 5 + N would wrap to 4 and look valid, yet the frame must be refused.
TEST(Wmv9Framing, ParsingChecksThePeersLengths) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int kind;
        uint32_t privateLength;
        uint32_t pictureLength;
    };
    const Case cases[] = {
        {"key", {0x49, 2, 0, 0, 0, 7, 8, 9, 9}, 1, 2, 2},
        {"key without private data", {0x49, 0, 0, 0, 0, 9}, 1, 0, 1},
        {"delta", {0x50, 1, 2}, 2, 0, 2},
        {"N reaches the end: no picture", {0x49, 2, 0, 0, 0, 7, 8}, 0, 0, 0},
        {"N past the end", {0x49, 0xFF, 0xFF, 0xFF, 0xFF, 1}, 0, 0, 0},
        {"N past the end by one", {0x49, 3, 0, 0, 0, 7, 8}, 0, 0, 0},
        {"key header only", {0x49, 0, 0, 0, 0}, 0, 0, 0},
        {"short key", {0x49, 0, 0}, 0, 0, 0},
        {"delta without picture", {0x50}, 0, 0, 0},
        {"unknown tag", {0x51, 1, 2, 3}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        FrameView v;
        EXPECT_EQ(c.kind, ParseFrame(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()), &v)) << c.name;
        // The view is checked for accepted frames alone; after a 0 its fields carry no promise.
        if (c.kind) {
            EXPECT_EQ(c.privateLength, v.privateLength) << c.name;
            EXPECT_EQ(c.pictureLength, v.pictureLength) << c.name;
            // The picture must run to the frame's last byte, which also fixes where it starts.
            EXPECT_EQ(c.bytes.data() + c.bytes.size(), v.picture + v.pictureLength) << c.name;
        }
    }
}

// The two sides differ in two rows: UYVY has a code for the encoder only, and 16-bit bitfields
// (RGB565) for the decoder only. Plain 16-bit RGB means RGB555 on both sides, so the compression
// field has to be looked at together with the bit count.
TEST(Wmv9Settings, ColourCodesOfEachSide) {
    struct Case {
        DWORD compression;
        int bits;
        int32_t encoder;
        int32_t decoder;
    };
    const Case cases[] = {
        {kI420, 12, kColorI420, kColorI420},
        {MakeFourCC('Y', 'V', '1', '2'), 12, kColorYV12, kColorYV12},
        {MakeFourCC('Y', 'U', 'Y', '2'), 16, kColorYUY2, kColorYUY2},
        {MakeFourCC('Y', 'V', 'Y', 'U'), 16, kColorYVYU, kColorYVYU},
        {MakeFourCC('I', 'Y', 'U', 'V'), 12, kColorIYUV, kColorIYUV},
        {MakeFourCC('Y', 'U', 'Y', 'V'), 16, kColorYUYV, kColorYUYV},
        {MakeFourCC('U', 'Y', 'V', 'Y'), 16, kColorUYVY, kColorNone},
        {kBiRgb, 16, kColorRGB555, kColorRGB555},
        {kBiRgb, 24, kColorRGB24, kColorRGB24},
        {kBiRgb, 32, kColorRGB32, kColorRGB32},
        {kBiRgb, 8, kColorNone, kColorNone},
        {kBiBitfields, 16, kColorNone, kColorRGB565},
        {MakeFourCC('N', 'V', '1', '2'), 12, kColorNone, kColorNone},
    };
    for (const Case& c : cases) {
        const BITMAPINFOHEADER f = Format(64, 48, c.compression, c.bits);
        EXPECT_EQ(c.encoder, EncoderColorCode(f)) << c.compression << "/" << c.bits;
        EXPECT_EQ(c.decoder, DecoderColorCode(f)) << c.compression << "/" << c.bits;
    }
}

// Compares the full sequence, so an added, dropped or reordered write fails too. The key distance
// is in milliseconds: an interval of 60 frames at 30 fps gives 2000, and 30 frames at the fallback
// of 15 fps also gives 2000. In the adaptive case the passed quality of 10 is ignored: 768000
// bit/s at 640x480 and 30 fps normalises to 96000, for which the controller gives 55.
TEST_F(Wmv9Codec, PropertiesAreWrittenInOrderWithTheirTypes) {
    struct Case {
        const char* name;
        VEncParams params;
        std::vector<std::string> writes;
    };
    const Case cases[] = {
        {"constant quality",
         Params(0, 30, 70, 500000, 60, 3),
         {"_VBRENABLED BOOL true", "_PASSESUSED I4 1", "_VBRQUALITY I4 70", "_VIDEOWINDOW I4 5000",
          "_DECODERCOMPLEXITYREQUESTED BSTR MP", "_INTERLACEDCODINGENABLED BOOL false", "_COMPLEXITYEX I4 0",
          "_KEYDIST I4 2000", "_CRISP I4 3"}},
        {"constant bitrate",
         Params(1, 25, 70, 500000, 50),
         {"_VBRENABLED BOOL false", "_PASSESUSED I4 1", "_RAVG I4 500000", "_VIDEOWINDOW I4 5000",
          "_DECODERCOMPLEXITYREQUESTED BSTR MP", "_INTERLACEDCODINGENABLED BOOL false", "_COMPLEXITYEX I4 0",
          "_KEYDIST I4 2000", "_CRISP I4 0"}},
        {"defaults; fps below 1 counts as 15",
         Params(1, 0, 0, 0, 0),
         {"_VBRENABLED BOOL false", "_PASSESUSED I4 1", "_RAVG I4 300000", "_VIDEOWINDOW I4 5000",
          "_DECODERCOMPLEXITYREQUESTED BSTR MP", "_INTERLACEDCODINGENABLED BOOL false", "_COMPLEXITYEX I4 0",
          "_KEYDIST I4 8000", "_CRISP I4 0"}},
        {"key distance from the interval",
         Params(0, 0, 0, 0, 30),
         {"_VBRENABLED BOOL true", "_PASSESUSED I4 1", "_VBRQUALITY I4 80", "_VIDEOWINDOW I4 5000",
          "_DECODERCOMPLEXITYREQUESTED BSTR MP", "_INTERLACEDCODINGENABLED BOOL false", "_COMPLEXITYEX I4 0",
          "_KEYDIST I4 2000", "_CRISP I4 0"}},
        {"adaptive quality from the controller",
         Params(2, 30, 10, 768000, 30),
         {"_VBRENABLED BOOL true", "_PASSESUSED I4 1", "_VBRQUALITY I4 55", "_VIDEOWINDOW I4 5000",
          "_DECODERCOMPLEXITYREQUESTED BSTR MP", "_INTERLACEDCODINGENABLED BOOL false", "_COMPLEXITYEX I4 0",
          "_KEYDIST I4 1000", "_CRISP I4 0"}},
    };
    // Taken by value because _DllEncOpen wants a non-const pointer to the parameters.
    for (Case c : cases) {
        // The object is created and written during the open, so the list has to be emptied before
        // it.
        g_script.writes.clear();
        BITMAPINFOHEADER f = Format(640, 480, kI420, 12);
        VCodecHandle enc = t._DllEncOpen(&c.params, &f);
        ASSERT_NE(nullptr, enc) << c.name;
        EXPECT_EQ(c.writes, g_script.writes) << c.name;
        t._DllEncClose(enc);
    }
    // Rate modes 0, 1 and 2 are the ones opened above; 3 must give a null handle, not fall back to
    // one of them.
    VEncParams unknownRate = Params(3, 30, 70, 500000, 60);
    BITMAPINFOHEADER f = Format(640, 480, kI420, 12);
    EXPECT_EQ(nullptr, t._DllEncOpen(&unknownRate, &f));
}

// Calls WriteEncoderProperties directly on a local object, without the codec table or the factory.
// An unknown profile has to come back as an error code and must not be written under some default
// name.
TEST_F(Wmv9Codec, ComplexityProfilesAndTheirNames) {
    struct Case {
        int32_t profile;
        HRESULT result;
        const char* bstr;
    };
    const Case cases[] = {
        {0, S_OK, "MP"}, {1, S_OK, "SP"}, {2, S_OK, "CP"}, {3, static_cast<HRESULT>(0xC0046081u), nullptr}};
    for (const Case& c : cases) {
        WMV9Settings s;
        s.outputSubtype = MakeFourCC('W', 'M', 'V', '3');
        s.vbrMode = 2;
        s.profile = c.profile;
        // Fills in the remaining settings, so it runs after the fields under test are set and
        // before the properties are written.
        ApplyDefaults(&s);
        ScriptedObject o(MediaObjectKind::WmvEncoder);
        g_script.writes.clear();
        EXPECT_EQ(c.result, WriteEncoderProperties(o, s)) << c.profile;
        if (c.bstr) {
            // The complexity is the fifth write, after the two mode flags, the quality and the
            // window. With at(), a shorter list throws instead of reading past the end.
            EXPECT_EQ(std::string("_DECODERCOMPLEXITYREQUESTED BSTR ") + c.bstr, g_script.writes.at(4));
        }
    }
}

// EncoderColorCode has a code for YVYU, so the format gets past the first check and is turned down
// later. That still happens before the factory is called, hence the count of 0.
TEST_F(Wmv9Codec, YvyuPassesTheCodecLayerAndFailsInTheObjectLayer) {
    BITMAPINFOHEADER f = Format(64, 48, MakeFourCC('Y', 'V', 'Y', 'U'), 16);
    VEncParams p = Params(0, 30, 70, 300000, 30);
    // Capturing has to start before the open, which is when the message is written.
    testing::internal::CaptureStderr();
    EXPECT_EQ(nullptr, t._DllEncOpen(&p, &f));
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, out.find("Unknown input colorspace 7.\n")) << out;
    EXPECT_EQ(0, g_script.created);
}

// Follows one encoder through a key frame, a delta frame and a picture too large for the buffer.
TEST_F(Wmv9Codec, EncodedFramesCarryThePrivateDataOnKeyFrames) {
    BITMAPINFOHEADER f = Format(64, 48, kI420, 12);
    VEncParams p = Params(0, 30, 70, 300000, 30);
    VCodecHandle enc = t._DllEncOpen(&p, &f);
    ASSERT_NE(nullptr, enc);
    EXPECT_EQ(static_cast<DWORD>(64 * 48 * 12 / 8), g_script.inputTypes.at(0).header.biSizeImage);
    std::vector<uint8_t> pic(f.biSizeImage), out(f.biSizeImage);
    // The last field asks for a key frame on input and reports after the call whether one was
    // made. The output length starts at 0 and is set by the call.
    VCodecFrame fr{pic.data(), static_cast<int32_t>(pic.size()), out.data(), 0, true};
    ASSERT_EQ(1, t._DllEncode(enc, &fr));
    EXPECT_TRUE(fr.keyFrame);
    // Tag and length field, four bytes of private data, then the scripted payload: 109 bytes.
    EXPECT_EQ(5 + 4 + 100, fr.outputLength);
    // The 70 is the quality from the parameters, which went through _VBRQUALITY into the object's
    // private data.
    const std::vector<uint8_t> head = {0x49, 4, 0, 0, 0, 0xAA, 70, 0xBB, 0xCC};
    EXPECT_EQ(head, std::vector<uint8_t>(out.begin(), out.begin() + 9));
    fr.keyFrame = false;
    ASSERT_EQ(1, t._DllEncode(enc, &fr));
    EXPECT_FALSE(fr.keyFrame);
    // One tag byte and 100 payload bytes; the private data is not repeated.
    EXPECT_EQ(101, fr.outputLength);
    EXPECT_EQ(0x50, out[0]);
    // A picture that does not fit biSizeImage framed gives 0.
    g_script.payload = f.biSizeImage;
    // The payload alone is as large as the output buffer, so there is no room left for the tag
    // byte.
    ASSERT_EQ(0, t._DllEncode(enc, &fr));
    EXPECT_EQ(0, fr.outputLength);
    t._DllEncClose(enc);
}

// The decoder's object depends on the private data of the last key frame. The steps build on each
// other: each frame is judged against the data held from the one before, so their order matters.
TEST_F(Wmv9Codec, DecoderKeepsItsObjectForTheSamePrivateDataAndRebuildsForNew) {
    BITMAPINFOHEADER f = Format(8, 8, kI420, 12);
    VCodecHandle dec = t._DllDecOpen(nullptr, &f);
    ASSERT_NE(nullptr, dec);
    EXPECT_EQ(0, g_script.created) << "the first key frame creates the object";
    std::vector<uint8_t> out(f.biSizeImage, 0);
    // Takes the bytes by value, as the frame needs a writable pointer. It returns -1 for a failed
    // call, so a failure cannot be mistaken for an empty picture.
    auto decode = [&](std::vector<uint8_t> bytes) {
        VCodecFrame fr{bytes.data(), static_cast<int32_t>(bytes.size()), out.data(), 0, false};
        const int r = t._DllDecode(dec, &fr, 0);
        return r ? fr.outputLength : -1;
    };
    EXPECT_EQ(-1, decode({0x50, 1, 2, 3})) << "a delta frame before any key frame fails";
    // N = 2, so 7 and 8 are private data and the last two bytes are the picture, which the
    // scripted decoder echoes.
    EXPECT_EQ(2, decode({0x49, 2, 0, 0, 0, 7, 8, 0x11, 0x22}));
    EXPECT_EQ(0x11, out[0]);
    EXPECT_EQ(1, g_script.created);
    // A delta frame has no private data and uses the object that the key frame made.
    EXPECT_EQ(3, decode({0x50, 1, 2, 3}));
    EXPECT_EQ(1, decode({0x49, 2, 0, 0, 0, 7, 8, 0x33}));
    EXPECT_EQ(1, g_script.created) << "the same private data keeps the object";
    // Held data is {7, 8}, new data is {7}. Comparing just the shorter length would call them
    // equal and keep an object built for other data.
    EXPECT_EQ(1, decode({0x49, 1, 0, 0, 0, 7, 0x33}));
    EXPECT_EQ(2, g_script.created) << "a prefix of the held data is new data";
    EXPECT_EQ(1, decode({0x49, 2, 0, 0, 0, 7, 9, 0x33}));
    EXPECT_EQ(3, g_script.created);
    // The private data follows the header in the media type, so biSize covers both: 40 + 2 = 42.
    EXPECT_EQ(static_cast<DWORD>(sizeof(BITMAPINFOHEADER) + 2), g_script.inputTypes.back().header.biSize);
    // Empty data differs from the held {7, 9}, so this frame builds the fourth object; the next
    // one finds the same empty data and keeps it.
    EXPECT_EQ(1, decode({0x49, 0, 0, 0, 0, 0x44}));
    EXPECT_EQ(1, decode({0x49, 0, 0, 0, 0, 0x45}));
    EXPECT_EQ(4, g_script.created) << "empty private data twice keeps the object";
    // Nine private bytes are announced but three follow the header.
    EXPECT_EQ(-1, decode({0x49, 9, 0, 0, 0, 7, 9, 0x33})) << "N past the frame";
    EXPECT_EQ(-1, decode({0x49, 0, 0, 0}));
    EXPECT_EQ(-1, decode({0x52, 0, 0, 0}));
    t._DllDecClose(dec);
}

// Rate mode 2 with pictures of 1000 bytes. A window is 10 frames, and 1.5 times the target is 1875
// bytes, passed with the window's second frame; 2500 is passed with the third. That gives 9
// over-frames a window, because skipped frames still count while the window is over the mark.
TEST_F(Wmv9Codec, Over2SkipsToTheWindowsEndAndAQualityChangeRebuilds) {
    // 64x48 at 10 fps, 10000 bit/s: twice the target is 2500 bytes a window.
    BITMAPINFOHEADER f = Format(64, 48, kI420, 12);
    VEncParams p = Params(2, 10, 0, 10000, 10);
    VCodecHandle enc = t._DllEncOpen(&p, &f);
    ASSERT_NE(nullptr, enc);
    // The open itself makes the first object, so a rebuild shows as a count of 2.
    ASSERT_EQ(1, g_script.created);
    g_script.payload = 1000;
    std::vector<uint8_t> pic(f.biSizeImage), out(f.biSizeImage);
    std::vector<int> lengths;
    for (int i = 0; i < 20; ++i) {
        VCodecFrame fr{pic.data(), static_cast<int32_t>(pic.size()), out.data(), 0, i == 0};
        const int r = t._DllEncode(enc, &fr);
        // Result and length must agree: a skipped frame returns 0 and also sets the length to 0.
        EXPECT_EQ(r ? 1 : 0, fr.outputLength > 0 ? 1 : 0);
        lengths.push_back(fr.outputLength);
    }
    // Frame 3 passes twice the target; the window's other frames are skipped.
    EXPECT_EQ(1009, lengths[0]);
    // Only frame 0 was asked to be a key frame and carries the extra 8 bytes of length field and
    // private data.
    EXPECT_EQ(1001, lengths[1]);
    EXPECT_EQ(1001, lengths[2]);
    for (int i = 3; i < 10; ++i) EXPECT_EQ(0, lengths[i]) << i;
    EXPECT_EQ(1001, lengths[10]) << "a new window";
    // The second window over 1.5x lowered the quality and rebuilt the object.
    EXPECT_EQ(2, g_script.created);
    VCodecFrame key{pic.data(), static_cast<int32_t>(pic.size()), out.data(), 0, true};
    // Frame 20 starts a window again.
    ASSERT_EQ(1, t._DllEncode(enc, &key));
    // Private data starts at byte 5 of a key frame, and its second byte, the quality, is at index
    // 6.
    EXPECT_EQ(0x49, out[0]);
    // normBitrate 375000 lowered by the 18 over-frames of the two windows:
    // (1 - 18 / 20) x 375000 = 37500, quality 10 + 30 x 17500 / 44000 = 21.
    EXPECT_EQ(21, out[6]) << "the next key frame carries the new private data";
    t._DllEncClose(enc);
}

// The same load as in the test before, so a quality change falls due at the end of the second
// window, but now the new object cannot be created. The encoder must not give up its working
// object before the replacement exists.
TEST_F(Wmv9Codec, AFailedRebuildKeepsTheOldEncoder) {
    BITMAPINFOHEADER f = Format(64, 48, kI420, 12);
    VEncParams p = Params(2, 10, 0, 10000, 10);
    VCodecHandle enc = t._DllEncOpen(&p, &f);
    ASSERT_NE(nullptr, enc);
    // Set after the open, whose creation had number 0; the next one, number 1, is refused.
    g_script.failCreateFrom = 1;
    g_script.payload = 1000;
    std::vector<uint8_t> pic(f.biSizeImage), out(f.biSizeImage);
    for (int i = 0; i < 20; ++i) {
        VCodecFrame fr{pic.data(), static_cast<int32_t>(pic.size()), out.data(), 0, false};
        // The result is ignored here, as frames skipped for the rest of a window return 0 in
        // normal operation.
        t._DllEncode(enc, &fr);
    }
    // The refused creation is counted as well: one from the open and one from the rebuild.
    EXPECT_EQ(2, g_script.created) << "one rebuild was tried";
    VCodecFrame key{pic.data(), static_cast<int32_t>(pic.size()), out.data(), 0, true};
    ASSERT_EQ(1, t._DllEncode(enc, &key)) << "the old object still encodes";
    EXPECT_EQ(0x49, out[0]);
    t._DllEncClose(enc);
}

// Covers the codec without a scripted factory, so it does not use the fixture. The encoder creates
// its object on opening and fails there, while the decoder waits for a key frame and therefore
// opens.
TEST(Wmv9OnLinux, TheEncoderCannotOpenAndTheDecoderFailsEachFrame) {
    // Set explicitly, so the outcome does not depend on a factory installed earlier.
    SetMediaObjectFactory(nullptr);
    const VCodecTable& t = Wmv9CodecTable();
    BITMAPINFOHEADER f = Format(64, 48, kI420, 12);
    VEncParams p = Params(0, 30, 70, 300000, 30);
    testing::internal::CaptureStderr();
    EXPECT_EQ(nullptr, t._DllEncOpen(&p, &f));
    std::string out = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, out.find("Create encoder instance failed,hr = 0x80040154.\n")) << out;

    VCodecHandle dec = t._DllDecOpen(nullptr, &f);
    // The handle is valid even though no object can be made; each decode call then returns 0.
    ASSERT_NE(nullptr, dec);
    std::vector<uint8_t> pic(f.biSizeImage);
    // The lines are diagnostics: standard output, which a stream of bad
    // frames would fill, gets none.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    for (int i = 0; i < 3; ++i) {
        // Well formed, with one private byte and one picture byte, so it gets as far as creating
        // the object. The frame after it has an unknown tag and fails in parsing, which gives the
        // other message.
        std::vector<uint8_t> key = {0x49, 1, 0, 0, 0, 5, 6};
        VCodecFrame fr{key.data(), static_cast<int32_t>(key.size()), pic.data(), 0, false};
        EXPECT_EQ(0, t._DllDecode(dec, &fr, 0));
        std::vector<uint8_t> bad = {0x52, 0};
        VCodecFrame badFrame{bad.data(), static_cast<int32_t>(bad.size()), pic.data(), 0, false};
        EXPECT_EQ(0, t._DllDecode(dec, &badFrame, 0));
    }
    // Both captures have to be collected, since each one redirects its stream until then.
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
    out = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, out.find("Decode WMV Frame Failed,Invalid Frame.\n")) << out;
    // Counts the occurrences; searching on from at + 1 keeps a hit from being found twice.
    size_t n = 0;
    for (size_t at = out.find("Create WMVDecMedia Object Failed"); at != std::string::npos;
         at = out.find("Create WMVDecMedia Object Failed", at + 1))
        ++n;
    // Three key frames fail for the same reason, yet the message may appear just once, so a long
    // stream does not flood the log.
    EXPECT_EQ(1u, n) << out;
    t._DllDecClose(dec);
}

}  // namespace

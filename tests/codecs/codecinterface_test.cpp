// Kvpixpipe through the host's loader: the exports, the tables and slot 0.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "medley/codecmodule.h"
#include "velmora_test_paths.h"

namespace {

// An absolute path, which the loader insists on.
std::string PixpipePath() { return testpaths::BinDir("/codecs/Kvpixpipe.so"); }

// The 156 bytes slot 0 must write: seven int32 and a UTF-16LE name.
std::vector<uint8_t> ExpectedInfo(int32_t kind, int32_t id, int32_t provider, const char* name) {
    std::vector<uint8_t> b(156, 0);
    // These seven numbers fill bytes 0 to 27. The fields that do not differ between the two codecs
    // are fixed here.
    const int32_t v[7] = {kind, id, provider, 0, 0, 1, 1};
    for (int i = 0; i < 7; ++i)
        for (int k = 0; k < 4; ++k) b[i * 4 + k] = static_cast<uint8_t>(static_cast<uint32_t>(v[i]) >> (8 * k));
    // The name starts at byte 28 with two bytes per character. Only the low byte is written, which
    // is enough for ASCII, and the zeros already there supply the high bytes and the terminator.
    for (int i = 0; name[i]; ++i) b[28 + 2 * i] = static_cast<uint8_t>(name[i]);
    return b;
}

TEST(CodecInterface, KvpixpipeOffersTwoCodecsWithTheirExactInfo) {
    medley::CodecModule m;
    ASSERT_TRUE(m.Load(PixpipePath())) << m.error();
    ASSERT_EQ(2, m.count());
    struct Case {
        int index;
        int32_t id;
        int32_t provider;
        const char* name;
    };
    const Case cases[] = {{0, 2, 1, "External WMV9 DMO Codec"}, {1, 5, 2, "External xvid Codec(corvalen)"}};
    for (const Case& c : cases) {
        uint8_t raw[160];
        // Four bytes more than the record, all filled with 0xAB, so a write just past the end
        // shows.
        std::memset(raw, 0xAB, sizeof(raw));
        m.table(c.index)._DllGetInfo(reinterpret_cast<VCodecInfo*>(raw));
        EXPECT_EQ(ExpectedInfo(8, c.id, c.provider, c.name), std::vector<uint8_t>(raw, raw + 156)) << c.name;
        EXPECT_EQ(0xAB, raw[156]) << "nothing past the record";
        // Nothing to compare: the call only has to return.
        m.table(c.index)._DllGetInfo(nullptr);
    }
    // Find gives the position in the module, not the id, so the MPEG-4 codec with id 5 is found at
    // 1.
    EXPECT_EQ(1, m.Find(kVCodecIdMpeg4));
    EXPECT_EQ(0, m.Find(kVCodecIdWmv9));
}

TEST(CodecInterface, ExportsCheckTheirArguments) {
    medley::CodecModule m;
    ASSERT_TRUE(m.Load(PixpipePath())) << m.error();
    // A null pointer is accepted and still gives 0, unlike in getInfo.
    EXPECT_EQ(0, m.getCount()(nullptr));
    int32_t count = -1;
    EXPECT_EQ(0, m.getCount()(&count));
    EXPECT_EQ(2, count);
    VCodecTable t;
    // The pattern and the copy reveal even a partly written table after a refused call.
    std::memset(&t, 0x5A, sizeof(t));
    const VCodecTable before = t;
    EXPECT_EQ(E_INVALIDARG, m.getInfo()(2, &t));
    EXPECT_EQ(0, std::memcmp(&before, &t, sizeof(t))) << "nothing written";
    EXPECT_EQ(E_INVALIDARG, m.getInfo()(1, nullptr));
    // Read as a signed number this index would be -1 and pass a plain check against 2, so the
    // comparison has to be unsigned.
    EXPECT_EQ(E_INVALIDARG, m.getInfo()(0xFFFFFFFFu, &t));
    EXPECT_EQ(0, m.getInfo()(0, &t));
}

TEST(CodecInterface, SlotsEightToThirteenAreEmptyAndSlotThreeIsShared) {
    medley::CodecModule m;
    ASSERT_TRUE(m.Load(PixpipePath())) << m.error();
    for (int i = 0; i < 2; ++i) {
        const VCodecTable& t = m.table(i);
        EXPECT_TRUE(t._DllGetInfo && t._DllEncOpen && t._DllEncode && t._DllEncReset && t._DllEncClose &&
                    t._DllDecOpen && t._DllDecode && t._DllDecClose);
        EXPECT_EQ(nullptr, t._DllDecEnableRender);
        EXPECT_EQ(nullptr, t._DllDecSetRenderMode);
        EXPECT_EQ(nullptr, t._DllDecReserved);
        EXPECT_EQ(nullptr, t._DllDecSetDestRect);
        EXPECT_EQ(nullptr, t.reserved12);
        EXPECT_EQ(nullptr, t.reserved13);
    }
    // Both tables point to one function, so a change to that reset reaches both codecs.
    EXPECT_EQ(m.table(0)._DllEncReset, m.table(1)._DllEncReset);
}

TEST(CodecInterface, NullHandlesAndFramesDoNothing) {
    medley::CodecModule m;
    ASSERT_TRUE(m.Load(PixpipePath())) << m.error();
    for (int i = 0; i < 2; ++i) {
        const VCodecTable& t = m.table(i);
        VCodecFrame f{};
        EXPECT_EQ(0, t._DllEncode(nullptr, &f));
        EXPECT_EQ(0, t._DllDecode(nullptr, &f, 0));
        EXPECT_EQ(1, t._DllEncReset(nullptr, 0, nullptr)) << "the software codecs' reset always says 1";
        // The close calls return nothing, so getting past them is the whole check.
        t._DllEncClose(nullptr);
        t._DllDecClose(nullptr);
        BITMAPINFOHEADER f420{};
        EXPECT_EQ(nullptr, t._DllEncOpen(nullptr, &f420));
        EXPECT_EQ(nullptr, t._DllDecOpen(nullptr, nullptr));
    }
}

TEST(CodecInterface, TheLoaderWantsAnAbsolutePathAndBothExports) {
    medley::CodecModule m;
    EXPECT_FALSE(m.Load("codecs/Kvpixpipe.so"));
    EXPECT_FALSE(m.Load(testpaths::BinDir("/codecs/NoSuchCodec.so")));
    // Corvalen is a library with another export, not a codec plug-in.
    EXPECT_FALSE(m.Load(testpaths::BinDir("/codecs/Corvalen.so")));
    // The same object has been through three refused loads, and none may leave it half loaded.
    EXPECT_FALSE(m.loaded());
}

}  // namespace

/*
 * Checks MD5 against known digests and checks the ways of computing it against each other: the
 * one-call hex string, the one-call binary digest, and the context that is initialised, fed in
 * pieces and then finished or folded to 32 bits.
 */
#include "base/md5digest.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(Md5Test, Rfc1321Suite) {
    const struct {
        const char* text;
        const char* digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MD5HexString(c.text), c.digest) << '"' << c.text << '"';
    }
    // A null text hashes like the empty one: the digest is that of the first case.
    EXPECT_EQ(MD5HexString(nullptr), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(Md5Test, SplitUpdateAcrossBlocksAndClear) {
    // 80 bytes fed in runs that straddle the 64-byte block boundary.
    const char* text = "12345678901234567890123456789012345678901234567890123456789012345678901234567890";
    MD5Context ctx;
    MD5Init(&ctx);
    MD5Update(&ctx, text, 13);
    // These 51 bytes join the 13 already fed and complete the first 64-byte block; the last 16 go
    // into the next one.
    MD5Update(&ctx, text + 13, 51);
    MD5Update(&ctx, text + 64, 16);
    unsigned char digest[16];
    MD5Final(digest, &ctx);
    unsigned char direct[16];
    MD5Digest(text, 80, direct);
    EXPECT_EQ(0, std::memcmp(digest, direct, 16));

    const MD5Context zero{};
    // memcmp looks at the whole object, so message or state bytes left anywhere in it fail the
    // test.
    EXPECT_EQ(0, std::memcmp(&ctx, &zero, sizeof(ctx))) << "the context is cleared after the final step";
}

TEST(Md5Test, Fold32XorsTheLittleEndianWords) {
    // MD5("abc") = 90015098 3cd24fb0 d6963f7d 28e17f72 (bytes); as little-endian
    // words 0x98500190, 0xb04fd23c, 0x7d3f96d6, 0x727fe128.
    MD5Context ctx;
    MD5Init(&ctx);
    MD5Update(&ctx, "abc", 3);
    // MD5Final is not called first: the fold takes the context straight after the last update.
    EXPECT_EQ(MD5Fold32(&ctx), 0x98500190u ^ 0xb04fd23cu ^ 0x7d3f96d6u ^ 0x727fe128u);
}

}  // namespace

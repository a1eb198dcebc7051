/*
 * Checks single DES and two- and three-key Triple DES against known answers and against each
 * other. Each test first sets up a context from its keys and then enciphers with it; several
 * decipher the result with the same context, which serves both directions. The block functions
 * work on exactly 8 bytes, while the buffer functions take a length and report the output size
 * through a pointer.
 */
#include "base/tripledes.h"

#include <gtest/gtest.h>

#include <cstring>

#include "base/testhex.h"

namespace {

TEST(DesTest, KnownAnswerAndInverse) {
    // FIPS 81 example: "Now is t" under 0123456789ABCDEF.
    DesContext ctx;
    ASSERT_EQ(DesSetKeyBoth(&ctx, HexBytes("0123456789ABCDEF").data()), 0);
    unsigned char out[8];
    unsigned char back[8];
    // Eight characters fill one DES block exactly; the literal's closing NUL is not part of it.
    DesEncryptBlock(&ctx, reinterpret_cast<const unsigned char*>("Now is t"), out);
    EXPECT_EQ(BytesHex(out, 8), "3FA40E8A984D4815");
    DesDecryptBlock(&ctx, out, back);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(back), 8), "Now is t");
}

TEST(DesTest, ParityBitsAreIgnored) {
    // Each byte's low bit is parity: flipping all of them keeps the key.
    const auto key = HexBytes("0123456789ABCDEF");
    auto flipped = key;
    // For example 0x01 becomes 0x00 and 0x23 becomes 0x22; the upper seven bits of each byte, 56
    // key bits in all, stay.
    for (auto& b : flipped) b ^= 1;
    DesContext a, b;
    DesSetKeyBoth(&a, key.data());
    DesSetKeyBoth(&b, flipped.data());
    const unsigned char plain[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    unsigned char outA[8], outB[8];
    DesEncryptBlock(&a, plain, outA);
    DesEncryptBlock(&b, plain, outB);
    EXPECT_EQ(BytesHex(outA, 8), BytesHex(outB, 8));

    uint32_t roundKeys[32], flippedKeys[32];
    DesSetKey(roundKeys, key.data());
    DesSetKey(flippedKeys, flipped.data());
    // Comparing the schedules themselves is stricter than one equal cipher block: all 32 words
    // must match.
    EXPECT_EQ(0, std::memcmp(roundKeys, flippedKeys, sizeof(roundKeys)));
}

TEST(TripleDesTest, ThreeKeyKnownAnswer) {
    // NIST SP 800-67 example: "The qufck brown fox jump".
    TripleDesContext ctx;
    TripleDesSetKey3(&ctx, HexBytes("0123456789ABCDEF").data(), HexBytes("23456789ABCDEF01").data(),
                     HexBytes("456789ABCDEF0123").data());
    const std::string plain = "The qufck brown fox jump";
    unsigned char out[24];
    int outLength = -1;
    // The return value stays 8 even for three blocks; the total size comes back in outLength.
    EXPECT_EQ(TripleDesEncryptBuffer(&ctx, reinterpret_cast<const unsigned char*>(plain.data()), 24, out, &outLength),
              8);
    EXPECT_EQ(outLength, 24);
    EXPECT_EQ(BytesHex(out, 24), "A826FD8CE53B855FCCE21C8112256FE668D5C05DD9B6B900");
    unsigned char back[24];
    TripleDesDecryptBuffer(&ctx, out, 24, back, &outLength);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(back), 24), plain);
}

TEST(TripleDesTest, TwoKeyKnownAnswer) {
    TripleDesContext ctx;
    TripleDesSetKey2(&ctx, HexBytes("0123456789ABCDEF").data(), HexBytes("23456789ABCDEF01").data());
    unsigned char out[24];
    int outLength = 0;
    TripleDesEncryptBuffer(&ctx, reinterpret_cast<const unsigned char*>("The qufck brown fox jump"), 24, out,
                           &outLength);
    EXPECT_EQ(BytesHex(out, 24), "C44862F70CF2FBDC9077D0909FA91B884CABD61FC58E0CBB");
}

TEST(TripleDesTest, EqualKeysAreSingleDes) {
    for (const char* keyHex : {"0123456789ABCDEF", "133457799BBCDFF1", "FEDCBA9876543210"}) {
        const auto key = HexBytes(keyHex);
        TripleDesContext triple;
        // Triple DES enciphers, deciphers and enciphers again, so with equal keys the middle step
        // undoes the first and one plain DES pass remains.
        TripleDesSetKey2(&triple, key.data(), key.data());
        DesContext single;
        DesSetKeyBoth(&single, key.data());
        const unsigned char plain[8] = {'N', 'o', 'w', ' ', 'i', 's', ' ', 't'};
        unsigned char a[8], b[8];
        TripleDesEncryptBlock(&triple, plain, a);
        DesEncryptBlock(&single, plain, b);
        EXPECT_EQ(BytesHex(a, 8), BytesHex(b, 8)) << keyHex;
        TripleDesDecryptBlock(&triple, a, b);
        EXPECT_EQ(0, std::memcmp(b, plain, 8));
    }
}

TEST(TripleDesTest, BufferRule) {
    TripleDesContext ctx;
    TripleDesSetKey2(&ctx, HexBytes("0123456789ABCDEF").data(), HexBytes("23456789ABCDEF01").data());
    const unsigned char data[9] = {'p', 'a', 's', 's', 'w', 'o', 'r', 'd', '1'};
    // The output grows to the next multiple of 8, so 9 bytes give 16 and 1 gives 8. Zero and
    // negative lengths count as empty: they return 0 and set outLength to 0.
    struct Case {
        int n;
        int result;
        int outLength;
    } cases[] = {{8, 8, 8}, {9, 8, 16}, {1, 8, 8}, {0, 0, 0}, {-5, 0, 0}};
    for (const auto& c : cases) {
        unsigned char out[16];
        std::memset(out, 0xAA, sizeof(out));
        int outLength = -1;
        EXPECT_EQ(TripleDesEncryptBuffer(&ctx, data, c.n, out, &outLength), c.result) << c.n;
        EXPECT_EQ(outLength, c.outLength) << c.n;
        if (c.outLength == 0) {
            EXPECT_EQ(out[0], 0xAA) << "nothing is written for n = " << c.n;
        }
    }

    // The short last block is padded with zero bytes: deciphering gives the
    // text followed by zeros.
    unsigned char out[16], back[16];
    int outLength = 0;
    TripleDesEncryptBuffer(&ctx, data, 9, out, &outLength);
    TripleDesDecryptBuffer(&ctx, out, 16, back, &outLength);
    EXPECT_EQ(outLength, 16);
    // This string ends at the first zero byte, back[9], so it relies on the padding; the loop
    // below checks the remaining bytes too.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(back)), "password1");
    for (int i = 9; i < 16; ++i) EXPECT_EQ(back[i], 0);
}

}  // namespace

/*
 * Checks RSA key generation, the layout of padded blocks and the raw operations without padding.
 * One key pair is generated for the whole suite and shared by the fixture's tests, so a test must
 * leave it unchanged. The order of the setup matters: the generator is attached and stirred, then
 * the primes are made, then the key is derived from them. Blocks sealed with one exponent are
 * opened with the other, and the raw operations expose the bytes in between.
 */
#include "base/rsa.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "base/randomgenerator.h"

namespace {

// One 1024-bit key pair for the whole suite.
class RsaTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_random = std::make_unique<GRAINLIB::CRandomGenerator>();
        s_rsa = std::make_unique<GRAINLIB::CRSA>();
        s_rsa->SetRandomGenerator(s_random.get());
        // Key generation fails on an unstirred pool, as a later test shows.
        s_random->Stir(static_cast<uint32_t>(std::rand()));
        int error = 0;
        ASSERT_EQ(s_rsa->GeneratePrimes(1024, 0x11, nullptr, nullptr, &error), 1);
        ASSERT_EQ(s_rsa->MakeKeyFromPrimes(0x11, &error), 1);
    }
    static void TearDownTestSuite() {
        // The key object goes first, because it was given a plain pointer to the generator.
        s_rsa.reset();
        s_random.reset();
    }
    static std::unique_ptr<GRAINLIB::CRandomGenerator> s_random;
    static std::unique_ptr<GRAINLIB::CRSA> s_rsa;
};
std::unique_ptr<GRAINLIB::CRandomGenerator> RsaTest::s_random;
std::unique_ptr<GRAINLIB::CRSA> RsaTest::s_rsa;

TEST_F(RsaTest, KeyPairIsConsistent) {
    const GRAINLIB::CRSA& rsa = *s_rsa;
    EXPECT_EQ(rsa.n().Bits(), 1024u);
    EXPECT_EQ(rsa.p().Bits(), 512u);
    EXPECT_EQ(rsa.q().Bits(), 512u);
    for (const CBigNumber* prime : {&rsa.p(), &rsa.q()}) {
        EXPECT_EQ(prime->PrimeTest(nullptr, nullptr), 0);
        CBigNumber pm1(*prime);
        pm1.SubWord(1);
        // e has an inverse modulo p - 1 only if they share no factor. 0x11 is the prime 17, so a
        // remainder other than 0 proves that.
        EXPECT_NE(pm1.ModWord(0x11), 0u) << "e must not divide p - 1";
        // e * d = 1 modulo p - 1 (and so modulo the lcm's factor).
        CBigNumber ed;
        ed.Mul(rsa.e(), rsa.d());
        EXPECT_EQ(ed.Mod(ed, pm1), 0);
        EXPECT_EQ(ed.CompareWord(1), 0);
    }
    CBigNumber pq;
    pq.Mul(rsa.p(), rsa.q());
    EXPECT_EQ(pq.Compare(rsa.n()), 0);
    // Either prime may be the smaller, so the roles are chosen by comparison. With 5 and 7, u
    // would be 3, since 3 * 5 = 15 leaves 1 modulo 7.
    const bool pSmaller = rsa.p().Compare(rsa.q()) < 0;
    CBigNumber up;
    up.Mul(rsa.u(), pSmaller ? rsa.p() : rsa.q());
    up.Mod(up, pSmaller ? rsa.q() : rsa.p());
    EXPECT_EQ(up.CompareWord(1), 0) << "u is the smaller prime's inverse modulo the larger";
}

TEST_F(RsaTest, TypeTwoBlockLayout) {
    // A 64-byte message in a 128-byte block leaves 128 - 64 - 5 = 59 pad bytes.
    std::vector<unsigned char> message(64);
    for (size_t i = 0; i < message.size(); ++i) message[i] = static_cast<unsigned char>('A' + i % 26);
    CBigNumber wrapped;
    ASSERT_EQ(s_rsa->PrivateEncrypt(wrapped, message.data(), 64), 0);

    std::vector<unsigned char> in(128), block(128);
    wrapped.ExtractBigBytes(in.data(), 128, 0);
    // The raw operation undoes the exponent but leaves the padding on, so the block can be checked
    // byte by byte.
    ASSERT_EQ(s_rsa->PublicRaw(in.data(), 128, block.data(), 128), 128);
    EXPECT_EQ(block[0], 0x00);
    EXPECT_EQ(block[1], 0x02);
    EXPECT_EQ(block[2], 64) << "length, low byte first";
    EXPECT_EQ(block[3], 0);
    // The header takes bytes 0 to 3, the padding 4 to 62, the zero separator 63 and the message 64
    // to 127.
    for (int i = 4; i < 4 + 59; ++i) EXPECT_EQ(block[i], 0xFF) << i;
    EXPECT_EQ(block[63], 0x00);
    EXPECT_EQ(0, std::memcmp(block.data() + 64, message.data(), 64));

    unsigned char opened[128];
    ASSERT_EQ(s_rsa->PublicDecrypt(opened, sizeof(opened), wrapped), 64);
    EXPECT_EQ(0, std::memcmp(opened, message.data(), 64));
    EXPECT_EQ(opened[64], 0) << "a NUL follows the message";

    EXPECT_EQ(s_rsa->PublicDecrypt(opened, 64, wrapped), GRAINLIB::CRSA::kErrorShortBuffer)
        << "the length plus its NUL must fit";
    CBigNumber unused;
    std::vector<unsigned char> tooLong(124);
    EXPECT_NE(s_rsa->PrivateEncrypt(unused, tooLong.data(), 124), 0) << "L + 5 must not exceed the block";
    // Header and separator take 5 bytes: 123 + 5 = 128 just fills the block and leaves no padding,
    // while 124 + 5 = 129 is too long.
    EXPECT_EQ(s_rsa->PrivateEncrypt(unused, tooLong.data(), 123), 0);
}

TEST_F(RsaTest, WrongBlockTypeIsReported) {
    // A type-1 block under the private exponent, opened as type 2.
    std::vector<unsigned char> block(128, 0x55);
    // A zero top byte keeps the number below the 1024-bit modulus, as the raw operation requires.
    block[0] = 0x00;
    block[1] = 0x01;
    block[2] = 4;
    block[3] = 0;
    // The separator at 123 leaves bytes 124 to 127 for the message, matching the length of 4, so
    // the type is what the call objects to.
    block[123] = 0;
    std::vector<unsigned char> raw(128);
    ASSERT_EQ(s_rsa->PrivateRaw(block.data(), 128, raw.data(), 128), 128);
    CBigNumber number;
    number.InsertBigBytes(raw.data(), 128, 0);
    unsigned char opened[16];
    EXPECT_EQ(s_rsa->PublicDecrypt(opened, sizeof(opened), number), GRAINLIB::CRSA::kErrorBlockType);
}

TEST_F(RsaTest, OtherPairingRoundTrips) {
    const unsigned char message[] = "the other pairing";
    CBigNumber sealed;
    // sizeof includes the NUL, so the opened bytes can be compared as a C string.
    ASSERT_EQ(s_rsa->PublicEncrypt(sealed, message, sizeof(message)), 0);
    unsigned char opened[64];
    ASSERT_EQ(s_rsa->PrivateDecrypt(opened, sizeof(opened), sealed), static_cast<int>(sizeof(message)));
    EXPECT_STREQ(reinterpret_cast<char*>(opened), "the other pairing");

    // Without the primes the private operation runs on d alone.
    GRAINLIB::CRSA noPrimes;
    noPrimes.n() = s_rsa->n();
    noPrimes.d() = s_rsa->d();
    // Cleared so that the text from the first decryption cannot pass for the result of the second.
    std::memset(opened, 0, sizeof(opened));
    ASSERT_EQ(noPrimes.PrivateDecrypt(opened, sizeof(opened), sealed), static_cast<int>(sizeof(message)));
    EXPECT_STREQ(reinterpret_cast<char*>(opened), "the other pairing");
}

TEST(RsaKeyGenerationTest, UnstirredPoolFailsInsteadOfLooping) {
    // An all-zero pool draws the same q as p every time.
    GRAINLIB::CRandomGenerator random;
    GRAINLIB::CRSA rsa;
    rsa.SetRandomGenerator(&random);
    int error = 0;
    EXPECT_EQ(rsa.GeneratePrimes(512, 0x11, nullptr, nullptr, &error), 0);
    EXPECT_EQ(error, -1);
}

TEST_F(RsaTest, TypeOnePaddingIsNonZeroEvenFromAnUnstirredPool) {
    GRAINLIB::CRandomGenerator unstirred;  // all zeros
    GRAINLIB::CRSA rsa;
    rsa.SetRandomGenerator(&unstirred);
    // The suite's key is borrowed, so only the source of the padding differs; e seals the block
    // and d opens it for inspection.
    rsa.n() = s_rsa->n();
    rsa.e() = s_rsa->e();
    rsa.d() = s_rsa->d();
    const unsigned char message[] = {'p', 'a', 'd'};
    CBigNumber sealed;
    ASSERT_EQ(rsa.PublicEncrypt(sealed, message, sizeof(message)), 0);
    std::vector<unsigned char> in(128), block(128);
    sealed.ExtractBigBytes(in.data(), 128, 0);
    ASSERT_EQ(rsa.PrivateRaw(in.data(), 128, block.data(), 128), 128);
    EXPECT_EQ(block[1], 1);
    // With 3 message bytes the padding runs from 4 to 123, the separator is at 124 and the message
    // at 125 to 127.
    for (unsigned i = 4; i < 128 - sizeof(message) - 1; ++i) EXPECT_NE(block[i], 0) << "padding byte " << i;
    EXPECT_EQ(block[128 - sizeof(message) - 1], 0);
    EXPECT_EQ(std::vector<unsigned char>(block.end() - 3, block.end()),
              std::vector<unsigned char>(message, message + 3));
}

TEST_F(RsaTest, RawOperationsRejectInputAboveTheModulus) {
    std::vector<unsigned char> ones(128, 0xFF), out(128);
    // 128 bytes of 0xFF are the largest 1024-bit number, which a product of two 512-bit primes
    // cannot reach.
    EXPECT_EQ(s_rsa->PublicRaw(ones.data(), 128, out.data(), 128), -1);
    // The four input bytes are small enough, but the 1024-bit modulus needs 128 bytes of output,
    // one more than offered.
    EXPECT_EQ(s_rsa->PrivateRaw(ones.data(), 4, out.data(), 127), -1) << "output shorter than the modulus";
}

}  // namespace

/*
 * Checks the Blowfish cipher against published test vectors in its single-block and chained modes,
 * then by encrypting and decrypting again. The known-answer tests pass through one helper that
 * works on hex text; the others use the class directly to look at in-place use, the initial
 * vector, the key length limit and the byte order of blocks. Bad key and buffer lengths have to
 * throw before any data is changed.
 */
#include "base/blowfishcipher.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/testhex.h"

namespace {

// Builds a new cipher for every call and encrypts the data in place. Lengths are in bytes, half
// the number of hex digits, and the data must be whole blocks of 8 bytes or Encrypt throws.
std::string EncryptHex(const std::string& keyHex, const std::string& plainHex, int mode,
                       const std::string& ivHex = "0000000000000000") {
    const auto key = HexBytes(keyHex);
    const auto iv = HexBytes(ivHex);
    auto data = HexBytes(plainHex);
    BlowfishCipher cipher(key.data(), static_cast<unsigned>(key.size()), iv.data());
    cipher.Encrypt(data.data(), static_cast<unsigned>(data.size()), mode);
    return BytesHex(data);
}

TEST(BlowfishTest, SchneierVectors) {
    const struct {
        const char* key;
        const char* plain;
        const char* cipher;
    } cases[] = {
        {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
        {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
        {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
        {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
        // Keys shorter than eight bytes are taken cyclically.
        {"F0", "FEDCBA9876543210", "F9AD597C49DB005E"},
        {"F0E1", "FEDCBA9876543210", "E91D21C1D961A6D6"},
    };
    // With F0 the single byte is repeated to fill the key schedule; with F0E1 the two bytes
    // alternate.
    for (const auto& c : cases) {
        EXPECT_EQ(EncryptHex(c.key, c.plain, BlowfishCipher::kModeECB), c.cipher) << c.key;
    }
}

// Eric Young's chained-mode vectors: "7654321 Now is the time for " and its
// NUL, zero padded to 32 bytes.
const char kChainKey[] = "0123456789ABCDEFF0E1D2C3B4A59687";
const char kChainIv[] = "FEDCBA9876543210";
const char kChainPlain[] = "37363534333231204E6F77206973207468652074696D6520666F722000000000";

TEST(BlowfishTest, ChainedModesKnownAnswers) {
    // 32 bytes are four blocks, so each result covers the step from the initial vector to the
    // first block and three steps from one block to the next.
    EXPECT_EQ(EncryptHex(kChainKey, kChainPlain, BlowfishCipher::kModeCBC, kChainIv),
              "6B77B4D63006DEE605B156E27403979358DEB9E7154616D959F1652BD5FF92CC");
    EXPECT_EQ(EncryptHex(kChainKey, kChainPlain, BlowfishCipher::kModeCFB, kChainIv),
              "E73214A2822139CAF26ECF6D2EB9E76E3DA3DE04D1517200519D57A6C3384ECE");
    // Any other mode value acts as ECB.
    EXPECT_EQ(EncryptHex(kChainKey, kChainPlain, 7, kChainIv),
              EncryptHex(kChainKey, kChainPlain, BlowfishCipher::kModeECB, kChainIv));
}

TEST(BlowfishTest, EveryModeRoundTripsInPlaceAndBetweenBuffers) {
    const auto key = HexBytes(kChainKey);
    const auto iv = HexBytes(kChainIv);
    const auto plain = HexBytes(kChainPlain);
    for (int mode : {0, 1, 2}) {
        BlowfishCipher cipher(key.data(), static_cast<unsigned>(key.size()), iv.data());
        std::vector<unsigned char> enciphered(plain.size());
        // The two-buffer form must leave the plaintext as it was, since it is compared again
        // below.
        cipher.Encrypt(plain.data(), enciphered.data(), static_cast<unsigned>(plain.size()), mode);
        std::vector<unsigned char> back(plain.size());
        cipher.Decrypt(enciphered.data(), back.data(), static_cast<unsigned>(back.size()), mode);
        EXPECT_EQ(back, plain) << "mode " << mode;
        // In place is the harder case for the chained modes: each encrypted block is still needed
        // to decrypt the next one, so it must be kept before being overwritten.
        cipher.Decrypt(enciphered.data(), static_cast<unsigned>(enciphered.size()), mode);
        EXPECT_EQ(enciphered, plain) << "in place, mode " << mode;
    }
}

TEST(BlowfishTest, EachCallStartsFromTheInitialVector) {
    const auto key = HexBytes(kChainKey);
    const auto iv = HexBytes(kChainIv);
    const auto plain = HexBytes(kChainPlain);
    BlowfishCipher cipher(key.data(), static_cast<unsigned>(key.size()), iv.data());
    std::vector<unsigned char> first(plain.size()), second(plain.size());
    cipher.Encrypt(plain.data(), first.data(), static_cast<unsigned>(plain.size()), BlowfishCipher::kModeCBC);
    // The object carries no chaining state from call to call. A long message therefore has to go
    // through in one call; split over two, its second part would start from the initial vector
    // again.
    cipher.Encrypt(plain.data(), second.data(), static_cast<unsigned>(plain.size()), BlowfishCipher::kModeCBC);
    EXPECT_EQ(first, second);
}

TEST(BlowfishTest, KeyBeyond56BytesIsIgnored) {
    std::vector<unsigned char> key(64);
    for (size_t i = 0; i < key.size(); ++i) key[i] = static_cast<unsigned char>(i * 7 + 1);
    // No initial vector is given; EncryptBlock and DecryptBlock work on a single block and don't
    // chain.
    BlowfishCipher full(key.data(), 64, nullptr);
    BlowfishCipher cut(key.data(), 56, nullptr);
    // With 55 bytes the key starts over one place earlier: the 56th byte used is key[0], which is
    // 1, instead of key[55], which is 55 * 7 + 1 = 386, cut to 130.
    BlowfishCipher shorter(key.data(), 55, nullptr);
    uint32_t l1 = 0x01234567, r1 = 0x89ABCDEF, l2 = l1, r2 = r1, l3 = l1, r3 = r1;
    full.EncryptBlock(&l1, &r1);
    cut.EncryptBlock(&l2, &r2);
    shorter.EncryptBlock(&l3, &r3);
    EXPECT_EQ(l1, l2);
    EXPECT_EQ(r1, r2);
    EXPECT_FALSE(l1 == l3 && r1 == r3) << "the 56th byte does count";
    full.DecryptBlock(&l1, &r1);
    EXPECT_EQ(l1, 0x01234567u);
    EXPECT_EQ(r1, 0x89ABCDEFu);
}

TEST(BlowfishTest, BlockWordsAreBigEndian) {
    const unsigned char bytes[8] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
    uint32_t left = 0, right = 0;
    // The first byte becomes the highest of the left word, whatever the byte order of the machine.
    BlowfishCipher::BytesToBlock(bytes, &left, &right);
    EXPECT_EQ(left, 0x01020304u);
    EXPECT_EQ(right, 0x05060708u);
    unsigned char back[8];
    BlowfishCipher::BlockToBytes(left, right, back);
    EXPECT_EQ(0, std::memcmp(back, bytes, 8));
}

TEST(BlowfishTest, BadLengthsThrowTheirTexts) {
    const unsigned char key[8] = {};
    try {
        BlowfishCipher cipher(key, 0, nullptr);
        // FAIL returns from the test rather than throwing, so the handler below can't catch it by
        // mistake.
        FAIL() << "no exception";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Incorrect key length");
    }
    BlowfishCipher cipher(key, 8, nullptr);
    // 12 is not a multiple of the block size, 0 is one but is refused as well, and 7 is less than
    // one block.
    for (unsigned n : {12u, 0u, 7u}) {
        // Made anew for each length, so that the check of data[0] always starts from 1.
        unsigned char data[16] = {1, 2, 3};
        try {
            cipher.Encrypt(data, n, BlowfishCipher::kModeECB);
            FAIL() << "no exception for " << n;
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), "Incorrect buffer length");
            EXPECT_EQ(data[0], 1) << "nothing is processed";
        }
        // Decryption has the same length rule, here in the two-buffer form with both pointers
        // equal.
        EXPECT_THROW(cipher.Decrypt(data, data, n, BlowfishCipher::kModeCBC), std::exception);
    }
}

}  // namespace

/*
 * Checks that password texts survive enciphering and deciphering, and pins the bytes that the
 * built-in key yields. A cipher starts with that key and keeps it until SetKeyText accepts
 * another. The result is compared with two-key Triple DES on the same keys, which ties the key
 * text and the padding to the plain cipher.
 */
#include "base/passwordcipher.h"

#include <gtest/gtest.h>

#include "base/testhex.h"

namespace {

TEST(PasswordCipherTest, DefaultKeyEnciphersAsStoredPasswordsExpect) {
    // Pinned: settings written by earlier builds hold exactly these bytes, so
    // a change of the built-in key or the padding would lose every password.
    CPasswordCipher cipher;
    const auto stored = cipher.Encipher("password1");
    EXPECT_EQ(BytesHex(stored), "4E85B962388E9412F7D6EA472259E1D7");
    EXPECT_EQ(cipher.Decipher(stored.data(), stored.size()), "password1");
    EXPECT_EQ(BytesHex(CPasswordCipher::DefaultKey(), CPasswordCipher::kKeySize), CPasswordCipher::DefaultKeyText());
}

TEST(PasswordCipherTest, LengthsAndPadding) {
    CPasswordCipher cipher;
    const struct {
        const char* text;
        // Sizes round up to a multiple of 8, and a text that fills its blocks gains no extra one:
        // 8 characters give 8 bytes, 9 give 16, and the last text's 27 give 32.
        size_t stored;
    } cases[] = {{"", 0}, {"a", 8}, {"12345678", 8}, {"123456789", 16}, {"a much longer password text", 32}};
    for (const auto& c : cases) {
        const auto bytes = cipher.Encipher(c.text);
        EXPECT_EQ(bytes.size(), c.stored) << c.text;
        EXPECT_EQ(cipher.Decipher(bytes.data(), bytes.size()), c.text);
    }
    EXPECT_TRUE(cipher.Encipher(nullptr).empty());
    // A null pointer gives an empty text even with a size of 8.
    EXPECT_EQ(cipher.Decipher(nullptr, 8), "");
}

TEST(PasswordCipherTest, KeyCanBeReplacedFromItsText) {
    CPasswordCipher cipher;
    const auto withDefault = cipher.Encipher("secret");

    // Refused in turn: too few digits, 32 characters with one that is not hex, and null.
    EXPECT_FALSE(cipher.SetKeyText("0123"));
    EXPECT_FALSE(cipher.SetKeyText("0123456789ABCDEF0123456789ABCDEG"));
    EXPECT_FALSE(cipher.SetKeyText(nullptr));
    EXPECT_EQ(cipher.Encipher("secret"), withDefault) << "a rejected text leaves the key alone";

    // 32 hex digits in either case make 16 bytes: the first 8 are the first DES key, the rest the
    // second.
    ASSERT_TRUE(cipher.SetKeyText("0123456789abcdef23456789ABCDEF01"));
    const auto withOther = cipher.Encipher("secret");
    EXPECT_NE(withOther, withDefault);
    EXPECT_EQ(cipher.Decipher(withOther.data(), withOther.size()), "secret");

    // Same as the two-key Triple DES of those keys.
    TripleDesContext ctx;
    TripleDesSetKey2(&ctx, HexBytes("0123456789ABCDEF").data(), HexBytes("23456789ABCDEF01").data());
    unsigned char expected[8];
    int outLength = 0;
    TripleDesEncryptBuffer(&ctx, reinterpret_cast<const unsigned char*>("secret"), 6, expected, &outLength);
    EXPECT_EQ(BytesHex(withOther), BytesHex(expected, 8));
}

}  // namespace

/*
 * Tests the reading of key text into a FileCipherKey, first from strings with ParseFileKeyText and
 * then from files with ReadPublicFileKey. The string parser fills in entries that the text lacks
 * from a base key, so the tests choose the base to decide whether a gap is filled or reported. The
 * file reader returns just the public half, and one test carries that half through to opening an
 * enciphered file. Failures are judged by a fragment of the error text.
 */
#include "base/filekeytext.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "velmora_test_paths.h"

namespace {

namespace fs = std::filesystem;

std::string TestKeyText() {
    std::ifstream in(testpaths::DataDir("/datafile_test_only.key"));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Searching for the newline before the name ties the match to the start of a line, and adding 1
// steps over that newline. The entry must therefore exist and must not be on the first line of the
// text.
std::string Field(const std::string& text, const std::string& name) {
    const size_t at = text.find("\n" + name + "=") + 1;
    return text.substr(at + name.size() + 1, text.find('\n', at) - at - name.size() - 1);
}

// Keeps the built-in masks but no numbers, so a text without a modulus or public exponent is
// reported instead of being completed from the built-in key.
GRAINLIB::FileCipherKey EmptyBase() {
    GRAINLIB::FileCipherKey base = GRAINLIB::DefaultFileCipherKey();
    base.modulus.clear();
    base.publicExponent.clear();
    return base;
}

class FileKeyFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::path(::testing::TempDir()) / "filekeytext_test";
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }
    std::string Write(const std::string& name, const std::string& text) {
        const fs::path path = m_dir / name;
        // Binary mode writes the text byte for byte, and the temporary stream is closed at the end
        // of the statement, before the path is handed out.
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }
    fs::path m_dir;
};

TEST(FileKeyTextTest, KnownKeyTextGivesItsFields) {
    const std::string text = TestKeyText();
    GRAINLIB::FileCipherKey key;
    std::string error;
    ASSERT_TRUE(GRAINLIB::ParseFileKeyText(text, EmptyBase(), &key, &error)) << error;
    EXPECT_EQ(key.modulus, Field(text, "modulus"));
    EXPECT_EQ(key.modulus.size(), 256u);
    EXPECT_EQ(key.publicExponent, "11");
    EXPECT_EQ(key.privateExponent, Field(text, "private-exponent"));
    EXPECT_EQ(key.sizeMask, 0xFC4EFC36u);
    EXPECT_EQ(key.keyTextMask, 0xA7);
}

TEST(FileKeyTextTest, SpacingCaseAndAbsentEntries) {
    const std::string text = TestKeyText();
    const std::string n = Field(text, "modulus");
    std::string lower = n;
    // The cast matters because tolower is undefined for negative values other than EOF.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    GRAINLIB::FileCipherKey key;
    std::string error;
    // Spaces and CR around names and values, lower-case digits, comments.
    ASSERT_TRUE(GRAINLIB::ParseFileKeyText("# c\r\n  modulus = " + lower + " \r\n\npublic-exponent=\t3\r\n",
                                           EmptyBase(), &key, &error))
        << error;
    // Lower-case digits come back in the case used by the key file, so keys can be compared as
    // plain strings.
    EXPECT_EQ(key.modulus, n);
    EXPECT_EQ(key.publicExponent, "3");
    EXPECT_TRUE(key.privateExponent.empty());
    // Masks absent: the base's, here the built-in ones.
    EXPECT_EQ(key.sizeMask, GRAINLIB::DefaultFileCipherKey().sizeMask);
    EXPECT_EQ(key.keyTextMask, GRAINLIB::DefaultFileCipherKey().keyTextMask);

    // With the built-in key as base, a text of masks alone keeps its numbers.
    ASSERT_TRUE(
        GRAINLIB::ParseFileKeyText("size-mask=1\nkey-text-mask=0\n", GRAINLIB::DefaultFileCipherKey(), &key, &error))
        << error;
    // The key still held the test modulus from the parse above, so this also shows that the result
    // is built from the base and not from what the output held before.
    EXPECT_EQ(key.modulus, GRAINLIB::DefaultFileCipherKey().modulus);
    EXPECT_EQ(key.sizeMask, 1u);
    // A mask of 0 is accepted; XOR with it leaves the digits as they are.
    EXPECT_EQ(key.keyTextMask, 0);
}

TEST(FileKeyTextTest, BadTextsAreRejectedWithoutEchoingValues) {
    const std::string text = TestKeyText();
    const std::string n = "modulus=" + Field(text, "modulus") + "\n";
    const std::string e = "public-exponent=11\n";
    const std::string d = Field(text, "private-exponent");
    // Numbers are hexadecimal and each text is meant to break one rule. 100000000 has nine digits
    // and exceeds a 32-bit mask; the exponent 100000001 is odd, so its size alone is at fault,
    // while 10 is 16 and even. The text masks 41 and 30 are the codes of the digits A and 0, which
    // XOR would turn into zero bytes. The line numbers in the reasons count from 1.
    const struct {
        const char* what;
        std::string text;
        const char* reason;  // a part of the error text
    } cases[] = {
        {"no modulus", e, "no modulus"},
        {"no public exponent", n, "no public-exponent"},
        {"empty text", "", "no modulus"},
        {"not hexadecimal", n + "public-exponent=1G\n", "line 2"},
        {"empty value", n + "public-exponent=\n", "not hexadecimal"},
        {"no equals sign", n + e + "modulus\n", "line 3"},
        {"unknown entry", n + e + "salt=00\n", "unknown entry"},
        {"a value pasted alone", n + e + d + "\n", "unknown entry"},
        {"oversized size mask", n + e + "size-mask=100000000\n", "too long"},
        {"oversized text mask", n + e + "key-text-mask=100\n", "too long"},
        {"text mask that hides a digit", n + e + "key-text-mask=41\n", "key-text-mask"},
        {"text mask of the digit 0", n + e + "key-text-mask=30\n", "key-text-mask"},
        {"short modulus", "modulus=" + std::string(120, 'F') + "\n" + e, "modulus"},
        {"even modulus", "modulus=" + Field(text, "modulus").substr(0, 255) + "0\n" + e, "modulus"},
        {"exponent one", n + "public-exponent=1\n", "public-exponent"},
        {"even exponent", n + "public-exponent=10\n", "public-exponent"},
        {"exponent over 32 bits", n + "public-exponent=100000001\n", "public-exponent"},
    };
    for (const auto& c : cases) {
        GRAINLIB::FileCipherKey key;
        // A marker value: a failed parse must leave the output key alone, not half filled.
        key.modulus = "untouched";
        std::string error;
        // The private exponent is appended to every case, so each error message has the chance to
        // leak it.
        EXPECT_FALSE(GRAINLIB::ParseFileKeyText(c.text + "private-exponent=" + d + "\n", EmptyBase(), &key, &error))
            << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(key.modulus, "untouched") << c.what;
        // Looking for the first 16 digits also catches a message that quotes a shortened value.
        EXPECT_EQ(error.find(d.substr(0, 16)), std::string::npos) << c.what << ": the private exponent is never echoed";
    }
}

TEST_F(FileKeyFileTest, PublicHalfFromAKeyFileOpensFilesOfItsPair) {
    const std::string full = TestKeyText();
    GRAINLIB::FileCipherKey pair;
    std::string error;
    ASSERT_TRUE(GRAINLIB::ParseFileKeyText(full, EmptyBase(), &pair, &error)) << error;

    // The whole key file is accepted; its private half is dropped.
    GRAINLIB::FileCipherKey publicHalf;
    ASSERT_TRUE(GRAINLIB::ReadPublicFileKey(Write("full.key", full), &publicHalf, &error)) << error;
    EXPECT_TRUE(publicHalf.privateExponent.empty());
    EXPECT_EQ(publicHalf.modulus, pair.modulus);
    // This is the mask from the key file, so the file's masks travel along with the public
    // numbers.
    EXPECT_EQ(publicHalf.sizeMask, 0xFC4EFC36u);

    // A file enciphered with the pair opens with the public half read back.
    const std::string plain = Write("plain.xml", "<root><ProductName>Velmora</ProductName></root>");
    const std::string sealed = (m_dir / "config.data").string();
    // Writing needs the private exponent, so the pair is used here and the public half only for
    // reading.
    GRAINLIB::CFileEncrypt writer(pair);
    const std::u16string wideSource(plain.begin(), plain.end()), wideTarget(sealed.begin(), sealed.end());
    ASSERT_TRUE(writer.Encrypt(wideSource.c_str(), wideTarget.c_str(), nullptr, 0));
    GRAINLIB::CFileEncrypt reader(publicHalf);
    char* back = nullptr;
    ASSERT_EQ(reader.DecryptToMemory(wideTarget.c_str(), &back, nullptr, 0), 47u);
    EXPECT_STREQ(back, "<root><ProductName>Velmora</ProductName></root>");
    std::free(back);

    // And not with the built-in key.
    GRAINLIB::CFileEncrypt builtIn;
    // The buffer was just freed; resetting the pointer lets the check below prove that a failed
    // read leaves it null.
    back = nullptr;
    EXPECT_EQ(builtIn.DecryptToMemory(wideTarget.c_str(), &back, nullptr, 0), 0u);
    EXPECT_EQ(back, nullptr);
}

TEST_F(FileKeyFileTest, UnusableKeyFilesAreRefused) {
    const std::string full = TestKeyText();
    fs::create_directories(m_dir / "folder.key");
    // The oversized file is a long comment followed by a valid key, so nothing but its size can be
    // refused. In the last case the literal is split after \x7f because a hex escape takes in all
    // hex digits that follow and would swallow the E.
    const struct {
        const char* what;
        std::string path;
        const char* reason;
    } cases[] = {
        {"missing file", (m_dir / "absent.key").string(), "not found"},
        {"empty path", "", "not found"},
        {"a folder", (m_dir / "folder.key").string(), "not a regular file"},
        {"too large", Write("big.key", "# " + std::string(70 * 1024, 'x') + "\n" + full), "too large"},
        // The client has no built-in numbers to fall back on here.
        {"masks only", Write("masks.key", "size-mask=1\n"), "no modulus"},
        {"private exponent only", Write("private.key", "private-exponent=" + Field(full, "private-exponent") + "\n"),
         "no modulus"},
        {"not a key file",
         Write("garbage.key",
               "\x7f"
               "ELF\x01\x02"),
         "unknown entry"},
    };
    for (const auto& c : cases) {
        GRAINLIB::FileCipherKey key;
        std::string error;
        EXPECT_FALSE(GRAINLIB::ReadPublicFileKey(c.path, &key, &error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
}

}  // namespace

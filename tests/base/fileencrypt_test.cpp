/*
 * Pins down the enciphered file format and the behaviour of CFileEncrypt around it. A file starts
 * with a masked plaintext size and a key length, followed by the wrapped key text, the check-block
 * length and the enciphered data. Most tests build a file with the fixture's Encipher, which uses
 * the full test key, and read it with Decipher, which defaults to the public half; others call
 * CFileEncrypt directly for in-place work, check blocks and size estimates. Both keys are loaded
 * once for the suite and shared, while each test gets its own directory.
 */
#include "base/fileencrypt.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/blowfishcipher.h"
#include "base/rsa.h"
#include "datafile/datafilecipher.h"
#include "velmora_test_paths.h"

namespace {

namespace fs = std::filesystem;
using GRAINLIB::CFileEncrypt;
using GRAINLIB::FileCipherKey;
using GRAINLIB::FileCipherResult;

// Widens character by character without decoding, so it is right for ASCII paths only.
std::u16string Wide(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Deterministic bytes that include zeros and every other value.
std::string Plaintext(size_t size) {
    std::string text(size, '\0');
    uint32_t x = 0x12345678;
    for (auto& c : text) {
        // Unsigned arithmetic wraps at 32 bits by definition. The byte is taken from the top
        // because the low bits of such a generator repeat after a short period.
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(x >> 24);
    }
    return text;
}

// Reads a little-endian word: bytes 10 01 00 00 give 0x110, or 272. Going through unsigned char
// keeps bytes of 0x80 and above from being sign-extended into the higher bits. The caller must
// make sure that four bytes exist at the offset.
uint32_t Word(const std::string& bytes, size_t at) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
           static_cast<uint32_t>(b[3]) << 24;
}

// The inverse of Word: the lowest byte goes first, and the string keeps its length.
void SetWord(std::string* bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) (*bytes)[at + i] = static_cast<char>(value >> (8 * i));
}

class FileEncryptTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite. The public copy is made after the key is read
    // and differs from it only in the emptied private exponent.
    static void SetUpTestSuite() {
        std::string error;
        ASSERT_TRUE(datafile::ReadKeyFile(testpaths::DataDir("/datafile_test_only.key"), &s_key, &error)) << error;
        s_public = s_key;
        s_public.privateExponent.clear();
    }

    void SetUp() override {
        // The test's name is part of the directory, so tests of this fixture do not meet each
        // other's files.
        m_dir = fs::path(::testing::TempDir()) /
                (std::string("filecipher_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::string Path(const std::string& name) const { return (m_dir / name).string(); }

    // Enciphers `plain` with the build-time tool into "<name>" and returns its path.
    std::string Encipher(const std::string& plain, const std::string& name = "out.data") {
        // The source stays on disk as "<name>.plain"; the space estimate test uses it again.
        const std::string source = Path(name + ".plain");
        WriteBytes(source, plain);
        std::string error;
        // EXPECT rather than ASSERT, since the fatal form returns without a value and does not
        // compile in a function that returns a string.
        EXPECT_TRUE(datafile::EncipherDataFile(source, Path(name), s_key, &error)) << error;
        return Path(name);
    }

    // Deciphers as the client does; *result gets the reason.
    static bool Decipher(const std::string& path, std::string* plain, FileCipherResult* result,
                         const FileCipherKey& key = s_public, const void* extra = nullptr, unsigned extraLength = 0) {
        // The default key argument is evaluated at each call, so it sees s_public as filled in by
        // SetUpTestSuite.
        CFileEncrypt reader(key);
        char* out = nullptr;
        const std::u16string wide = Wide(path);
        const unsigned size = reader.DecryptToMemory(wide.c_str(), &out, extra, extraLength);
        *result = reader.LastResult();
        // The result code decides, not the size, because a size of 0 is also what an empty
        // plaintext gives.
        if (*result != FileCipherResult::kOk) {
            EXPECT_EQ(size, 0u);
            EXPECT_EQ(out, nullptr) << "the output is not touched on failure";
            std::free(out);
            return false;
        }
        EXPECT_NE(out, nullptr);
        // The buffer holds one byte more than the reported size, a terminating zero. The caller
        // owns the buffer and releases it with free.
        EXPECT_EQ(out[size], '\0');
        plain->assign(out, size);
        std::free(out);
        return true;
    }

    static FileCipherKey s_key;
    static FileCipherKey s_public;
    fs::path m_dir;
};
FileCipherKey FileEncryptTest::s_key;
FileCipherKey FileEncryptTest::s_public;

TEST_F(FileEncryptTest, LayoutAndRoundTrip) {
    // Data is padded up to a multiple of 16: 100 bytes take 7 * 16 = 112, and 65537 take one full
    // chunk of 65536 plus 16 for the single byte left over. An empty plaintext has no data at all.
    const struct {
        size_t plain;
        size_t data;
    } cases[] = {
        {0, 0},
        {1, 16},
        {100, 112},
        {65535, 65536},
        {65536, 65536},  // one whole chunk takes exactly its size
        {65537, 65536 + 16},
        {2 * 65536 + 5, 2 * 65536 + 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plain);
        const std::string plain = Plaintext(c.plain);
        const std::string file = ReadBytes(Encipher(plain));
        ASSERT_GE(file.size(), 12u);
        // XOR with the same mask undoes the masking, and what appears is the exact plaintext size,
        // not the padded one.
        EXPECT_EQ(Word(file, 0) ^ s_key.sizeMask, c.plain);
        const uint32_t keyLength = Word(file, 4);
        EXPECT_GE(keyLength, 1u);
        // The wrapped key is a number below the 1024-bit modulus written in hexadecimal, hence at
        // most 256 digits.
        EXPECT_LE(keyLength, 256u);
        EXPECT_EQ(Word(file, 8 + keyLength), 0u) << "no check block";
        EXPECT_EQ(file.size(), 12 + keyLength + c.data);

        std::string back;
        FileCipherResult result;
        ASSERT_TRUE(Decipher(Path("out.data"), &back, &result)) << GRAINLIB::FileCipherResultText(result);
        EXPECT_EQ(back, plain);
    }
}

TEST_F(FileEncryptTest, WrappedKeyAndChunksFollowTheFormat) {
    // Read one file by hand, the way any reader of the format must.
    const std::string plain = Plaintext(100);
    const std::string file = ReadBytes(Encipher(plain));
    const uint32_t keyLength = Word(file, 4);
    std::string wrapped = file.substr(8, keyLength);
    for (char& c : wrapped) c = static_cast<char>(c ^ s_key.keyTextMask);

    GRAINLIB::CRSA rsa;
    ASSERT_EQ(rsa.n().FromHexString(s_key.modulus.c_str()), 1);
    ASSERT_EQ(rsa.e().FromHexString(s_key.publicExponent.c_str()), 1);
    CBigNumber number;
    ASSERT_EQ(number.FromHexString(wrapped.c_str()), 1) << "upper-case hexadecimal after unmasking";
    std::vector<unsigned char> in(128), block(128);
    // The number is laid out at the full width of 128 bytes, so a wrapped key with fewer than 256
    // digits still puts every field of the block at its fixed offset.
    number.ExtractBigBytes(in.data(), 128, 0);
    ASSERT_EQ(rsa.PublicRaw(in.data(), 128, block.data(), 128), 128);
    EXPECT_EQ(block[0], 0);
    EXPECT_EQ(block[1], 2);
    // The length is stored low byte first. The block adds up as 2 marker bytes, 2 length bytes, 59
    // pad bytes, 1 zero and 64 digits, 128 in all.
    EXPECT_EQ(block[2] | block[3] << 8, 64) << "a 64-digit key text";
    for (int i = 4; i < 63; ++i) ASSERT_EQ(block[i], 0xFF) << "59 pad bytes, at " << i;
    EXPECT_EQ(block[63], 0);
    const std::string keyText(reinterpret_cast<char*>(block.data() + 64), 64);

    CBigNumber prime;
    ASSERT_EQ(prime.FromHexString(keyText.c_str()), 1);
    // Letter case matters here because the characters themselves are the Blowfish key, not the 32
    // bytes they spell.
    EXPECT_EQ(keyText.find_first_of("abcdef"), std::string::npos);
    EXPECT_EQ(prime.Bits(), 256u);
    EXPECT_EQ(prime.PrimeTest(nullptr, nullptr), 0) << "the key text is a fresh 256-bit prime";

    // With a check-block length of 0 the data begins right after the 12 header bytes and the
    // wrapped key. The last 12 of the 112 bytes are padding and stay out of the comparison.
    std::vector<unsigned char> data(file.begin() + 12 + keyLength, file.end());
    ASSERT_EQ(data.size(), 112u);
    BlowfishCipher blowfish(reinterpret_cast<const unsigned char*>(keyText.data()), 64, nullptr);
    blowfish.Decrypt(data.data(), 112, BlowfishCipher::kModeECB);
    EXPECT_EQ(std::string(data.begin(), data.begin() + 100), plain);
}

// A round trip cannot notice a change made alike to the writing and the reading side; a stored
// file can.
TEST_F(FileEncryptTest, CheckedInSampleStillReads) {
    // Made once with the tool; guards the format against silent change.
    const std::string dir = testpaths::DataDir();
    std::string back;
    FileCipherResult result;
    ASSERT_TRUE(Decipher(dir + "/datafile_sample.data", &back, &result)) << GRAINLIB::FileCipherResultText(result);
    EXPECT_EQ(back, ReadBytes(dir + "/datafile_sample.xml"));

    // The client's own key pair does not open a file made with another.
    EXPECT_FALSE(Decipher(dir + "/datafile_sample.data", &back, &result, GRAINLIB::DefaultFileCipherKey()));
    EXPECT_EQ(result, FileCipherResult::kBadKey);
}

TEST_F(FileEncryptTest, CheckBlock) {
    const std::string plain = Plaintext(300);
    WriteBytes(Path("plain"), plain);
    const std::string extra = Plaintext(70010);  // two chunks: the second holds bytes 65536 to 70009
    CFileEncrypt writer(s_key);
    ASSERT_TRUE(writer.Encrypt(Wide(Path("plain")).c_str(), Wide(Path("checked.data")).c_str(), extra.data(),
                               static_cast<unsigned>(extra.size())));
    const std::string file = ReadBytes(Path("checked.data"));
    // The check data is padded like the plaintext: 65536 plus 4474 rounded up to 4480 makes 70016.
    // The length word keeps the unpadded 70010.
    EXPECT_EQ(file.size(), 12 + Word(file, 4) + 70016 + 304) << "70010 rounds up to 70016, 300 to 304";
    EXPECT_EQ(Word(file, 8 + Word(file, 4)), 70010u);

    std::string back;
    FileCipherResult result;
    ASSERT_TRUE(Decipher(Path("checked.data"), &back, &result, s_public, extra.data(), 70010));
    EXPECT_EQ(back, plain);

    std::string altered = extra;
    // Offset 65600 lies 64 bytes into the second chunk, so a comparison that stopped after the
    // first would miss it.
    altered[65600] ^= 1;
    EXPECT_FALSE(Decipher(Path("checked.data"), &back, &result, s_public, altered.data(), 70010));
    EXPECT_EQ(result, FileCipherResult::kCheckMismatch);
    EXPECT_FALSE(Decipher(Path("checked.data"), &back, &result, s_public, nullptr, 0));
    EXPECT_EQ(result, FileCipherResult::kCheckMismatch);

    // The opposite case: the caller expects check data, but the file carries none. That is a
    // mismatch too, not something to ignore.
    Encipher(plain, "unchecked.data");
    EXPECT_FALSE(Decipher(Path("unchecked.data"), &back, &result, s_public, extra.data(), 5));
    EXPECT_EQ(result, FileCipherResult::kCheckMismatch);
}

TEST_F(FileEncryptTest, DamagedFilesAreRejected) {
    const std::string good = ReadBytes(Encipher(Plaintext(100)));
    const uint32_t keyLength = Word(good, 4);
    // The good file with one word or one byte changed.
    auto withWord = [&](size_t at, uint32_t value) {
        std::string b = good;
        SetWord(&b, at, value);
        return b;
    };
    auto withByte = [&](size_t at, char value) {
        std::string b = good;
        b[at] = value;
        return b;
    };
    // The expected codes also fix the order of the checks. Six bytes hold a size field of 100,
    // which is not below the file size, so the header is blamed before the missing key length.
    // Flipping 0x10 through the mask turns 100 into 116, which needs 128 data bytes where 112
    // exist. Changing the lowest bit of a wrapped digit may give another digit ('2' to '3') or
    // none ('A' to '@'); both end as a bad key.
    const struct {
        const char* what;
        std::string bytes;
        FileCipherResult result;
    } cases[] = {
        {"empty file", "", FileCipherResult::kBadLength},
        {"header cut short", good.substr(0, 3), FileCipherResult::kBadLength},
        {"size field not below the file size", good.substr(0, 6), FileCipherResult::kBadHeader},
        {"last chunk cut by a block", good.substr(0, good.size() - 16), FileCipherResult::kBadLength},
        {"last chunk cut by a byte", good.substr(0, good.size() - 1), FileCipherResult::kBadLength},
        {"a block appended", good + std::string(16, 'x'), FileCipherResult::kBadLength},
        {"size field points past its padding", withWord(0, Word(good, 0) ^ 0x10), FileCipherResult::kBadLength},
        {"size field beyond the file", withWord(0, 0x7FFFFFFF ^ s_key.sizeMask), FileCipherResult::kBadHeader},
        {"key length 257", withWord(4, 257), FileCipherResult::kBadHeader},
        {"key length 0", withWord(4, 0), FileCipherResult::kBadHeader},
        {"wrapped key altered", withByte(8 + keyLength / 2, static_cast<char>(good[8 + keyLength / 2] ^ 0x01)),
         FileCipherResult::kBadKey},
        {"wrapped key not hexadecimal", withByte(8, static_cast<char>('G' ^ s_key.keyTextMask)),
         FileCipherResult::kBadKey},
        {"check-block length added", withWord(8 + keyLength, 16), FileCipherResult::kCheckMismatch},
    };
    for (const auto& c : cases) {
        WriteBytes(Path("damaged.data"), c.bytes);
        std::string back;
        FileCipherResult result;
        EXPECT_FALSE(Decipher(Path("damaged.data"), &back, &result)) << c.what;
        EXPECT_EQ(result, c.result) << c.what << ": " << GRAINLIB::FileCipherResultText(result);
    }

    FileCipherResult result;
    std::string back;
    EXPECT_FALSE(Decipher(Path("missing.data"), &back, &result));
    EXPECT_EQ(result, FileCipherResult::kOpenFailed);
    CFileEncrypt reader;
    char* out = nullptr;
    EXPECT_EQ(reader.DecryptToMemory(nullptr, &out, nullptr, 0), 0u);
    EXPECT_EQ(reader.LastResult(), FileCipherResult::kBadArgument);
}

TEST_F(FileEncryptTest, EmptyPlaintextIsASuccess) {
    Encipher("");
    CFileEncrypt reader(s_public);
    char* out = nullptr;
    // The return value 0 looks the same as a failure; the result code and the non-null buffer tell
    // them apart.
    EXPECT_EQ(reader.DecryptToMemory(Wide(Path("out.data")).c_str(), &out, nullptr, 0), 0u);
    EXPECT_EQ(reader.LastResult(), FileCipherResult::kOk);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out[0], '\0');
    std::free(out);
}

TEST_F(FileEncryptTest, InPlaceTwiceAndBack) {
    const std::string original = Plaintext(70000);
    const std::string path = Path("file.bin");
    WriteBytes(path, original);
    CFileEncrypt cipher(s_key);
    const std::u16string wide = Wide(path);
    // A null target replaces the source. The second pass treats the first output as plain data,
    // adding another layer: with 256-digit wrapped keys, 70000 bytes become 70268 and then 70540.
    // Two decipherings must peel the layers off again.
    ASSERT_TRUE(cipher.Encrypt(wide.c_str(), nullptr, nullptr, 0));
    ASSERT_TRUE(cipher.Encrypt(wide.c_str(), nullptr, nullptr, 0));
    EXPECT_NE(ReadBytes(path), original);
    ASSERT_TRUE(cipher.DecryptFile(wide.c_str(), nullptr, nullptr, 0));
    ASSERT_TRUE(cipher.DecryptFile(wide.c_str(), nullptr, nullptr, 0));
    EXPECT_EQ(ReadBytes(path), original);
    EXPECT_FALSE(fs::exists(path + ".bak"));

    // A target naming the source itself also works in place.
    ASSERT_TRUE(cipher.Encrypt(wide.c_str(), wide.c_str(), nullptr, 0));
    ASSERT_TRUE(cipher.DecryptFile(wide.c_str(), nullptr, nullptr, 0));
    EXPECT_EQ(ReadBytes(path), original);
}

TEST_F(FileEncryptTest, FailedInPlaceDecipherLeavesTheSource) {
    const std::string good = ReadBytes(Encipher(Plaintext(1000)));
    const std::string path = Path("cut.data");
    // 1000 bytes are padded to 1008, and cutting 16 leaves 992, so the length check must fail
    // without the source being replaced.
    const std::string cut = good.substr(0, good.size() - 16);
    WriteBytes(path, cut);
    CFileEncrypt cipher(s_public);
    EXPECT_FALSE(cipher.DecryptFile(Wide(path).c_str(), nullptr, nullptr, 0));
    EXPECT_EQ(ReadBytes(path), cut);
    EXPECT_FALSE(fs::exists(path + ".bak"));
}

TEST_F(FileEncryptTest, DecipherIntoATarget) {
    // The second chunk is partial, so the output must be cut at the true size of 65836 and not at
    // the padded 65840.
    const std::string plain = Plaintext(65536 + 300);
    Encipher(plain);
    CFileEncrypt cipher(s_public);
    ASSERT_TRUE(cipher.DecryptFile(Wide(Path("out.data")).c_str(), Wide(Path("plain.out")).c_str(), nullptr, 0));
    EXPECT_EQ(ReadBytes(Path("plain.out")), plain);
}

TEST_F(FileEncryptTest, ClientKeyCannotEncipher) {
    WriteBytes(Path("plain"), "<root/>");
    CFileEncrypt client;
    EXPECT_TRUE(GRAINLIB::DefaultFileCipherKey().privateExponent.empty());
    EXPECT_FALSE(client.Encrypt(Wide(Path("plain")).c_str(), Wide(Path("out.data")).c_str(), nullptr, 0));
    EXPECT_EQ(client.LastResult(), FileCipherResult::kNoPrivateKey);
    // The missing private key has to be noticed before a target file is created.
    EXPECT_FALSE(fs::exists(Path("out.data")));
}

TEST_F(FileEncryptTest, EstimatedSpaceCoversTheFile) {
    const std::string path = Encipher(Plaintext(5000));
    CFileEncrypt cipher(s_public);
    const unsigned estimate =
        cipher.EstimateEncryptedSize(Wide(Path("out.data.plain")).c_str(), Wide(Path("new.data")).c_str(), 40);
    // The 40 check bytes count as 48 after padding, and 8192 is a fixed extra. With a 256-digit
    // wrapped key the file has 12 + 256 + 5008 = 5276 bytes; adding 48 gives 5324, so 5632 + 8192
    // = 13824 is the smallest estimate that passes both checks.
    EXPECT_GE(estimate, fs::file_size(path) + 48 + 8192);
    EXPECT_EQ((estimate - 8192) % 512, 0u) << "whole sectors";
    // An estimate of 0 stands for a source that cannot be measured.
    EXPECT_EQ(cipher.EstimateEncryptedSize(Wide(Path("missing")).c_str(), Wide(Path("x")).c_str(), 0), 0u);
}

}  // namespace

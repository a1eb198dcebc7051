// The compression jobs' routines: round trips at the block edges, the modes,
// and the failures that must not pass as success (a source that cannot be
// read, a truncated stream, output past its cap, a full disk, a stop).
#include "gzipjob.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

using namespace kvreelplay;

namespace {

// Gives each test a new directory of its own, so the tests can reuse names such as "src" without
// seeing each other's files.
class GzipJob : public ::testing::Test {
protected:
    void SetUp() override {
        std::string templ = ::testing::TempDir() + "gzipjobXXXXXX";
        ASSERT_NE(mkdtemp(&templ[0]), nullptr);
        // Set only once the directory exists, because TearDown deletes everything below this path.
        dir = templ;
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    std::string Path(const char* name) const { return dir + "/" + name; }
    // The stream is a temporary and closes at the end of the statement, so the bytes are on file
    // before the next routine opens it. Binary mode keeps them unchanged.
    static void Write(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // A file that cannot be opened reads as an empty string, so the checks compare with the
    // expected content.
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The same seed gives the same bytes on every run, so a failure can be repeated. Even
    // positions hold letters from "a" to "g", odd ones the low byte of a random number.
    static std::string Random(size_t n, unsigned seed) {
        std::mt19937 gen(seed);
        std::string s(n, '\0');
        // Half text, half noise, so both compressible and not.
        for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i % 2 ? gen() : 'a' + i % 7);
        return s;
    }

    std::string dir;
};

}  // namespace

TEST_F(GzipJob, FilesRoundTripAcrossBlockEdges) {
    // Lengths just below, at and just above one block, where a read loop could lose or repeat a
    // byte, and an exact multiple that ends on a block edge. Zero is left out because a result of
    // 0 means failure; the failure test covers the empty file.
    const size_t sizes[] = {1,     100, kGzipBlockBytes - 1, kGzipBlockBytes, kGzipBlockBytes + 1, 3 * kGzipBlockBytes,
                            200000};
    for (size_t size : sizes) {
        const std::string data = Random(size, static_cast<unsigned>(size));
        Write(Path("src"), data);
        // Mode 1 compresses. The return value is the size of the file written, which is compared
        // with the real file below.
        const uint32_t packed = compressFile(Path("src").c_str(), Path("src.gz").c_str(), 1, nullptr);
        ASSERT_NE(packed, 0u) << size;
        const std::string gz = Read(Path("src.gz"));
        EXPECT_EQ(packed, gz.size()) << size;
        ASSERT_GE(gz.size(), 2u);
        // A gzip stream starts with 1F 8B. The cast is needed because char may be signed, and 0x8B
        // would then compare as a negative number.
        EXPECT_EQ(static_cast<uint8_t>(gz[0]), 0x1F);
        EXPECT_EQ(static_cast<uint8_t>(gz[1]), 0x8B);
        EXPECT_EQ(decompressFile(Path("src.gz").c_str(), Path("out").c_str(), 1, nullptr), size) << size;
        EXPECT_EQ(Read(Path("out")), data) << size;
    }
}

TEST_F(GzipJob, ModesAndMissingArguments) {
    Write(Path("src"), "twelve bytes");
    std::atomic<uint32_t> clear{0};
    // Mode 0 copies the bytes unchanged in both routines and returns their count, 12 here. A stop
    // flag that stays at zero must not disturb the job, and a null flag is accepted as well.
    EXPECT_EQ(compressFile(Path("src").c_str(), Path("copy").c_str(), 0, &clear), 12u);
    EXPECT_EQ(Read(Path("copy")), "twelve bytes");
    EXPECT_EQ(decompressFile(Path("src").c_str(), Path("copy2").c_str(), 0, &clear), 12u);
    EXPECT_EQ(Read(Path("copy2")), "twelve bytes");
    // Modes other than 0 and 1 are refused, and so is a missing path; both give 0.
    EXPECT_EQ(compressFile(Path("src").c_str(), Path("x").c_str(), 2, nullptr), 0u);
    EXPECT_EQ(decompressFile(Path("src").c_str(), Path("x").c_str(), 2, nullptr), 0u);
    EXPECT_EQ(compressFile(nullptr, Path("x").c_str(), 1, nullptr), 0u);
    EXPECT_EQ(decompressFile(Path("src").c_str(), nullptr, 1, nullptr), 0u);
}

TEST_F(GzipJob, FailuresAreNeverReportedAsSuccess) {
    const std::string data = Random(100000, 7);
    Write(Path("src"), data);
    ASSERT_NE(compressFile(Path("src").c_str(), Path("src.gz").c_str(), 1, nullptr), 0u);
    const std::string gz = Read(Path("src.gz"));
    Write(Path("cut.gz"), gz.substr(0, gz.size() / 2));
    std::string badCheck = gz;
    // A gzip stream ends with four bytes of CRC and four of length, so this changes the first CRC
    // byte. The data itself still unpacks in full, and only the final check can reveal the damage.
    badCheck[gz.size() - 8] ^= 0x55;  // the trailer's CRC
    Write(Path("badcheck.gz"), badCheck);
    Write(Path("empty"), "");
    // Compressing an empty file succeeds, since the gzip head and trailer alone have a size.
    // Unpacking it yields 0 bytes, which cannot be told from a failure and is listed as one below.
    ASSERT_NE(compressFile(Path("empty").c_str(), Path("empty.gz").c_str(), 1, nullptr), 0u);
    ASSERT_EQ(::mkdir(Path("folder").c_str(), 0700), 0);
    // Raised before the jobs begin, so they must give up even though source and target are in
    // order.
    std::atomic<uint32_t> stop{1};

    // The routines run while this table is filled, in the order of the rows; the loop afterwards
    // only compares their results. Each row writes to an output name of its own.
    const struct {
        const char* name;
        uint32_t result;
    } cases[] = {
        // A source that cannot be read through: nothing short travels.
        {"compress a folder", compressFile(Path("folder").c_str(), Path("f.gz").c_str(), 1, nullptr)},
        {"compress a missing file", compressFile(Path("none").c_str(), Path("n.gz").c_str(), 1, nullptr)},
        {"copy a folder", compressFile(Path("folder").c_str(), Path("f2").c_str(), 0, nullptr)},
        {"compress into a missing folder", compressFile(Path("src").c_str(), Path("none/x.gz").c_str(), 1, nullptr)},
        {"compress stopped", compressFile(Path("src").c_str(), Path("s.gz").c_str(), 1, &stop)},
        {"decompress a cut stream", decompressFile(Path("cut.gz").c_str(), Path("o1").c_str(), 1, nullptr)},
        {"decompress a stream with a bad check",
         decompressFile(Path("badcheck.gz").c_str(), Path("o8").c_str(), 1, nullptr)},
        {"decompress to nothing", decompressFile(Path("empty.gz").c_str(), Path("o2").c_str(), 1, nullptr)},
        {"decompress past the cap", decompressFile(Path("src.gz").c_str(), Path("o3").c_str(), 1, nullptr, 99999)},
        {"decompress stopped", decompressFile(Path("src.gz").c_str(), Path("o4").c_str(), 1, &stop)},
        {"decompress a missing file", decompressFile(Path("none").c_str(), Path("o5").c_str(), 1, nullptr)},
        {"decompress into a missing folder",
         decompressFile(Path("src.gz").c_str(), Path("none/o6").c_str(), 1, nullptr)},
    };
    for (const auto& c : cases) EXPECT_EQ(c.result, 0u) << c.name;
    // Exactly at the cap is fine.
    EXPECT_EQ(decompressFile(Path("src.gz").c_str(), Path("o7").c_str(), 1, nullptr, 100000), 100000u);
}

TEST_F(GzipJob, AFullDiskFailsTheJob) {
    // This Linux device can be opened for writing, but every write to it fails as if the disk were
    // full. Systems without it skip the test.
    if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
    Write(Path("src"), Random(5000, 3));
    ASSERT_NE(compressFile(Path("src").c_str(), Path("src.gz").c_str(), 1, nullptr), 0u);
    // With so little data, buffered output may report the error only when it is flushed or closed,
    // so those results have to count too. The three calls cover unpacking, packing and plain
    // copying.
    EXPECT_EQ(decompressFile(Path("src.gz").c_str(), "/dev/full", 1, nullptr), 0u);
    EXPECT_EQ(compressFile(Path("src").c_str(), "/dev/full", 1, nullptr), 0u);
    EXPECT_EQ(compressFile(Path("src").c_str(), "/dev/full", 0, nullptr), 0u);
}

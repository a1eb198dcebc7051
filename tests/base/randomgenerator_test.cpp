#include "base/randomgenerator.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/bignumber.h"

namespace {

TEST(RandomGeneratorTest, ForcedBits) {
    GRAINLIB::CRandomGenerator random;
    random.Stir(12345);
    for (int i = 0; i < 50; ++i) {
        CBigNumber n;
        ASSERT_EQ(random.GetRandomNumber(n, 256, 0xC0, 1), 0);
        EXPECT_EQ(n.Bits(), 256u);
        CBigNumber top(n);
        top.ShiftRight(254);
        EXPECT_EQ(top.CompareWord(3), 0) << "bits 255 and 254";
        EXPECT_EQ(n.LowWord() & 1, 1u);
    }
    // Bit counts that are not whole bytes put the pattern across two bytes.
    for (unsigned bits : {257u, 13u, 9u}) {
        CBigNumber n;
        ASSERT_EQ(random.GetRandomNumber(n, bits, 0xC0, 1), 0);
        EXPECT_EQ(n.Bits(), bits);
        n.ShiftRight(bits - 2);
        EXPECT_EQ(n.CompareWord(3), 0) << bits;
    }
}

TEST(RandomGeneratorTest, StirChangesThePoolAndSeedFileKeepsIt) {
    // A name of this process's own: test runs of several build folders share
    // the temporary folder.
    const std::string path = ::testing::TempDir() + "/random_seed." + std::to_string(getpid()) + ".bin";
    std::remove(path.c_str());
    std::vector<unsigned char> saved;
    {
        GRAINLIB::CRandomGenerator random;
        EXPECT_EQ(random.LoadSeedFile(path.c_str()), 0) << "no file yet";
        const std::vector<unsigned char> before(random.Pool(), random.Pool() + 1024);
        random.Stir(0xDEADBEEF);
        const std::vector<unsigned char> after(random.Pool(), random.Pool() + 1024);
        EXPECT_NE(before, after);
        saved = after;
    }  // the destructor writes the pool to the seed file
    {
        GRAINLIB::CRandomGenerator again;
        EXPECT_EQ(again.LoadSeedFile(path.c_str()), 1);
        EXPECT_EQ(again.Status(), 100);
        EXPECT_EQ(std::vector<unsigned char>(again.Pool(), again.Pool() + 1024), saved);
    }  // and so does this one, before the file is removed
    std::remove(path.c_str());
}

}  // namespace

// Freed heap memory handed back: tens of megabytes freed in small blocks
// below one block still in use stay with the process until they are handed
// back, now or after a delay (the end of a meeting).
#include "shell/freedmemory.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QObject>
#include <cstdlib>
#include <memory>
#include <vector>

#include "support/eventwait.h"

namespace {

// The process's resident anonymous memory, in kB.
long residentAnonKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("RssAnon:")) return line.mid(8).trimmed().split(' ').front().toLong();
    return -1;
}

constexpr long kFreedKb = 48 * 1024;

// Frees kFreedKb in 4 kB blocks, each written so that it is resident, with
// the last block kept: the freed pages lie below it, where freeing alone does
// not give them back. Returns the kept block.
std::unique_ptr<char[]> freeBelowAKeptBlock() {
    std::vector<char*> blocks;
    for (long i = 0; i < kFreedKb / 4; ++i) {
        char* block = new char[4000];
        for (int j = 0; j < 4000; j += 512) block[j] = static_cast<char>(j);
        blocks.push_back(block);
    }
    std::unique_ptr<char[]> kept(new char[4000]);
    kept[0] = 1;
    for (char* block : blocks) delete[] block;
    return kept;
}

class FreedMemoryTest : public ::testing::Test {
protected:
    void SetUp() override {
#if defined(__SANITIZE_ADDRESS__) || !defined(__GLIBC__)
        GTEST_SKIP() << "the sanitizer's heap or another C library keeps freed memory its own way";
#endif
        // Whatever earlier tests freed goes back first.
        FreedMemory::giveBack();
    }
};

}  // namespace

TEST_F(FreedMemoryTest, GiveBackReturnsTheFreedPages) {
    const std::unique_ptr<char[]> kept = freeBelowAKeptBlock();
    const long held = residentAnonKb();
    ASSERT_TRUE(FreedMemory::giveBack());
    const long after = residentAnonKb();
    EXPECT_GT(held - after, kFreedKb / 2) << "held " << held << " kB, after " << after << " kB";
}

TEST_F(FreedMemoryTest, GiveBackLaterWaitsAndNeedsItsContext) {
    // Its context gone: nothing runs.
    {
        auto gone = std::make_unique<QObject>();
        FreedMemory::giveBackLater(gone.get(), 0);
    }
    const std::unique_ptr<char[]> kept = freeBelowAKeptBlock();
    const long held = residentAnonKb();
    QCoreApplication::processEvents();
    EXPECT_LT(held - residentAnonKb(), kFreedKb / 2) << "handed back without a context";

    QObject context;
    FreedMemory::giveBackLater(&context, 50);
    EXPECT_LT(held - residentAnonKb(), kFreedKb / 2) << "handed back before the delay";
    EXPECT_TRUE(testsupport::WaitUntil([&] { return held - residentAnonKb() > kFreedKb / 2; }, 5000))
        << "held " << held << " kB, now " << residentAnonKb() << " kB";
}

// Freed heap memory handed back: tens of megabytes freed in small blocks
// below one block still in use stay with the process until they are handed
// back, now or after a delay (the end of a meeting). And the heaps kept to a
// few however many threads allocate at once.
#include "shell/freedmemory.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <QCoreApplication>
#include <QFile>
#include <QObject>
#include <QPixmap>
#include <QPixmapCache>
#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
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

// The heaps the C library has, from its own report.
int heapCount() {
    char* text = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&text, &size);
    if (!out) return -1;
    malloc_info(0, out);
    fclose(out);
    int heaps = 0;
    for (const char* at = text; (at = strstr(at, "<heap nr=")) != nullptr; ++at) ++heaps;
    free(text);
    return heaps;
}

// Sixteen threads allocating at the same time; the heaps there are then,
// less those there were before.
int newHeapsForSixteenThreads() {
    const int before = heapCount();
    std::mutex mu;
    std::condition_variable cv;
    int allocated = 0;
    bool done = false;
    std::vector<std::thread> threads;
    for (int i = 0; i < 16; ++i) {
        threads.emplace_back([&] {
            std::unique_ptr<char[]> block(new char[1000]);
            block[0] = 1;
            std::unique_lock<std::mutex> lock(mu);
            ++allocated;
            cv.notify_all();
            cv.wait(lock, [&] { return done; });
        });
    }
    int heaps = 0;
    {
        std::unique_lock<std::mutex> lock(mu);
        cv.wait(lock, [&] { return allocated == 16; });
        heaps = heapCount();
        done = true;
        cv.notify_all();
    }
    for (std::thread& t : threads) t.join();
    return heaps - before;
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

// The pictures the windows of a meeting drew are cached under keys that
// never come again.
TEST_F(FreedMemoryTest, GiveBackLaterEmptiesThePictureCache) {
    QPixmap picture(64, 64);
    picture.fill(Qt::red);
    const QPixmapCache::Key key = QPixmapCache::insert(picture);
    QObject context;
    FreedMemory::giveBackLater(&context, 0);
    QPixmap found;
    ASSERT_TRUE(QPixmapCache::find(key, &found));
    EXPECT_TRUE(testsupport::WaitUntil([&] { return !QPixmapCache::find(key, &found); }, 5000));
}

// In a process of its own: the heaps the test program made before stay.
TEST_F(FreedMemoryTest, ThreadsShareTheLimitedHeaps) {
    EXPECT_EXIT(
        {
            const int before = heapCount();
            const bool limited = FreedMemory::limitHeaps(2);
            const int added = newHeapsForSixteenThreads();
            fprintf(stderr, "%d heaps before, %d added\n", before, added);
            std::exit(limited && added <= std::max(0, 2 - before) ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// In a process of its own, as the size the C library picks moves one way: a
// large block freed below a small one in use is handed back at once, even
// after a larger block was freed.
TEST_F(FreedMemoryTest, LargeBlocksAreHandedBackWhenFreed) {
    EXPECT_EXIT(
        {
            const bool mapped = FreedMemory::mapLargeBlocks(128 * 1024);
            // Left alone, the C library would take this size for the next
            // blocks from the heap.
            delete[] new char[8 << 20];
            char* large = new char[4 << 20];
            std::fill(large, large + (4 << 20), 'x');
            std::unique_ptr<char[]> kept(new char[64]);
            kept[0] = 1;
            const long held = residentAnonKb();
            delete[] large;
            const long after = residentAnonKb();
            fprintf(stderr, "held %ld kB, after %ld kB\n", held, after);
            std::exit(mapped && held - after > 3 * 1024 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

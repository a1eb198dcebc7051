#include "shell/freedmemory.h"

#include <QPixmapCache>
#include <QTimer>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace FreedMemory {

#if defined(__GLIBC__)

bool giveBack() {
    // Every heap, not only the main one: whole free pages in the middle of a
    // heap go back too, not just the free end.
    malloc_trim(0);
    return true;
}

bool limitHeaps(int heaps) { return mallopt(M_ARENA_MAX, heaps) == 1; }

bool mapLargeBlocks(int bytes) { return mallopt(M_MMAP_THRESHOLD, bytes) == 1; }

#else

bool giveBack() { return false; }
bool limitHeaps(int) { return false; }
bool mapLargeBlocks(int) { return false; }

#endif

void giveBackLater(QObject* context, int delayMs) {
    QTimer::singleShot(delayMs, context, [] {
        QPixmapCache::clear();
        giveBack();
    });
}

}  // namespace FreedMemory

#include "shell/freedmemory.h"

#include <QPixmapCache>
#include <QTimer>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace FreedMemory {

bool giveBack() {
#if defined(__GLIBC__)
    // Every heap, not only the main one: whole free pages in the middle of a
    // heap go back too, not just the free end.
    malloc_trim(0);
    return true;
#else
    return false;
#endif
}

bool limitHeaps(int heaps) {
#if defined(__GLIBC__)
    return mallopt(M_ARENA_MAX, heaps) == 1;
#else
    Q_UNUSED(heaps);
    return false;
#endif
}

bool mapLargeBlocks(int bytes) {
#if defined(__GLIBC__)
    return mallopt(M_MMAP_THRESHOLD, bytes) == 1;
#else
    Q_UNUSED(bytes);
    return false;
#endif
}

void giveBackLater(QObject* context, int delayMs) {
    QTimer::singleShot(delayMs, context, [] {
        QPixmapCache::clear();
        giveBack();
    });
}

}  // namespace FreedMemory

// Freed heap memory handed back to the system. The C library keeps the pages
// of freed blocks for later allocations; after a meeting (its windows, video
// buffers and the whiteboard's pages, freed on the UI thread and on the media
// threads, each with heaps of their own) that is tens of megabytes the client
// holds at home for nothing.
#pragma once

class QObject;

namespace FreedMemory {

// Hands back every whole free page of every heap now; false where the C
// library cannot.
bool giveBack();

// Keeps the threads started from now on to `heaps` heaps in all. The C
// library otherwise gives threads heaps of their own, up to eight per core;
// the media threads of each meeting left theirs part used, a megabyte or so
// more held at home after every meeting. False where it cannot.
bool limitHeaps(int heaps);

// Gives every block of `bytes` or more pages of its own, handed back as soon
// as it is freed. The C library otherwise raises that size to the largest
// block freed so far: after the first video frames were freed, frame-sized
// blocks came from the heaps, and their pages stayed there after the
// meeting. False where it cannot.
bool mapLargeBlocks(int bytes);

// Once `delayMs` have passed, when the deletions the caller deferred have
// run: empties the picture cache, then hands back as giveBack does; nothing
// if `context` is gone by then. The style sheets' pictures are cached under
// keys of the icons of the windows that drew them, which never come again
// once the windows are gone (about 70 kB a meeting, up to the cache's
// 10 MB).
void giveBackLater(QObject* context, int delayMs);

}  // namespace FreedMemory

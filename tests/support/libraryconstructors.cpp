// Linked into every program of a sanitizer build. What the shared libraries
// allocate in their constructors, before main, is theirs, not a leak of
// ours: GLib's first quark table is one, which GLib stops pointing to once a
// program has made 2048 quarks (GStreamer does). Short (frame-pointer) stacks
// stop inside GLib, so no suppression can name the constructor. A program's
// preinit functions run before any library's constructor, and its own
// constructors after all of them.
#include <sanitizer/lsan_interface.h>

namespace {

void StopCountingLeaks() { __lsan_disable(); }

__attribute__((constructor)) void StartCountingLeaks() { __lsan_enable(); }

}  // namespace

__attribute__((section(".preinit_array"), used)) static void (*const kStopCountingLeaks)() = StopCountingLeaks;

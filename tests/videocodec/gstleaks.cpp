// Under LeakSanitizer: once GStreamer has started, a block that GLib
// allocates in its library constructor (before main) is no longer
// referenced; it is the system's, not ours. Full stacks are needed for the
// suppression to see the constructor.
extern "C" const char* __lsan_default_options() { return "fast_unwind_on_malloc=0"; }
extern "C" const char* __lsan_default_suppressions() { return "leak:_dl_init\n"; }

// Targets that build widgets make fontconfig load its caches, which it keeps
// to the end of the process; that memory is the system's, not ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

// Targets that build widgets make fontconfig load its caches, which it keeps
// to the end of the process; that memory is the system's, not ours. So is
// what GLib's own load-time constructor allocates (targets that decode
// through GStreamer load it).
//
// Qt 5.15's JSON parser leaks on some malformed objects (a repeated key whose
// value is an object or array, among others), with stacks that end inside
// QtCore. Targets whose only use of Qt is that parser ignore QtCore's own
// leaks; a leak made by our code has our frames above Qt's and still shows.
#ifdef VELMORA_FUZZ_QTCORE_LEAKS_ARE_QTS
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libglib-2.0.so\nleak:libQt5Core.so\n";
}
#else
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libglib-2.0.so\n"; }
#endif

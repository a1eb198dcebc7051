// Under LeakSanitizer: Qt's platform plug-in keeps its screens, cursor and
// event dispatcher to the end of the process, and the X platform's D-Bus and
// font caches do the same; Qt Quick keeps its pixmap cache and the GL driver
// its render state; those are Qt's and the system's, not ours. GLib drops
// the quark table it allocates as it loads once GStreamer's many names
// outgrow it (on purpose: readers take it without a lock).
// Full stacks are needed for the suppressions to match inside Qt.
extern "C" const char* __lsan_default_options() { return "fast_unwind_on_malloc=0"; }
extern "C" const char* __lsan_default_suppressions() {
    return "leak:QGuiApplicationPrivate::createPlatformIntegration\n"
           "leak:QGuiApplicationPrivate::createEventDispatcher\n"
           "leak:libdbus-1.so\n"
           "leak:libQt5DBus.so\n"
           "leak:libfontconfig.so\n"
           "leak:QQuickPixmap::load\n"
           "leak:QSGRenderer::renderScene\n"
           "leak:QSGRenderContext::textureForFactory\n"
           "leak:libGLX_mesa.so\n"
           "leak:swrast_dri.so\n"
           "leak:_dl_init\n";
}

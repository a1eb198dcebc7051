// Under LeakSanitizer: Qt's platform plug-in keeps its screens, cursor and
// event dispatcher to the end of the process, and the X platform's D-Bus and
// font caches do the same; Qt Quick keeps its pixmap cache and the GL driver
// its render state; once GStreamer has started, a block GLib allocates in its
// library constructor (before main) is no longer referenced; those are Qt's
// and the system's, not ours.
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

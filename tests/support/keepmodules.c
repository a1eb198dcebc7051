/* Preloaded under the sanitizers into the programs of the real-X road tests.
 * The GL driver is unloaded when the display closes, and with it the only
 * pointers to the render state it allocated: LeakSanitizer then reports that
 * state as leaked, from frames it can no longer name. Keeping every loaded
 * module mapped to the end of the process keeps those roots visible (and the
 * frames of a real finding named). */
int dlclose(void* handle) {
    (void)handle;
    return 0;
}

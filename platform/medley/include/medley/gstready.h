// GStreamer for the media components: cameras, screens, codecs and media
// files. Started on first use, never when the module is merely loaded, so
// that a process that never touches a device pays nothing for it.
#pragma once

namespace medley {

// Starts GStreamer once for the process, on the calling thread, and tells
// whether it runs; false when it cannot start (no plug-ins), and callers then
// keep to their test sources. Any thread; the first call may read the
// plug-in registry from disk, so a UI-thread caller asks once at start-up of
// a device list, not per frame. GStreamer is never shut down: threads of its
// own may run until the process ends.
bool GstReady();

}  // namespace medley

/*
 * Starts GStreamer once per process on the first caller's thread: call_once makes simultaneous
 * callers wait for that one attempt, and its outcome, failure included, is what later calls get.
 */
#include "medley/gstready.h"

#include <gst/gst.h>

#include <mutex>
#include <string>

#include "platform/debugout.h"

namespace medley {

bool GstReady() {
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] {
        GError* error = nullptr;
        ready = gst_init_check(nullptr, nullptr, &error) != FALSE;
        if (!ready) {
            const std::string line = std::string("GStreamer did not start: ") + (error ? error->message : "no reason");
            platform::OutputDebugString(line.c_str());
            g_clear_error(&error);
        }
    });
    return ready;
}

}  // namespace medley

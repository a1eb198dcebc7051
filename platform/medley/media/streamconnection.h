// What a record or playback stream of the sound server stands on: a
// connection of its own, on a threaded main loop of its own, so that a
// stream never waits on another's server calls.
#pragma once

#include <pulse/pulseaudio.h>

namespace medley {

struct StreamConnection {
    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    pa_stream* stream = nullptr;  // made by the owner once the context is ready

    // Connects (never autospawning the server) and starts the loop's thread;
    // onState runs there with data. False when no connection can be begun.
    bool Open(const char* threadName, pa_context_notify_cb_t onState, void* data);
    // Closes the stream and the connection and joins the loop's thread.
    // Never from the loop's own thread.
    void Close();
};

}  // namespace medley

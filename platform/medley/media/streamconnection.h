// What a record or playback stream of the sound server stands on: a
// connection of its own, on a threaded main loop of its own, so that a
// stream never waits on another's server calls.
#pragma once

#include <pulse/pulseaudio.h>

#include <functional>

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

    // Tells failed (once, on the loop's thread) when the stream or the
    // connection fails before Close; the owner calls these from its context
    // callback and once the stream exists.
    std::function<void()> failed;
    bool told = false;
    void ContextChanged(pa_context* c);
    void WatchStream();
    // For an owner that keeps a stream state callback of its own.
    void StreamChanged(pa_stream* s);
};

}  // namespace medley

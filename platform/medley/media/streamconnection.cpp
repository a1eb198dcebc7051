/*
 * Begins and ends one libpulse connection with its loop thread, and passes on its failure. Open
 * runs first; the owner's context callback then makes the stream and calls WatchStream, and Close
 * takes everything down again. ContextChanged and StreamChanged both lead to Tell, which keeps one
 * flag for the two.
 */
#include "streamconnection.h"

namespace medley {

bool StreamConnection::Open(const char* threadName, pa_context_notify_cb_t onState, void* data) {
    loop = pa_threaded_mainloop_new();
    if (!loop) return false;
    pa_threaded_mainloop_set_name(loop, threadName);
    context = pa_context_new(pa_threaded_mainloop_get_api(loop), "Velmora");
    if (context) {
        pa_context_set_state_callback(context, onState, data);
        if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0 &&
            pa_threaded_mainloop_start(loop) >= 0)
            return true;
        pa_context_unref(context);
        context = nullptr;
    }
    pa_threaded_mainloop_free(loop);
    loop = nullptr;
    return false;
}

namespace {
// The flag is set before the call, so a stream and a context that fail one after the other give
// one report.
void Tell(StreamConnection* s) {
    if (s->told || !s->failed) return;
    s->told = true;
    s->failed();
}
}  // namespace

void StreamConnection::ContextChanged(pa_context* c) {
    const pa_context_state_t state = pa_context_get_state(c);
    if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED) Tell(this);
}

void StreamConnection::WatchStream() {
    pa_stream_set_state_callback(
        stream, [](pa_stream* s, void* self) { static_cast<StreamConnection*>(self)->StreamChanged(s); }, this);
}

void StreamConnection::StreamChanged(pa_stream* s) {
    if (pa_stream_get_state(s) == PA_STREAM_FAILED) Tell(this);
}

void StreamConnection::Close() {
    if (!loop) return;
    // Callbacks are cleared under the loop's lock, so the disconnects below are not taken for
    // failures.
    pa_threaded_mainloop_lock(loop);
    if (stream) {
        pa_stream_set_state_callback(stream, nullptr, nullptr);
        pa_stream_set_read_callback(stream, nullptr, nullptr);
        pa_stream_set_write_callback(stream, nullptr, nullptr);
        pa_stream_disconnect(stream);
        pa_stream_unref(stream);
        stream = nullptr;
    }
    pa_context_set_state_callback(context, nullptr, nullptr);
    pa_context_disconnect(context);
    pa_context_unref(context);
    context = nullptr;
    // Stopping joins the loop's thread, which may need this lock to finish: holding it would
    // deadlock.
    pa_threaded_mainloop_unlock(loop);
    pa_threaded_mainloop_stop(loop);
    pa_threaded_mainloop_free(loop);
    loop = nullptr;
}

}  // namespace medley

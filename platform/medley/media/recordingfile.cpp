#include "medley/recordingfile.h"

#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>

#include "medley/gstready.h"
#include "platform/debugout.h"

namespace medley {

namespace {

constexpr int kTestWidth = 640;
constexpr int kTestHeight = 480;
// How long the closing thread waits for the encoders to drain.
constexpr auto kDrainTime = std::chrono::seconds(10);
// How long a recording stopped at once waits for each stream's first coded
// block: a track without one makes the whole file unplayable.
constexpr auto kFirstBlockTime = std::chrono::seconds(5);
// What a sound-only recording that got no sound at all holds instead.
constexpr GstClockTime kShortestSound = 100 * GST_MSECOND;
// How late the sound's blocks may reach the file's writer.
constexpr GstClockTime kSoundLatency = 100 * GST_MSECOND;

bool HasElement(const char* name) {
    GstElementFactory* factory = gst_element_factory_find(name);
    if (!factory) return false;
    gst_object_unref(factory);
    return true;
}

// How long a test holds each pipeline's start (SlowRecordingStarts).
std::atomic<int> g_startHoldMs{0};

void Trace(const std::string& line) { platform::OutputDebugString(("Recording: " + line + "\n").c_str()); }

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    char* text = g_strdup_vprintf(format, args);
    va_end(args);
    std::string out(text);
    g_free(text);
    return out;
}

// The sizes x264 accepts for 4:2:0 pictures.
int Even(int value) { return std::max(2, value & ~1); }

}  // namespace

struct RecordingFile::Impl {
    GstElement* pipeline = nullptr;
    GstElement* audioSrc = nullptr;
    GstElement* videoSrc = nullptr;
    GstElement* silence = nullptr;
    RecordingSetup setup;
    std::string encoders;  // the elements in use, for the log

    // What the pipeline's threads report: the end of the file or an error.
    std::mutex busLock;
    std::condition_variable busChanged;
    bool ended = false;
    bool failed = false;
    std::string error;

    // Sound timing and the paused spans; WriteAudio comes from the device's
    // thread, pause and resume from the recorder's.
    std::mutex lock;
    bool paused = false;
    uint64_t samples = 0;
    GstClockTime anchor = GST_CLOCK_TIME_NONE;
    // How far the recording has reached its encoders, in stream time (paused
    // spans left out): the pictures where there are pictures (on a loaded
    // machine the sound can run a second ahead of them), else the sound.
    std::atomic<uint64_t> reached{0};
    // Where the recording was stopped, in stream time, once it is: beside
    // the screen the pipeline goes on until the closing thread ends its
    // streams (seconds later when it is busy with another file or the
    // machine is loaded), the silence runs on until its end reaches it, and
    // the sound may lead the pictures by kSoundLatency. The encoders take
    // nothing that starts from here on.
    std::atomic<uint64_t> stopAt{GST_CLOCK_TIME_NONE};
    // One encoder's input, seen on its streaming thread only.
    struct EncoderInput {
        Impl* impl = nullptr;
        bool timeline = false;    // its blocks tell how far the recording reached
        bool keepStamps = false;  // its encoder garbles the times: kept in stamps
        // Its encoder has coded a block (set on the encoder's output).
        std::atomic<bool> coded{false};
    };
    EncoderInput inputs[2];
    // The encoders that have not coded a block yet (under busLock): each
    // is given what it needs for one, however soon the recording stops, as
    // a track without a sample makes the whole file unplayable (an encoder
    // that has taken a single short block may code nothing at its end).
    int streamsWithoutBlock = 0;

    // The MPEG-4 Part 2 encoder's output times and segment are garbage in
    // this GStreamer's FFmpeg wrapper; it gives one picture out per picture
    // in (no B-frames), so each takes its input's time and segment.
    std::mutex stampLock;
    std::deque<GstClockTime> stamps;
    GstSegment segment;

    ~Impl() {
        if (pipeline) {
            gst_element_set_state(pipeline, GST_STATE_NULL);
            gst_bus_set_sync_handler(GST_ELEMENT_BUS(pipeline), nullptr, nullptr, nullptr);
        }
        if (audioSrc) gst_object_unref(audioSrc);
        if (videoSrc) gst_object_unref(videoSrc);
        if (silence) gst_object_unref(silence);
        if (pipeline) gst_object_unref(pipeline);
    }

    static GstBusSyncReply OnMessage(GstBus*, GstMessage* message, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_LATENCY) {
            // A changed latency (an encoder knows its own only once it
            // runs) is applied by the application, which is us: off the
            // streaming thread that posted it.
            gst_element_call_async(
                self->pipeline, [](GstElement* pipeline, gpointer) { gst_bin_recalculate_latency(GST_BIN(pipeline)); },
                nullptr, nullptr);
        } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_STATE_CHANGED) {
            // Posted on the thread that starts the pipeline, with the clock
            // already handed out and the elements before the writer not yet
            // playing: where a loaded machine holds a start.
            GstState from = GST_STATE_VOID_PENDING, to = GST_STATE_VOID_PENDING;
            gst_message_parse_state_changed(message, &from, &to, nullptr);
            const int holdMs = g_startHoldMs.load();
            if (holdMs > 0 && from == GST_STATE_PAUSED && to == GST_STATE_PLAYING &&
                g_strcmp0(GST_OBJECT_NAME(GST_MESSAGE_SRC(message)), "mux") == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
        } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS) {
            std::lock_guard<std::mutex> guard(self->busLock);
            self->ended = true;
            self->busChanged.notify_all();
        } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
            GError* err = nullptr;
            gst_message_parse_error(message, &err, nullptr);
            const std::string text = err ? err->message : "unknown error";
            g_clear_error(&err);
            Trace(text);
            std::lock_guard<std::mutex> guard(self->busLock);
            if (!self->failed) self->error = text;
            self->failed = true;
            self->busChanged.notify_all();
        }
        return GST_BUS_DROP;
    }

    // The pictures' times are kept as the encoder takes them (TakeInput).
    static GstPadProbeReturn KeepSegment(GstPad*, GstPadProbeInfo* info, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        std::lock_guard<std::mutex> guard(self->stampLock);
        if (GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) == GST_EVENT_SEGMENT) {
            const GstSegment* segment = nullptr;
            gst_event_parse_segment(GST_PAD_PROBE_INFO_EVENT(info), &segment);
            gst_segment_copy_into(segment, &self->segment);
        }
        return GST_PAD_PROBE_OK;
    }

    static GstPadProbeReturn RestoreStamp(GstPad*, GstPadProbeInfo* info, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        if (info->type & GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM) {
            if (GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) != GST_EVENT_SEGMENT) return GST_PAD_PROBE_OK;
            std::lock_guard<std::mutex> guard(self->stampLock);
            gst_event_unref(GST_PAD_PROBE_INFO_EVENT(info));
            GST_PAD_PROBE_INFO_DATA(info) = gst_event_new_segment(&self->segment);
            return GST_PAD_PROBE_OK;
        }
        GstClockTime stamp = GST_CLOCK_TIME_NONE;
        {
            std::lock_guard<std::mutex> guard(self->stampLock);
            if (self->stamps.empty()) return GST_PAD_PROBE_OK;
            stamp = self->stamps.front();
            self->stamps.pop_front();
        }
        GstBuffer* buffer = gst_buffer_make_writable(GST_PAD_PROBE_INFO_BUFFER(info));
        GST_BUFFER_PTS(buffer) = stamp;
        GST_BUFFER_DTS(buffer) = stamp;
        GST_PAD_PROBE_INFO_DATA(info) = buffer;
        return GST_PAD_PROBE_OK;
    }

    void NoteReached(const GstBuffer* buffer) {
        if (!GST_BUFFER_PTS_IS_VALID(buffer)) return;
        const uint64_t end =
            GST_BUFFER_PTS(buffer) + (GST_BUFFER_DURATION_IS_VALID(buffer) ? GST_BUFFER_DURATION(buffer) : 0);
        uint64_t seen = reached.load();
        while (end > seen && !reached.compare_exchange_weak(seen, end)) {
        }
    }

    static GstPadProbeReturn TakeInput(GstPad*, GstPadProbeInfo* info, gpointer data) {
        auto* input = static_cast<EncoderInput*>(data);
        Impl* self = input->impl;
        const GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
        if (input->coded && GST_BUFFER_PTS_IS_VALID(buffer) && self->setup.video) {
            const uint64_t stop = self->stopAt.load();
            if (GST_CLOCK_TIME_IS_VALID(stop) && GST_BUFFER_PTS(buffer) >= stop) return GST_PAD_PROBE_DROP;
        }
        if (input->timeline) self->NoteReached(buffer);
        if (input->keepStamps) {
            std::lock_guard<std::mutex> guard(self->stampLock);
            self->stamps.push_back(GST_BUFFER_PTS(buffer));
        }
        return GST_PAD_PROBE_OK;
    }

    static GstPadProbeReturn NoteCoded(GstPad*, GstPadProbeInfo*, gpointer data) {
        auto* input = static_cast<EncoderInput*>(data);
        input->coded = true;
        Impl* self = input->impl;
        std::lock_guard<std::mutex> guard(self->busLock);
        --self->streamsWithoutBlock;
        self->busChanged.notify_all();
        return GST_PAD_PROBE_REMOVE;
    }

    void WatchEncoder(const char* encoderName, bool timeline, EncoderInput* input) {
        GstElement* encoder = gst_bin_get_by_name(GST_BIN(pipeline), encoderName);
        if (!encoder) return;
        GstPad* sink = gst_element_get_static_pad(encoder, "sink");
        {
            std::lock_guard<std::mutex> guard(busLock);
            ++streamsWithoutBlock;
        }
        input->impl = this;
        input->timeline = timeline;
        gst_pad_add_probe(sink, GST_PAD_PROBE_TYPE_BUFFER, &Impl::TakeInput, input, nullptr);
        gst_object_unref(sink);
        GstPad* src = gst_element_get_static_pad(encoder, "src");
        gst_pad_add_probe(src, GST_PAD_PROBE_TYPE_BUFFER, &Impl::NoteCoded, input, nullptr);
        gst_object_unref(src);
        gst_object_unref(encoder);
    }

    // Beside the screen: the stream time of now, or of the pause.
    void MarkStop() {
        if (!setup.video) return;
        std::lock_guard<std::mutex> guard(lock);
        GstClockTime at =
            paused ? gst_element_get_start_time(pipeline) : gst_element_get_current_running_time(pipeline);
        if (!GST_CLOCK_TIME_IS_VALID(at)) at = 0;  // its clock never ran
        stopAt = at;
    }

    // Sound of silence where a sound-only recording was given none.
    void PushSilenceIfEmpty() {
        if (!audioSrc || setup.video || samples > 0) return;
        const uint64_t frames = gst_util_uint64_scale(kShortestSound, setup.sampleRate, GST_SECOND);
        GstBuffer* buffer = gst_buffer_new_allocate(nullptr, frames * setup.channels * 2, nullptr);
        gst_buffer_memset(buffer, 0, 0, frames * setup.channels * 2);
        GST_BUFFER_PTS(buffer) = 0;
        GST_BUFFER_DURATION(buffer) = kShortestSound;
        samples = frames;
        gst_app_src_push_buffer(GST_APP_SRC(audioSrc), buffer);
    }

    void WatchStamps(GstElement* encoder) {
        GstPad* sink = gst_element_get_static_pad(encoder, "sink");
        GstPad* src = gst_element_get_static_pad(encoder, "src");
        gst_segment_init(&segment, GST_FORMAT_TIME);
        const auto kinds =
            static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM);
        inputs[0].keepStamps = true;
        gst_pad_add_probe(sink, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, &Impl::KeepSegment, this, nullptr);
        gst_pad_add_probe(src, kinds, &Impl::RestoreStamp, this, nullptr);
        gst_object_unref(sink);
        gst_object_unref(src);
    }

    std::string Error() {
        std::lock_guard<std::mutex> guard(busLock);
        return error;
    }

    // Drains the encoders into the file and waits for it to be written out.
    void Finish() {
        {
            std::lock_guard<std::mutex> guard(lock);
            // Live sources only end their stream while playing.
            if (paused && setup.video) gst_element_set_state(pipeline, GST_STATE_PLAYING);
            paused = true;
            PushSilenceIfEmpty();
        }
        // Beside the filmed screen every source is live and may not have
        // given anything yet; sound alone is drained from what was pushed.
        if (setup.video) {
            std::unique_lock<std::mutex> guard(busLock);
            if (!busChanged.wait_for(guard, kFirstBlockTime, [this] { return streamsWithoutBlock <= 0 || failed; }))
                Trace("a stream has nothing to code yet; the file may not play");
        }
        if (audioSrc) gst_app_src_end_of_stream(GST_APP_SRC(audioSrc));
        if (videoSrc) gst_element_send_event(videoSrc, gst_event_new_eos());
        if (silence) gst_element_send_event(silence, gst_event_new_eos());
        std::unique_lock<std::mutex> guard(busLock);
        if (!busChanged.wait_for(guard, kDrainTime, [this] { return ended || failed; }))
            Trace("the encoders did not drain in time; the file may be incomplete");
    }
};

namespace {

// Finishes closed recordings one after another on a thread of its own, so
// that nobody who stops a recording waits for its encoders.
class Closer {
public:
    static Closer& Get() {
        static Closer closer;
        return closer;
    }

    void Add(std::unique_ptr<RecordingFile::Impl> impl) {
        std::lock_guard<std::mutex> guard(m_lock);
        m_queue.push_back(std::move(impl));
        if (!m_thread.joinable()) m_thread = std::thread([this] { Run(); });
        m_changed.notify_all();
    }

    void Hold(bool hold) {
        std::lock_guard<std::mutex> guard(m_lock);
        m_held = hold;
        m_changed.notify_all();
    }

    bool WaitIdle(int timeoutMs) {
        std::unique_lock<std::mutex> guard(m_lock);
        return m_changed.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                                  [this] { return m_queue.empty() && !m_busy; });
    }

    ~Closer() {
        Hold(false);
        // A recording stopped just before the process ends still gets its index.
        WaitIdle(static_cast<int>(std::chrono::milliseconds(kDrainTime).count()) + 1000);
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_quit = true;
            m_changed.notify_all();
        }
        if (m_thread.joinable()) m_thread.join();
    }

private:
    void Run() {
        std::unique_lock<std::mutex> guard(m_lock);
        for (;;) {
            m_changed.wait(guard, [this] { return m_quit || (!m_queue.empty() && !m_held); });
            if (m_queue.empty()) return;
            std::unique_ptr<RecordingFile::Impl> impl = std::move(m_queue.front());
            m_queue.pop_front();
            m_busy = true;
            guard.unlock();
            impl->Finish();
            impl.reset();
            guard.lock();
            m_busy = false;
            m_changed.notify_all();
        }
    }

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<std::unique_ptr<RecordingFile::Impl>> m_queue;
    bool m_busy = false;
    bool m_held = false;
    bool m_quit = false;
    std::thread m_thread;
};

struct Choice {
    std::string description;
    std::string encoders;
    bool stampVideo = false;
};

// The pipeline's text: only element names and numbers of our own; the path
// is set on the sink as a property.
bool Describe(const RecordingSetup& setup, bool screen, Choice* out, std::string* error) {
    std::string video, audio;
    if (setup.video) {
        const int frameRate = setup.frameRate >= 1 && setup.frameRate <= kMaxRecordingFrameRate
                                  ? setup.frameRate
                                  : kDefaultRecordingFrameRate;
        std::string source;
        int width = kTestWidth, height = kTestHeight;
        if (setup.width > 0 && setup.height > 0) {
            width = Even(setup.width);
            height = Even(setup.height);
        }
        if (screen) {
            source = "ximagesrc name=vsrc use-damage=false show-pointer=true";
            if (setup.width > 0 && setup.height > 0)
                source +=
                    Format(" startx=%d starty=%d endx=%d endy=%d", std::max(0, setup.left), std::max(0, setup.top),
                           std::max(0, setup.left) + width - 1, std::max(0, setup.top) + height - 1);
            source += Format(" ! video/x-raw,framerate=%d/1", frameRate);
        } else {
            source = Format(
                "videotestsrc name=vsrc is-live=true pattern=ball ! video/x-raw,width=%d,height=%d,"
                "framerate=%d/1",
                width, height, frameRate);
        }
        const unsigned bitRate = setup.videoBitRate ? setup.videoBitRate : 345600;
        std::string encoder;
        if (HasElement("x264enc")) {
            encoder = Format("x264enc name=venc tune=zerolatency speed-preset=fast bitrate=%u key-int-max=%d",
                             std::max(1u, bitRate / 1000), 2 * frameRate);
            out->encoders = "x264enc";
        } else if (HasElement("avenc_mpeg4")) {
            encoder = Format("avenc_mpeg4 name=venc bitrate=%u gop-size=%d max-bframes=0", bitRate, 2 * frameRate);
            out->encoders = "avenc_mpeg4";
            out->stampVideo = true;
        } else {
            *error = "no H.264 or MPEG-4 video encoder (x264enc, avenc_mpeg4)";
            return false;
        }
        video = source + " ! videoconvert ! video/x-raw,format=I420 ! queue ! " + encoder + " ! queue ! mux. ";
        out->encoders = (screen ? "ximagesrc:" : "videotestsrc:") + out->encoders;
    }
    if (setup.audio) {
        if (setup.bitsPerSample != 16 || setup.sampleRate == 0 || setup.channels == 0 || setup.channels > 2) {
            *error = "the sound must be 16-bit PCM, mono or stereo";
            return false;
        }
        audio = "appsrc name=asrc ! audioconvert ! audioresample ! ";
        if (setup.video) {
            // The file's writer takes pictures only as far as it has sound, so
            // silence fills in where the microphone sends nothing. The mixer
            // starts at its first block: counting from zero it would run
            // from the moment the pipeline hands out its clock, before the
            // mixer has the pipeline's base time, and fill its way downstream
            // with made-up silence (over a second ahead of the recording when
            // the start is slow).
            audio = Format(
                "audiotestsrc name=quiet is-live=true wave=silence samplesperbuffer=%u ! "
                "audio/x-raw,format=S16LE,rate=%u,channels=%u ! mix. %smix. "
                "audiomixer name=mix start-time-selection=first ! ",
                std::max(1u, setup.sampleRate / 50), setup.sampleRate, setup.channels, audio.c_str());
        }
        const unsigned bitRate = setup.audioBitRate ? setup.audioBitRate : 32000;
        std::string encoder;
        if (setup.mp3) {
            if (!HasElement("lamemp3enc")) {
                *error = "no MP3 encoder (lamemp3enc)";
                return false;
            }
            encoder = Format("lamemp3enc name=aenc target=bitrate cbr=true bitrate=%u", std::max(8u, bitRate / 1000));
            out->encoders += "lamemp3enc";
        } else {
            const char* aac = HasElement("avenc_aac") ? "avenc_aac" : HasElement("voaacenc") ? "voaacenc" : nullptr;
            if (!aac) {
                *error = "no AAC encoder (avenc_aac, voaacenc)";
                return false;
            }
            encoder = Format("%s name=aenc bitrate=%u", aac, bitRate);
            out->encoders += (out->encoders.empty() ? "" : "+") + std::string(aac);
        }
        audio += encoder;
    }
    if (setup.mp3) {
        if (setup.video || !setup.audio) {
            *error = "an MP3 file holds sound only";
            return false;
        }
        // The Xing header gives players the length of a file at once.
        const bool xing = HasElement("xingmux");
        out->description = audio + (xing ? " ! xingmux" : "") + " ! filesink name=sink";
        out->encoders += xing ? "/xingmux" : "";
        return true;
    }
    if (!setup.video && !setup.audio) {
        *error = "nothing to record";
        return false;
    }
    if (!HasElement("mp4mux")) {
        *error = "no MP4 writer (mp4mux)";
        return false;
    }
    out->description = video + (setup.audio ? audio + " ! queue ! mux. " : "") + "mp4mux name=mux ! filesink name=sink";
    out->encoders += "/mp4mux";
    return true;
}

std::unique_ptr<RecordingFile::Impl> Start(const std::string& path, const RecordingSetup& setup, bool screen,
                                           std::string* error) {
    Choice choice;
    if (!Describe(setup, screen, &choice, error)) return nullptr;
    GError* parseError = nullptr;
    GstElement* pipeline = gst_parse_launch(choice.description.c_str(), &parseError);
    if (!pipeline || parseError) {
        *error = parseError ? parseError->message : "the pipeline could not be built";
        g_clear_error(&parseError);
        if (pipeline) gst_object_unref(pipeline);
        return nullptr;
    }
    auto impl = std::make_unique<RecordingFile::Impl>();
    impl->pipeline = pipeline;
    impl->setup = setup;
    impl->encoders = choice.encoders;
    gst_bus_set_sync_handler(GST_ELEMENT_BUS(pipeline), &RecordingFile::Impl::OnMessage, impl.get(), nullptr);

    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
    // Unbuffered, so that the file's size on disk follows the recording
    // (the recorder starts a new file by it).
    g_object_set(sink, "location", path.c_str(), "buffer-mode", 2, nullptr);
    gst_object_unref(sink);
    impl->videoSrc = gst_bin_get_by_name(GST_BIN(pipeline), "vsrc");
    impl->audioSrc = gst_bin_get_by_name(GST_BIN(pipeline), "asrc");
    impl->silence = gst_bin_get_by_name(GST_BIN(pipeline), "quiet");
    if (impl->audioSrc) {
        GstCaps* caps = gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "S16LE", "layout", G_TYPE_STRING,
                                            "interleaved", "rate", G_TYPE_INT, static_cast<int>(setup.sampleRate),
                                            "channels", G_TYPE_INT, static_cast<int>(setup.channels), nullptr);
        // Beside the filmed screen the sound is live, timed against it; the
        // writer waits that long for late blocks before it writes the
        // pictures without them.
        g_object_set(impl->audioSrc, "caps", caps, "format", GST_FORMAT_TIME, "is-live", setup.video ? TRUE : FALSE,
                     "min-latency", static_cast<gint64>(kSoundLatency), nullptr);
        gst_caps_unref(caps);
    }
    impl->WatchEncoder("venc", true, &impl->inputs[0]);
    impl->WatchEncoder("aenc", !setup.video, &impl->inputs[1]);
    if (choice.stampVideo) {
        GstElement* encoder = gst_bin_get_by_name(GST_BIN(pipeline), "venc");
        impl->WatchStamps(encoder);
        gst_object_unref(encoder);
    }
    if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        *error = impl->Error();
        if (error->empty()) *error = "the pipeline did not start";
        return nullptr;
    }
    return impl;
}

}  // namespace

RecordingFile::RecordingFile(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

RecordingFile::~RecordingFile() = default;

std::unique_ptr<RecordingFile> RecordingFile::Open(const std::string& path, const RecordingSetup& setup,
                                                   std::string* error) {
    std::string reason;
    if (!GstReady()) {
        if (error) *error = "GStreamer did not start";
        return nullptr;
    }
    std::unique_ptr<Impl> impl;
    // The X display's pixels where there is one; the test pattern otherwise.
    const char* display = std::getenv("DISPLAY");
    if (setup.video && display && *display && HasElement("ximagesrc")) {
        impl = Start(path, setup, true, &reason);
        if (!impl) Trace("the screen cannot be filmed (" + reason + "); filming the test pattern");
    }
    if (!impl) impl = Start(path, setup, false, &reason);
    if (!impl) {
        Trace(path + ": " + reason);
        if (error) *error = reason;
        return nullptr;
    }
    Trace(path + ": " + impl->encoders);
    return std::unique_ptr<RecordingFile>(new RecordingFile(std::move(impl)));
}

void RecordingFile::Close(std::unique_ptr<RecordingFile> file) {
    if (!file || !file->m_impl) return;
    file->m_impl->MarkStop();
    Closer::Get().Add(std::move(file->m_impl));
}

bool RecordingFile::WriteAudio(const uint8_t* data, size_t length) {
    Impl& d = *m_impl;
    if (!d.audioSrc || !data) return false;
    {
        std::lock_guard<std::mutex> guard(d.busLock);
        if (d.failed) return false;
    }
    const size_t frameBytes = d.setup.channels * 2;
    length -= length % frameBytes;
    std::lock_guard<std::mutex> guard(d.lock);
    if (d.paused || length == 0) return true;
    const uint64_t frames = length / frameBytes;
    if (d.setup.video) {
        // Beside the screen the sound is placed on the pictures' clock: it
        // starts with the first block after that clock runs, moves up when
        // the microphone falls behind (late blocks would be mixed out), and
        // leaves out what would run ahead of it (blocks a stalled device held
        // back arrive in a burst), or the file's sound would outrun its
        // pictures.
        const GstClockTime now = gst_element_get_current_running_time(d.pipeline);
        if (!GST_CLOCK_TIME_IS_VALID(now)) return true;
        const GstClockTime sent = gst_util_uint64_scale(d.samples, GST_SECOND, d.setup.sampleRate);
        if (!GST_CLOCK_TIME_IS_VALID(d.anchor) || d.anchor + sent + kSoundLatency / 2 < now)
            d.anchor = now - std::min(now, sent);
        else if (d.anchor + sent > now + kSoundLatency)
            return true;
    } else if (!GST_CLOCK_TIME_IS_VALID(d.anchor)) {
        d.anchor = 0;
    }
    const GstClockTime start = d.anchor + gst_util_uint64_scale(d.samples, GST_SECOND, d.setup.sampleRate);
    const GstClockTime end = d.anchor + gst_util_uint64_scale(d.samples + frames, GST_SECOND, d.setup.sampleRate);
    GstBuffer* buffer = gst_buffer_new_memdup(data, length);
    GST_BUFFER_PTS(buffer) = start;
    GST_BUFFER_DURATION(buffer) = end - start;
    d.samples += frames;
    return gst_app_src_push_buffer(GST_APP_SRC(d.audioSrc), buffer) == GST_FLOW_OK;
}

void RecordingFile::SetPaused(bool paused) {
    Impl& d = *m_impl;
    std::lock_guard<std::mutex> guard(d.lock);
    if (d.paused == paused) return;
    d.paused = paused;
    // The screen's frames stop with the pipeline's clock, so the paused span
    // leaves no gap in the file.
    if (d.setup.video) gst_element_set_state(d.pipeline, paused ? GST_STATE_PAUSED : GST_STATE_PLAYING);
}

uint64_t RecordingFile::RecordedMs() { return m_impl->reached.load() / GST_MSECOND; }

bool WaitRecordingsClosed(int timeoutMs) { return Closer::Get().WaitIdle(timeoutMs); }

void HoldRecordingsClosing(bool hold) { Closer::Get().Hold(hold); }

void SlowRecordingStarts(int holdMs) { g_startHoldMs = holdMs; }

}  // namespace medley

/*
 * Runs a GStreamer chain from a described source through converters to an appsink and hands out
 * each picture as packed I420. Start builds the chain and plays it; samples then go from OnSample
 * through Pack to the frame handler on the streaming thread, while OnBus turns the first error or
 * end of stream into one call of the error handler. Stop destroys the Pipeline that both callbacks
 * point at, so its state change has to end them first.
 */
#include "medley/videocapture.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include <atomic>
#include <cstring>

#include "medley/gstready.h"
#include "platform/debugout.h"

namespace medley {

CaptureSource CameraSource(const std::string& device) { return {"v4l2src", {{"device", device}}}; }

CaptureSource ScreenSource(const std::string& display, int left, int top, int right, int bottom) {
    // Damage events would send only changed parts; every picture is whole.
    CaptureSource source{"ximagesrc", {{"use-damage", "false"}, {"show-pointer", "false"}}};
    // An empty or reversed rectangle sets no bounds, and ximagesrc then takes the whole screen.
    if (right > left && bottom > top) {
        source.props.emplace_back("startx", std::to_string(left));
        source.props.emplace_back("starty", std::to_string(top));
        // ximagesrc counts the end column and row in, while right and bottom lie just outside: 0
        // to 1920 becomes 0 to 1919.
        source.props.emplace_back("endx", std::to_string(right - 1));
        source.props.emplace_back("endy", std::to_string(bottom - 1));
    }
    if (!display.empty()) source.props.emplace_back("display-name", display);
    return source;
}

// The callbacks hold a plain pointer to this object, so it lives on the heap and keeps its address
// when Start moves it into m_pipeline.
struct VideoCapture::Pipeline {
    GstElement* pipeline = nullptr;
    FrameHandler handler;
    ErrorHandler onError;
    std::atomic<bool> failed{false};
    std::vector<uint8_t> planes;  // the streaming thread's alone

    // Going to NULL waits for the streaming thread, so no sample is being handled when the members
    // go. For the same reason the frame handler must not call Stop: the thread would wait for
    // itself.
    ~Pipeline() {
        if (!pipeline) return;
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);
    }

    static GstFlowReturn OnSample(GstAppSink* sink, gpointer data) {
        auto* self = static_cast<Pipeline*>(data);
        GstSample* sample = gst_app_sink_pull_sample(sink);
        if (!sample) return GST_FLOW_EOS;
        GstVideoInfo info;
        GstVideoFrame frame;
        // A sample that cannot be mapped is skipped and the stream goes on.
        if (gst_video_info_from_caps(&info, gst_sample_get_caps(sample)) &&
            gst_video_frame_map(&frame, &info, gst_sample_get_buffer(sample), GST_MAP_READ)) {
            self->Pack(frame);
            gst_video_frame_unmap(&frame);
        }
        gst_sample_unref(sample);
        return GST_FLOW_OK;
    }

    // Copies the planes without the rows' padding.
    void Pack(const GstVideoFrame& frame) {
        const int w = GST_VIDEO_FRAME_WIDTH(&frame);
        const int h = GST_VIDEO_FRAME_HEIGHT(&frame);
        // Chroma sides round up: 5 x 3 gives 3 x 2, so the buffer takes 15 + 2 x 6 = 27 bytes.
        const int cw = (w + 1) / 2;
        const int ch = (h + 1) / 2;
        planes.resize(static_cast<size_t>(w) * h + 2 * static_cast<size_t>(cw) * ch);
        uint8_t* out = planes.data();
        for (guint p = 0; p < 3; ++p) {
            const int pw = p == 0 ? w : cw;
            const int ph = p == 0 ? h : ch;
            const auto* in = static_cast<const uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, p));
            const int stride = GST_VIDEO_FRAME_PLANE_STRIDE(&frame, p);
            for (int r = 0; r < ph; ++r, out += pw) std::memcpy(out, in + static_cast<size_t>(r) * stride, pw);
        }
        // The buffer is used again for the next picture, so a handler must copy what it wants to
        // keep.
        handler(planes.data(), planes.size(), w, h);
    }

    // Runs on whichever thread posts the message. Nothing here reads the bus later, so messages
    // are dropped at once instead of queueing up.
    static GstBusSyncReply OnBus(GstBus*, GstMessage* message, gpointer data) {
        auto* self = static_cast<Pipeline*>(data);
        std::string reason;
        if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
            GError* error = nullptr;
            gst_message_parse_error(message, &error, nullptr);
            reason = error && error->message ? error->message : "no reason";
            g_clear_error(&error);
        } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS) {
            // A camera has no end: one that ends went away.
            reason = "the source ended";
        } else {
            return GST_BUS_DROP;
        }
        platform::OutputDebugString(("Video capture stopped: " + reason).c_str());
        // One failure can post several messages; the exchange lets one through, even from two
        // threads at once.
        if (self && !self->failed.exchange(true) && self->onError) self->onError(reason);
        return GST_BUS_DROP;
    }
};

VideoCapture::VideoCapture() = default;
VideoCapture::~VideoCapture() { Stop(); }

bool VideoCapture::Running() const { return m_pipeline != nullptr; }

void VideoCapture::Stop() { m_pipeline.reset(); }

bool VideoCapture::Start(const CaptureSource& source, int width, int height, int fps, FrameHandler handler,
                         std::string* error) {
    // A failed start therefore leaves no capture running, not even the earlier one.
    Stop();
    auto fail = [error](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (fps <= 0 || !handler) return fail("no picture rate or receiver");
    if (!GstReady()) return fail("GStreamer is not available");
    auto pipe = std::make_unique<Pipeline>();
    pipe->handler = std::move(handler);
    pipe->onError = m_onError;
    pipe->pipeline = gst_pipeline_new("capture");
    GstElement* src = gst_element_factory_make(source.factory.c_str(), "source");
    GstElement* convert = gst_element_factory_make("videoconvert", nullptr);
    GstElement* scale = gst_element_factory_make("videoscale", nullptr);
    GstElement* rate = gst_element_factory_make("videorate", nullptr);
    GstElement* filter = gst_element_factory_make("capsfilter", nullptr);
    GstElement* sink = gst_element_factory_make("appsink", nullptr);
    if (!src || !convert || !scale || !rate || !filter || !sink) {
        // New elements carry a floating reference: taking it over and then releasing it frees
        // those that were made.
        for (GstElement* e : {src, convert, scale, rate, filter, sink})
            if (e) gst_object_unref(gst_object_ref_sink(e));
        return fail("GStreamer lacks " + source.factory + " or the video converters");
    }
    for (const auto& prop : source.props)
        gst_util_set_object_arg(G_OBJECT(src), prop.first.c_str(), prop.second.c_str());
    GstCaps* caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "I420", "framerate", GST_TYPE_FRACTION,
                                        fps, 1, nullptr);
    // Both sides are needed; otherwise the pictures keep the source's size.
    if (width > 0 && height > 0)
        gst_caps_set_simple(caps, "width", G_TYPE_INT, width, "height", G_TYPE_INT, height, "pixel-aspect-ratio",
                            GST_TYPE_FRACTION, 1, 1, nullptr);
    g_object_set(filter, "caps", caps, nullptr);
    gst_caps_unref(caps);
    // A camera slower than the asked rate, or one that stalled, sends fewer
    // pictures, never copies of old ones.
    g_object_set(rate, "drop-only", TRUE, nullptr);
    // A slow receiver drops old pictures rather than holding up the source.
    g_object_set(sink, "max-buffers", 2u, "drop", TRUE, "sync", FALSE, nullptr);
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = &Pipeline::OnSample;
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, pipe.get(), nullptr);
    // From here the pipeline owns the elements, so a failing return frees them through the
    // destructor of pipe.
    gst_bin_add_many(GST_BIN(pipe->pipeline), src, convert, scale, rate, filter, sink, nullptr);
    if (!gst_element_link_many(src, convert, scale, rate, filter, sink, nullptr))
        return fail("cannot link " + source.factory + " to the converters");
    GstBus* bus = gst_element_get_bus(pipe->pipeline);
    // Set before playing, so an error during the start is caught too; onError may then be called
    // although Start returns false.
    gst_bus_set_sync_handler(bus, &Pipeline::OnBus, pipe.get(), nullptr);
    gst_object_unref(bus);
    if (gst_element_set_state(pipe->pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        return fail(source.factory + " did not start");
    m_pipeline = std::move(pipe);
    return true;
}

}  // namespace medley

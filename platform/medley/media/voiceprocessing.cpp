/*
 * Runs microphone sound through GStreamer's echo probe and voice processor without a pipeline of
 * sources and sinks: the code pushes buffers into the elements through pads of its own and gets
 * the results back in a chain function. Played feeds the speaker's sound to the probe, Captured
 * feeds the microphone's to the processor, and Hand cuts what comes out into fixed blocks for the
 * handler. Apply builds or drops the elements; while there are none, captured sound goes to the
 * handler unchanged. One lock covers the settings, the elements and the pending samples.
 */
#include "medley/voiceprocessing.h"

#include <gst/gst.h>

#include <atomic>
#include <cstring>
#include <string>

#include "medley/gstready.h"
#include "platform/debugout.h"

namespace medley {

namespace {

// Push turns sample counts into timestamps with this rate, so it has to agree with the rate
// written in kCaps.
constexpr int kRate = 16000;
const char* const kCaps = "audio/x-raw,format=S16LE,layout=interleaved,rate=16000,channels=1";

// The probe is found by name, process-wide: each processor names its own.
std::atomic<unsigned> g_probes{0};

// Ends the probe's output. A chain function owns the buffer it is given, so without the unref
// every played block would leak.
GstFlowReturn DropBuffer(GstPad*, GstObject*, GstBuffer* buffer) {
    gst_buffer_unref(buffer);
    return GST_FLOW_OK;
}

gboolean TakeEvent(GstPad*, GstObject*, GstEvent* event) {
    gst_event_unref(event);
    return TRUE;
}

// Our ends of the links answer that they take the one format.
gboolean AnswerQuery(GstPad* pad, GstObject* parent, GstQuery* query) {
    // The elements ask their peers for formats while they negotiate. Both caps queries are
    // answered here, as these pads have no element behind them to do it.
    switch (GST_QUERY_TYPE(query)) {
        case GST_QUERY_CAPS: {
            GstCaps* caps = gst_caps_from_string(kCaps);
            gst_query_set_caps_result(query, caps);
            gst_caps_unref(caps);
            return TRUE;
        }
        case GST_QUERY_ACCEPT_CAPS:
            gst_query_set_accept_caps_result(query, TRUE);
            return TRUE;
        default:
            return gst_pad_query_default(pad, parent, query);
    }
}

GstPad* OurPad(const char* name, GstPadDirection direction) {
    GstPad* pad = gst_pad_new(name, direction);
    gst_pad_set_query_function(pad, AnswerQuery);
    // Only the receiving pads get an event function; events sent from our source pads travel on to
    // the linked element.
    if (direction == GST_PAD_SINK) gst_pad_set_event_function(pad, TakeEvent);
    // An inactive pad refuses data, so each pad is made active before anything is linked or
    // pushed.
    gst_pad_set_active(pad, TRUE);
    return pad;
}

// stream-start, caps and segment, as a source sends them first.
void BeginStream(GstPad* src, const char* id) {
    // The order matters: downstream pads expect stream-start before caps, and caps before the
    // segment, all ahead of the first buffer.
    gst_pad_push_event(src, gst_event_new_stream_start(id));
    GstCaps* caps = gst_caps_from_string(kCaps);
    gst_pad_push_event(src, gst_event_new_caps(caps));
    gst_caps_unref(caps);
    GstSegment segment;
    // A time segment starting at 0 fits the timestamps of Push, which count from sample 0.
    gst_segment_init(&segment, GST_FORMAT_TIME);
    gst_pad_push_event(src, gst_event_new_segment(&segment));
}

}  // namespace

struct VoiceProcessing::Elements {
    // A plain back pointer: the owner holds this object and so outlives it.
    VoiceProcessing* owner = nullptr;
    GstElement* bin = nullptr;
    GstPad* farIn = nullptr;   // ours, to the probe
    GstPad* farOut = nullptr;  // ours, from the probe
    GstPad* micIn = nullptr;   // ours, to the processor
    GstPad* micOut = nullptr;  // ours, from the processor
    // Samples pushed so far on each side. The two streams keep separate clocks, both starting at 0
    // with new elements.
    uint64_t farSamples = 0;
    uint64_t micSamples = 0;

    // Called inside gst_pad_push on the microphone's side, so it runs under the owner's lock and
    // Hand must not take it again.
    static GstFlowReturn OnProcessed(GstPad* pad, GstObject*, GstBuffer* buffer) {
        auto* e = static_cast<Elements*>(g_object_get_data(G_OBJECT(pad), "velmora-elements"));
        GstMapInfo map;
        if (e && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
            e->owner->Hand(reinterpret_cast<const int16_t*>(map.data), map.size / 2);
            gst_buffer_unmap(buffer, &map);
        }
        gst_buffer_unref(buffer);
        return GST_FLOW_OK;
    }

    // On failure whatever was made so far stays in the fields, and the destructor releases it; the
    // caller only has to drop the object.
    bool Build(const Settings& s) {
        const std::string probeName = "velmoraprobe" + std::to_string(g_probes++);
        bin = gst_bin_new(nullptr);
        GstElement* probe = gst_element_factory_make("webrtcechoprobe", probeName.c_str());
        GstElement* dsp = gst_element_factory_make("webrtcdsp", nullptr);
        if (!probe || !dsp) {
            // A new element has a floating reference. Sinking it first makes it an ordinary one,
            // which the unref then gives up.
            if (probe) gst_object_unref(gst_object_ref_sink(probe));
            if (dsp) gst_object_unref(gst_object_ref_sink(dsp));
            return false;
        }
        // The delay between the speaker and the microphone is the sound
        // server's and the room's: found by the canceller, not told to it.
        g_object_set(dsp, "probe", probeName.c_str(), "echo-cancel", s.echoCancel ? TRUE : FALSE, "noise-suppression",
                     s.noiseSuppression ? TRUE : FALSE, "gain-control", s.gainControl ? TRUE : FALSE, "voice-detection",
                     FALSE, "delay-agnostic", TRUE, "extended-filter", TRUE, "high-pass-filter", TRUE, nullptr);
        // The bin takes over both floating references, so from here on the state change and
        // release of the bin cover the probe and the processor.
        gst_bin_add_many(GST_BIN(bin), probe, dsp, nullptr);

        farIn = OurPad("far-in", GST_PAD_SRC);
        farOut = OurPad("far-out", GST_PAD_SINK);
        gst_pad_set_chain_function(farOut, DropBuffer);
        micIn = OurPad("mic-in", GST_PAD_SRC);
        micOut = OurPad("mic-out", GST_PAD_SINK);
        // The chain function is handed only the pad, so the way back to this object is stored on
        // it.
        g_object_set_data(G_OBJECT(micOut), "velmora-elements", this);
        gst_pad_set_chain_function(micOut, OnProcessed);

        GstPad* probeSink = gst_element_get_static_pad(probe, "sink");
        GstPad* probeSrc = gst_element_get_static_pad(probe, "src");
        GstPad* dspSink = gst_element_get_static_pad(dsp, "sink");
        GstPad* dspSrc = gst_element_get_static_pad(dsp, "src");
        // The pads got from the elements are references of our own, needed only for linking, and
        // are given back whether or not the links held.
        const bool linked =
            gst_pad_link(farIn, probeSink) == GST_PAD_LINK_OK && gst_pad_link(probeSrc, farOut) == GST_PAD_LINK_OK &&
            gst_pad_link(micIn, dspSink) == GST_PAD_LINK_OK && gst_pad_link(dspSrc, micOut) == GST_PAD_LINK_OK;
        gst_object_unref(probeSink);
        gst_object_unref(probeSrc);
        gst_object_unref(dspSink);
        gst_object_unref(dspSrc);
        // The elements must be running before the first events are pushed, since their pads are
        // active only then.
        if (!linked || gst_element_set_state(bin, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) return false;
        BeginStream(farIn, "velmora-far");
        BeginStream(micIn, "velmora-mic");
        // The probe gives nothing until it knows the playing side's latency.
        gst_pad_push_event(farOut, gst_event_new_latency(0));
        return true;
    }

    static void Push(GstPad* pad, const int16_t* samples, size_t count, uint64_t* at) {
        GstBuffer* buffer = gst_buffer_new_allocate(nullptr, count * 2, nullptr);
        gst_buffer_fill(buffer, 0, samples, count * 2);
        // The time comes from the running total and not from adding up durations, so rounding does
        // not pile up. With 320 samples already sent, the next buffer starts at 320 * 1 s / 16000
        // = 20 ms.
        GST_BUFFER_PTS(buffer) = gst_util_uint64_scale(*at, GST_SECOND, kRate);
        GST_BUFFER_DURATION(buffer) = gst_util_uint64_scale(count, GST_SECOND, kRate);
        *at += count;
        // The push takes over the buffer, so there is no unref here.
        gst_pad_push(pad, buffer);
    }

    // Elements are stopped before our pads are closed and released, so nothing is still streaming
    // into a pad that goes away. Fields left null by a failed Build are skipped.
    ~Elements() {
        if (bin) {
            gst_element_set_state(bin, GST_STATE_NULL);
            gst_object_unref(bin);
        }
        for (GstPad* pad : {farIn, farOut, micIn, micOut}) {
            if (!pad) continue;
            gst_pad_set_active(pad, FALSE);
            gst_object_unref(pad);
        }
    }
};

// A block size of 0 becomes 1: the loop in Hand advances by the block size and would never end
// with 0.
VoiceProcessing::VoiceProcessing(size_t blockSamples, BlockHandler processed)
    : m_blockSamples(blockSamples ? blockSamples : 1), m_processed(std::move(processed)) {}

VoiceProcessing::~VoiceProcessing() {
    std::lock_guard<std::mutex> lock(m_lock);
    m_elements.reset();
}

bool VoiceProcessing::Apply(const Settings& settings) {
    std::lock_guard<std::mutex> lock(m_lock);
    // Equal settings are a no-op only if the elements exist or none are needed. After a failed
    // build the same settings come here again and are tried anew.
    if (settings == m_settings && (m_elements || !settings.any())) return true;
    m_settings = settings;
    // The old elements go before new ones are built, and their unfinished block with them, so that
    // it is not joined to sound processed differently.
    m_elements.reset();
    m_pending.clear();
    if (!settings.any()) return true;
    if (!GstReady()) return false;
    auto elements = std::make_unique<Elements>();
    elements->owner = this;
    if (!elements->Build(settings)) {
        platform::OutputDebugString("Voice processing is not available: the sound is sent as captured");
        return false;
    }
    // Stored only once built, so the other methods see either working elements or none.
    m_elements = std::move(elements);
    return true;
}

VoiceProcessing::Settings VoiceProcessing::settings() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_settings;
}

void VoiceProcessing::Played(const int16_t* samples, size_t count) {
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_elements || !m_settings.echoCancel || count == 0) return;
    Elements::Push(m_elements->farIn, samples, count, &m_elements->farSamples);
}

void VoiceProcessing::Captured(const int16_t* samples, size_t count) {
    std::lock_guard<std::mutex> lock(m_lock);
    // Without elements the samples pass on in the size they came, not cut into blocks. The handler
    // runs under m_lock here and in Hand, so it must not call back into this object.
    if (!m_elements) {
        m_pending.clear();
        if (m_processed) m_processed(samples, count);
        return;
    }
    Elements::Push(m_elements->micIn, samples, count, &m_elements->micSamples);
}

// On the capturing thread, within Captured.
void VoiceProcessing::Hand(const int16_t* samples, size_t count) {
    m_pending.insert(m_pending.end(), samples, samples + count);
    size_t used = 0;
    // Whole blocks go out and the rest waits for the next call. With blocks of 320, 100 samples
    // pending and 480 new ones make 580: one block is handed on and 260 stay. The erase follows
    // the loop, so the remainder is moved once.
    for (; m_pending.size() - used >= m_blockSamples; used += m_blockSamples)
        if (m_processed) m_processed(m_pending.data() + used, m_blockSamples);
    m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(used));
}

}  // namespace medley

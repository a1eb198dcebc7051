// What a player finds in a recorded file, read by GStreamer's discoverer
// (the library behind gst-discoverer-1.0): the container, each stream's
// caps and the duration.
#pragma once

#include <gst/pbutils/pbutils.h>

#include <QString>
#include <string>
#include <vector>

#include "medley/gstready.h"

// Runs GStreamer's discoverer over one recorded file and reduces the answer to strings and a
// length that tests can compare. ProbeRecording does the discovery and lets StreamCaps turn each
// stream list into caps text, whose beginning StartsWith can then check. If a step fails, error
// says so and the other fields keep their defaults, so error has to be looked at first.
struct RecordingProbe {
    std::string error;  // empty when the file could be read
    std::string container;
    std::vector<std::string> video;
    std::vector<std::string> audio;
    int64_t durationMs = 0;
};

// Takes over the list and frees it, so the caller must not use it afterwards.
inline std::vector<std::string> StreamCaps(GList* streams) {
    std::vector<std::string> out;
    for (GList* s = streams; s; s = s->next) {
        GstCaps* caps = gst_discoverer_stream_info_get_caps(GST_DISCOVERER_STREAM_INFO(s->data));
        // A stream without caps gives an empty string, so the number of entries still equals the
        // number of streams.
        gchar* text = caps ? gst_caps_to_string(caps) : g_strdup("");
        out.emplace_back(text);
        g_free(text);
        if (caps) gst_caps_unref(caps);
    }
    gst_discoverer_stream_info_list_free(streams);
    return out;
}

inline RecordingProbe ProbeRecording(const QString& path) {
    RecordingProbe probe;
    if (!medley::GstReady()) {
        probe.error = "GStreamer did not start";
        return probe;
    }
    GError* error = nullptr;
    GstDiscoverer* discoverer = gst_discoverer_new(10 * GST_SECOND, &error);
    // Each step runs only if the one before gave a result, so error keeps the first failure.
    gchar* uri = discoverer ? gst_filename_to_uri(path.toLocal8Bit().constData(), &error) : nullptr;
    GstDiscovererInfo* info = uri ? gst_discoverer_discover_uri(discoverer, uri, &error) : nullptr;
    if (!info || gst_discoverer_info_get_result(info) != GST_DISCOVERER_OK) {
        probe.error = error ? error->message : "not discovered";
    } else {
        // Nanoseconds to whole milliseconds, rounded down.
        probe.durationMs = static_cast<int64_t>(gst_discoverer_info_get_duration(info) / GST_MSECOND);
        GstDiscovererStreamInfo* top = gst_discoverer_info_get_stream_info(info);
        // A bare stream has no container around it, and the container name then stays empty.
        if (top && GST_IS_DISCOVERER_CONTAINER_INFO(top)) {
            GstCaps* caps = gst_discoverer_stream_info_get_caps(top);
            if (caps) {
                probe.container = gst_structure_get_name(gst_caps_get_structure(caps, 0));
                gst_caps_unref(caps);
            }
        }
        if (top) gst_discoverer_stream_info_unref(top);
        probe.video = StreamCaps(gst_discoverer_info_get_video_streams(info));
        probe.audio = StreamCaps(gst_discoverer_info_get_audio_streams(info));
    }
    g_clear_error(&error);
    if (info) gst_discoverer_info_unref(info);
    g_free(uri);
    if (discoverer) g_object_unref(discoverer);
    return probe;
}

inline bool StartsWith(const std::string& text, const std::string& head) { return text.rfind(head, 0) == 0; }

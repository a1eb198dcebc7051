/*
 * Encodes and decodes video frame by frame, each within the caller's own call, through GStreamer
 * chains or through codec plug-ins reached by function tables. The Create functions at the end
 * choose the implementation from the settings or the fourcc. Encode in the base class decides when
 * a key frame is due and keeps the count, then calls the chosen EncodeOne; decoders turn a coded
 * frame into packed I420. The GStreamer classes share GstChain, and the plug-in classes use
 * modules that Plugin keeps loaded for the process.
 */
#include "medley/videocodec.h"

#include <dlfcn.h>
#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "codecs/vcodec.h"
#include "medley/codecmodule.h"
#include "medley/gstready.h"
#include "medley/mediaframe.h"

namespace medley {

// Without a set interval a key frame comes every two seconds: 30 pictures a second give 60, and an
// unknown rate counts as 15 and gives 30.
int KeyFrameIntervalOf(const VideoEncodeSettings& s) {
    return s.keyFrameInterval > 0 ? s.keyFrameInterval : 2 * (s.frameRate > 0 ? s.frameRate : 15);
}

// True with an empty out means that the encoder took the picture but gave no frame for it; false
// means that the picture was refused or the encoder failed.
bool VideoEncoder::Encode(const uint8_t* i420, size_t size, std::vector<uint8_t>* out, bool* key) {
    out->clear();
    *key = false;
    const VideoEncodeSettings& s = m_settings;
    if (!i420 || size < I420Size(s.width, s.height)) return false;
    const int interval = KeyFrameIntervalOf(s);
    // m_sinceKey counts the frames after the last key. With an interval of 30 it reaches 29 after
    // 29 delta frames, and 29 + 1 forces the next one, so every 30th frame is a key.
    const bool force = !m_started || m_keyWanted.exchange(false) || m_sinceKey + 1 >= interval;
    if (!EncodeOne(i420, size, force, m_bitrate, out, key)) return false;
    m_started = true;
    // A picture that gave no frame leaves the count alone, since the receiver's distance from the
    // last key has not grown.
    if (!out->empty()) m_sinceKey = *key ? 0 : m_sinceKey + 1;
    return true;
}

namespace {

// A GStreamer chain driven from the caller's thread: buffers go in through a
// pad of our own and come out of an appsink in the same call, so one push
// gives the frame it produced without waiting on another thread.
struct GstChain {
    GstElement* pipeline = nullptr;
    GstElement* named = nullptr;  // the element called "codec"
    GstPad* src = nullptr;
    GstAppSink* sink = nullptr;
    // Set when a push fails and not cleared again: the encoder then refuses further pictures,
    // while the decoder replaces the whole chain.
    bool broken = false;

    GstChain() = default;
    GstChain(const GstChain&) = delete;
    GstChain& operator=(const GstChain&) = delete;
    // The elements are stopped before anything is released. The pad, named and sink each hold a
    // reference of their own beside the pipeline's, so each is given back separately; members
    // still null after a failed Build are passed over.
    ~GstChain() {
        if (pipeline) gst_element_set_state(pipeline, GST_STATE_NULL);
        if (src) {
            gst_pad_set_active(src, FALSE);
            gst_object_unref(src);
        }
        if (named) gst_object_unref(named);
        if (sink) gst_object_unref(sink);
        if (pipeline) gst_object_unref(pipeline);
    }

    // description ends in "appsink name=out"; caps (taken) describe the input.
    bool Build(const std::string& description, GstCaps* caps, std::string* error) {
        // Build owns caps from the call on, so each failing return has to release them too.
        if (!GstReady()) {
            gst_caps_unref(caps);
            *error = "GStreamer did not start";
            return false;
        }
        GError* e = nullptr;
        // TRUE gives the bin ghost pads for its unlinked ends, which is where the pad called
        // "sink" below comes from.
        GstElement* bin = gst_parse_bin_from_description(description.c_str(), TRUE, &e);
        // The parser can return a bin together with an error; that counts as a failure as well,
        // and the bin is released.
        if (!bin || e) {
            *error = e ? e->message : "cannot build " + description;
            g_clear_error(&e);
            if (bin) gst_object_unref(bin);
            gst_caps_unref(caps);
            return false;
        }
        pipeline = gst_pipeline_new(nullptr);
        gst_bin_add(GST_BIN(pipeline), bin);
        named = gst_bin_get_by_name(GST_BIN(bin), "codec");
        GstElement* out = gst_bin_get_by_name(GST_BIN(bin), "out");
        sink = out ? GST_APP_SINK(out) : nullptr;
        GstPad* binSink = gst_element_get_static_pad(bin, "sink");
        // This pad belongs to no element. It stands in for a source, so the caller's thread does
        // the streaming.
        src = gst_pad_new("src", GST_PAD_SRC);
        const bool linked = binSink && sink && gst_pad_link(src, binSink) == GST_PAD_LINK_OK;
        if (binSink) gst_object_unref(binSink);
        if (!linked) {
            *error = "cannot link " + description;
            gst_caps_unref(caps);
            return false;
        }
        // An inactive pad refuses events and buffers, so it is activated before anything is
        // pushed.
        gst_pad_set_active(src, TRUE);
        if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
            *error = "cannot start " + description;
            gst_caps_unref(caps);
            return false;
        }
        // GStreamer wants stream start, caps and segment in this order before the first buffer.
        // The segment is in time format and starts at zero, matching the times from FrameTime.
        gst_pad_push_event(src, gst_event_new_stream_start("velmora-video"));
        gst_pad_push_event(src, gst_event_new_caps(caps));
        gst_caps_unref(caps);
        GstSegment segment;
        gst_segment_init(&segment, GST_FORMAT_TIME);
        gst_pad_push_event(src, gst_event_new_segment(&segment));
        return true;
    }

    bool Push(const uint8_t* data, size_t size, GstClockTime pts, GstClockTime duration) {
        GstBuffer* buffer = gst_buffer_new_allocate(nullptr, size, nullptr);
        if (!buffer) return false;
        gst_buffer_fill(buffer, 0, data, size);
        GST_BUFFER_PTS(buffer) = pts;
        GST_BUFFER_DURATION(buffer) = duration;
        // The push takes the buffer over even when it fails, so there is nothing to release
        // afterwards.
        const GstFlowReturn r = gst_pad_push(src, buffer);
        if (r != GST_FLOW_OK) broken = true;
        return r == GST_FLOW_OK;
    }

    // A packed I420 picture in GStreamer's layout, whose rows of chroma are
    // padded to four bytes.
    bool PushI420(const uint8_t* i420, int w, int h, GstClockTime pts, GstClockTime duration) {
        GstVideoInfo info;
        if (!gst_video_info_set_format(&info, GST_VIDEO_FORMAT_I420, static_cast<guint>(w), static_cast<guint>(h)))
            return false;
        GstBuffer* buffer = gst_buffer_new_allocate(nullptr, GST_VIDEO_INFO_SIZE(&info), nullptr);
        GstVideoFrame frame;
        if (!buffer || !gst_video_frame_map(&frame, &info, buffer, GST_MAP_WRITE)) {
            if (buffer) gst_buffer_unref(buffer);
            return false;
        }
        // The input pointer moves by the plain row width, the output by the stride. At a width of
        // 6 a luma row is 6 bytes in a stride of 8, and a chroma row 3 bytes in a stride of 4.
        const uint8_t* in = i420;
        for (guint p = 0; p < 3; ++p) {
            const int pw = p == 0 ? w : (w + 1) / 2;
            const int ph = p == 0 ? h : (h + 1) / 2;
            auto* out = static_cast<uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, p));
            const int stride = GST_VIDEO_FRAME_PLANE_STRIDE(&frame, p);
            for (int r = 0; r < ph; ++r, in += pw) std::memcpy(out + static_cast<size_t>(r) * stride, in, pw);
        }
        // The mapping holds the buffer, so it is undone before the times are written and the
        // buffer is given away.
        gst_video_frame_unmap(&frame);
        GST_BUFFER_PTS(buffer) = pts;
        GST_BUFFER_DURATION(buffer) = duration;
        const GstFlowReturn r = gst_pad_push(src, buffer);
        if (r != GST_FLOW_OK) broken = true;
        return r == GST_FLOW_OK;
    }

    // A timeout of zero returns null at once when no frame is ready, which ends the callers'
    // loops. The caller must release the sample.
    GstSample* Pull() { return gst_app_sink_try_pull_sample(sink, 0); }
};

// With sync=false frames do not wait for the clock. With async=false the change to PLAYING does
// not wait for a first buffer, which could not arrive, as the same thread pushes it later.
constexpr const char* kAppSink = "appsink name=out sync=false async=false enable-last-sample=false";

// Scaling the frame's number instead of adding up durations keeps rounding from piling up: at 30 a
// second frame 1 is at 33333333 ns and frame 3 at exactly 100000000.
GstClockTime FrameTime(uint64_t n, int fps) {
    return gst_util_uint64_scale(n, GST_SECOND, static_cast<guint64>(fps > 0 ? fps : 15));
}

// x264 through GStreamer, tuned for a call: no look-ahead, no B frames,
// sliced threads, so each picture gives its access unit at once.
class GstH264Encoder : public VideoEncoder {
public:
    explicit GstH264Encoder(const VideoEncodeSettings& s) : VideoEncoder(s, kFourCCH264, "x264enc") {}

    bool Open(std::string* error) {
        if (!GstReady()) {
            *error = "GStreamer did not start";
            return false;
        }
        const VideoEncodeSettings& s = settings();
        const int fps = s.frameRate > 0 ? s.frameRate : 15;
        const int interval = KeyFrameIntervalOf(s);
        m_kbps = KiloBits(bitrate());
        // Mode 1 keeps the rate (x264's "cbr": average rate under a VBV cap);
        // mode 2 lets the quality hold and caps the rate ("qual": constant
        // rate factor under the same cap), so a still picture costs nothing.
        std::string d =
            "x264enc name=codec tune=zerolatency speed-preset=superfast bframes=0 rc-lookahead=0 "
            "sync-lookahead=0 sliced-threads=true vbv-buf-capacity=500";
        // 1280 x 720 is 921600 pixels and gets 2 threads; 1920 x 1080 is 2073600 and gets 4.
        d += " threads=" + std::to_string(s.width * s.height > 1000000 ? 4 : 2);
        d += " key-int-max=" + std::to_string(interval);
        d += " bitrate=" + std::to_string(m_kbps);
        // Quality 80 gives x264's usual rate factor 23; 100 gives 16.
        const int quality = s.quality < 0 ? 0 : s.quality > 100 ? 100 : s.quality;
        // The division drops the fraction: quality 50 gives 51 - 17 = 34, and quality 0 gives 51,
        // the coarsest.
        d += s.mode == 1 ? " pass=cbr" : " pass=qual quantizer=" + std::to_string(51 - quality * 35 / 100);
        // Start codes and whole access units: one buffer holds one complete picture, the form
        // GstH264Decoder asks for in its caps.
        d += " ! video/x-h264,stream-format=byte-stream,alignment=au ! ";
        d += kAppSink;
        GstCaps* caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "I420", "width", G_TYPE_INT,
                                            s.width, "height", G_TYPE_INT, s.height, "framerate", GST_TYPE_FRACTION,
                                            fps, 1, "pixel-aspect-ratio", GST_TYPE_FRACTION, 1, 1, nullptr);
        return m_chain.Build(d, caps, error);
    }

protected:
    bool EncodeOne(const uint8_t* i420, size_t, bool forceKey, int rate, std::vector<uint8_t>* out,
                   bool* key) override {
        if (m_chain.broken) return false;
        const VideoEncodeSettings& s = settings();
        const int kbps = KiloBits(rate);
        // The property is set only when the rounded rate differs, and takes effect in the running
        // encoder without reopening it.
        if (kbps != m_kbps && m_chain.named) {
            g_object_set(m_chain.named, "bitrate", static_cast<guint>(kbps), nullptr);
            m_kbps = kbps;
        }
        // The event travels ahead of the picture and so applies to it. TRUE asks for all headers
        // again, so that a decoder can begin at this frame.
        if (forceKey)
            gst_pad_push_event(m_chain.src,
                               gst_video_event_new_downstream_force_key_unit(GST_CLOCK_TIME_NONE, GST_CLOCK_TIME_NONE,
                                                                             GST_CLOCK_TIME_NONE, TRUE, m_keyCount++));
        // The duration is the distance to the next frame's time, so neighbouring frames meet
        // without a gap in spite of the rounding.
        const GstClockTime pts = FrameTime(m_frames, s.frameRate);
        const GstClockTime next = FrameTime(++m_frames, s.frameRate);
        if (!m_chain.PushI420(i420, s.width, s.height, pts, next - pts)) return false;
        // Everything ready is taken out and appended, so nothing is left over for the next
        // picture.
        while (GstSample* sample = m_chain.Pull()) {
            GstBuffer* buffer = gst_sample_get_buffer(sample);
            GstMapInfo map;
            if (buffer && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
                out->insert(out->end(), map.data, map.data + map.size);
                // GStreamer marks frames that depend on others as delta units; one without the
                // mark is a key frame.
                if (!GST_BUFFER_FLAG_IS_SET(buffer, GST_BUFFER_FLAG_DELTA_UNIT)) *key = true;
                gst_buffer_unmap(buffer, &map);
            }
            gst_sample_unref(sample);
        }
        return true;
    }

private:
    // Cuts to whole kilobits but never below 1: 64500 becomes 64, and 500 becomes 1.
    static int KiloBits(int rate) { return rate / 1000 > 1 ? rate / 1000 : 1; }

    GstChain m_chain;
    uint64_t m_frames = 0;
    guint m_keyCount = 0;
    int m_kbps = 0;
};

// H.264 access units through libav's decoder; broken pictures are not shown.
class GstH264Decoder : public VideoDecoder {
public:
    GstH264Decoder() : VideoDecoder("avdec_h264") {}

    bool Open(std::string* error) {
        if (!GstReady()) {
            *error = "GStreamer did not start";
            return false;
        }
        m_chain = std::make_unique<GstChain>();
        // One thread: frame threads hold pictures back.
        std::string d = "avdec_h264 name=codec max-threads=1 output-corrupt=false max-errors=-1 ! ";
        d += kAppSink;
        GstCaps* caps = gst_caps_new_simple("video/x-h264", "stream-format", G_TYPE_STRING, "byte-stream", "alignment",
                                            G_TYPE_STRING, "au", nullptr);
        return m_chain->Build(d, caps, error);
    }

    // The two unnamed sizes are not needed, since the stream carries its own. True means that i420
    // holds a new picture; a frame that only fills the decoder's references or is broken can give
    // false.
    bool Decode(const uint8_t* data, size_t size, int, int, std::vector<uint8_t>* i420) override {
        if (!data || size == 0) return false;
        if (!m_chain || m_chain->broken) {
            // A chain that failed once starts again clean.
            std::string error;
            if (!Open(&error)) return false;
        }
        // The rate of 30 is nominal: the times only have to rise, and nothing reads them back from
        // the pictures.
        const GstClockTime pts = FrameTime(m_frames++, 30);
        if (!m_chain->Push(data, size, pts, GST_CLOCK_TIME_NONE)) return false;
        bool shown = false;
        while (GstSample* sample = m_chain->Pull()) {
            // Unpack stands first, so it runs for each sample even after one has succeeded; if
            // several come, the last picture stays in i420.
            shown = Unpack(sample, i420) || shown;
            gst_sample_unref(sample);
        }
        return shown;
    }

private:
    // Pictures in a layout other than I420 are refused before i420 is touched. Otherwise it is
    // resized to the decoded size, which the caller has to learn from elsewhere.
    static bool Unpack(GstSample* sample, std::vector<uint8_t>* i420) {
        GstVideoInfo info;
        GstVideoFrame frame;
        if (!gst_video_info_from_caps(&info, gst_sample_get_caps(sample)) ||
            GST_VIDEO_INFO_FORMAT(&info) != GST_VIDEO_FORMAT_I420 ||
            !gst_video_frame_map(&frame, &info, gst_sample_get_buffer(sample), GST_MAP_READ))
            return false;
        const int w = GST_VIDEO_FRAME_WIDTH(&frame);
        const int h = GST_VIDEO_FRAME_HEIGHT(&frame);
        const int cw = (w + 1) / 2;
        const int ch = (h + 1) / 2;
        i420->resize(I420Size(w, h));
        uint8_t* out = i420->data();
        for (guint p = 0; p < 3; ++p) {
            const int pw = p == 0 ? w : cw;
            const int ph = p == 0 ? h : ch;
            const auto* in = static_cast<const uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, p));
            const int stride = GST_VIDEO_FRAME_PLANE_STRIDE(&frame, p);
            // Copies just the visible bytes of a row: the stride may be wider, and packed output
            // has no padding.
            for (int r = 0; r < ph; ++r, out += pw) std::memcpy(out, in + static_cast<size_t>(r) * stride, pw);
        }
        gst_video_frame_unmap(&frame);
        return true;
    }

    std::unique_ptr<GstChain> m_chain;
    uint64_t m_frames = 0;
};

// The plug-ins, loaded once for the process: the hardware probe runs at the
// load, and a plug-in stays loaded while its codecs may be in use.
std::shared_ptr<CodecModule> Plugin(const std::string& file) {
    static std::mutex lock;
    static std::map<std::string, std::shared_ptr<CodecModule>> loaded;
    // Held during the load as well, so two callers asking for the same file at once cannot load it
    // twice.
    std::lock_guard<std::mutex> guard(lock);
    auto it = loaded.find(file);
    if (it != loaded.end()) return it->second;
    auto module = std::make_shared<CodecModule>();
    if (!module->Load(CodecPluginDir() + "/" + file)) module.reset();
    // A failed load is remembered as null, so a missing plug-in is looked for once and not at each
    // new codec.
    loaded[file] = module;
    return module;
}

// The codec of a plug-in that offers id with the asked ability, or -1.
int PluginCodec(const CodecModule& module, int32_t id, bool encode) {
    for (int i = 0; i < module.count(); ++i) {
        const VCodecInfo& info = module.info(i);
        if (info.codecId == id && (encode ? info.canEncode : info.canDecode)) return i;
    }
    return -1;
}

BITMAPINFOHEADER I420Format(int w, int h) {
    BITMAPINFOHEADER f{};
    f.biSize = sizeof(f);
    f.biWidth = w;
    f.biHeight = h;
    f.biPlanes = 1;
    // I420 has 8 bits of luma for each pixel and two chroma planes at a quarter of the size: 8 + 2
    // + 2 = 12.
    f.biBitCount = 12;
    f.biCompression = FourCC('I', '4', '2', '0');
    f.biSizeImage = static_cast<DWORD>(I420Size(w, h));
    return f;
}

// An encoder of a codec plug-in, driven through its table.
class PluginEncoder : public VideoEncoder {
public:
    // The base class reads the name through module before it is moved away; the members after that
    // read through m_module.
    PluginEncoder(const VideoEncodeSettings& s, uint32_t fourcc, std::shared_ptr<CodecModule> module, int index)
        : VideoEncoder(s, fourcc, Narrow(module->info(index).name)),
          m_module(std::move(module)),
          m_table(m_module->table(index)),
          m_hardware(m_module->info(index).hardware != 0) {}
    ~PluginEncoder() override { Close(); }

    bool Open(std::string* error) {
        // Opening, encoding and closing are required of the table; _DllEncReset may be absent, and
        // EncodeOne then opens the encoder again.
        if (!m_table._DllEncOpen || !m_table._DllEncode || !m_table._DllEncClose) {
            *error = name() + " cannot encode";
            return false;
        }
        const VideoEncodeSettings& s = settings();
        m_format = I420Format(s.width, s.height);
        // Open also runs again from EncodeOne, so the parameters are built afresh each time, with
        // the rate that bitrate() gives.
        m_params = VEncParams{};
        m_params.rateControl = s.mode == 1 ? kRateControlBitrate : kRateControlAdaptive;
        m_params.frameRate = s.frameRate > 0 ? s.frameRate : 15;
        m_params.quality = s.quality < 0 ? 0 : s.quality > 100 ? 100 : s.quality;
        m_params.bitrate = bitrate();
        m_params.keyFrameInterval = KeyFrameIntervalOf(s);
        m_handle = m_table._DllEncOpen(&m_params, &m_format);
        if (!m_handle) {
            *error = name() + " did not open";
            return false;
        }
        // Room for the worst frame a codec may write.
        m_output.resize(I420Size(s.width, s.height) * 4 + 65536);
        return true;
    }

protected:
    bool EncodeOne(const uint8_t* i420, size_t size, bool forceKey, int rate, std::vector<uint8_t>* out,
                   bool* key) override {
        if (!m_handle) return false;
        if (rate != m_params.bitrate) {
            // The hardware encoders rebuild in place; the software ones
            // keep their open rate, so they open again.
            m_params.bitrate = rate;
            if (m_hardware && m_table._DllEncReset) {
                if (!m_table._DllEncReset(m_handle, 0, &m_params)) return false;
            } else {
                // Closed first, because Open overwrites the handle and the old encoder would be
                // lost.
                Close();
                std::string error;
                if (!Open(&error)) return false;
                // A new encoder has no earlier picture to refer to, and the base class must see
                // this frame as a key to count from it.
                forceKey = true;
            }
        }
        VCodecFrame frame{};
        frame.data = const_cast<uint8_t*>(i420);
        frame.dataLength = static_cast<int32_t>(size);
        frame.output = m_output.data();
        // Goes in as the room available and comes back as the bytes written.
        frame.outputLength = static_cast<int32_t>(m_output.size());
        frame.keyFrame = forceKey;
        if (!m_table._DllEncode(m_handle, &frame)) return true;  // nothing for this picture
        // A length that is not positive or exceeds the buffer counts as no frame: out stays empty,
        // and Encode leaves its count as it was.
        if (frame.outputLength <= 0 || static_cast<size_t>(frame.outputLength) > m_output.size()) return true;
        out->assign(m_output.data(), m_output.data() + frame.outputLength);
        *key = frame.keyFrame;
        return true;
    }

private:
    // Reads at most 64 characters, so a name without a closing zero still ends. Characters outside
    // ASCII become question marks.
    static std::string Narrow(const char16_t* name) {
        std::string text;
        for (int i = 0; i < 64 && name[i]; ++i) text += name[i] < 128 ? static_cast<char>(name[i]) : '?';
        return text;
    }
    // The handle is cleared, so the destructor may follow a reopening that failed without closing
    // twice.
    void Close() {
        if (m_handle) m_table._DllEncClose(m_handle);
        m_handle = nullptr;
    }

    // Keeps the plug-in loaded while m_table points into it. Declared before m_table and
    // m_hardware, because both are initialised through it.
    std::shared_ptr<CodecModule> m_module;
    VCodecTable m_table;
    bool m_hardware;
    VCodecHandle m_handle = nullptr;
    BITMAPINFOHEADER m_format{};
    VEncParams m_params{};
    std::vector<uint8_t> m_output;
};

// A decoder of a codec plug-in that hands back pictures (not one that
// draws into a window itself); opened again when the coded size changes.
class PluginDecoder : public VideoDecoder {
public:
    PluginDecoder(std::shared_ptr<CodecModule> module, int index)
        : VideoDecoder("plug-in " + std::to_string(module->info(index).codecId)),
          m_module(std::move(module)),
          m_table(m_module->table(index)) {}
    ~PluginDecoder() override { Close(); }

    bool Decode(const uint8_t* data, size_t size, int width, int height, std::vector<uint8_t>* i420) override {
        // Sizes are checked before they reach I420Size and the codec, as they come from the caller
        // and not from the decoder.
        if (!data || size == 0 || width <= 0 || height <= 0 || width > kMaxFrameSide || height > kMaxFrameSide)
            return false;
        // A failed opening leaves the handle null, so the next frame tries again even at the same
        // size.
        if (!m_handle || width != m_width || height != m_height) {
            Close();
            BITMAPINFOHEADER format = I420Format(width, height);
            m_handle = m_table._DllDecOpen ? m_table._DllDecOpen(nullptr, &format) : nullptr;
            if (!m_handle) return false;
            m_width = width;
            m_height = height;
        }
        i420->resize(I420Size(width, height));
        VCodecFrame frame{};
        frame.data = const_cast<uint8_t*>(data);
        frame.dataLength = static_cast<int32_t>(size);
        frame.output = i420->data();
        frame.outputLength = static_cast<int32_t>(i420->size());
        // On false i420 has already been resized, so its contents must not be shown as a picture.
        return m_table._DllDecode(m_handle, &frame, 0) && frame.outputLength > 0;
    }

private:
    void Close() {
        if (m_handle && m_table._DllDecClose) m_table._DllDecClose(m_handle);
        m_handle = nullptr;
    }

    std::shared_ptr<CodecModule> m_module;
    VCodecTable m_table;
    VCodecHandle m_handle = nullptr;
    int m_width = 0;
    int m_height = 0;
};

}  // namespace

std::string CodecPluginDir() {
    // An override counts only as an absolute path; a relative or empty one is passed over.
    if (const char* dir = std::getenv("VELMORA_CODEC_DIR"); dir && *dir == '/') return dir;
    Dl_info info{};
    // Asks the dynamic linker which file this function was loaded from, so the plug-ins are found
    // beside it: /opt/app/libx.so gives /opt/app/codecs.
    if (dladdr(reinterpret_cast<void*>(&CodecPluginDir), &info) && info.dli_fname) {
        std::string path = info.dli_fname;
        const size_t slash = path.rfind('/');
        if (slash != std::string::npos) return path.substr(0, slash) + "/codecs";
    }
    return "codecs";
}

std::unique_ptr<VideoEncoder> CreateSoftwareH264Encoder(const VideoEncodeSettings& settings, std::string* error) {
    auto encoder = std::make_unique<GstH264Encoder>(settings);
    if (!encoder->Open(error)) return nullptr;
    return encoder;
}

std::unique_ptr<VideoEncoder> CreateVideoEncoder(const VideoEncodeSettings& settings, std::string* error) {
    // Checked ahead of every encoder, so none is opened with an empty or oversized picture.
    if (settings.width <= 0 || settings.height <= 0 || settings.width > kMaxFrameSide ||
        settings.height > kMaxFrameSide) {
        *error = "no picture size";
        return nullptr;
    }
    if (settings.encoder == kVideoEncoderMpeg4) {
        auto module = Plugin("Kvpixpipe.so");
        const int index = module ? PluginCodec(*module, kVCodecIdMpeg4, true) : -1;
        // A plug-in that did not load and one that cannot encode MPEG-4 end alike; no other
        // encoder takes over for this format.
        if (index < 0) {
            *error = "the MPEG-4 codec plug-in is missing";
            return nullptr;
        }
        auto encoder = std::make_unique<PluginEncoder>(settings, kFourCCMP4V, module, index);
        if (!encoder->Open(error)) return nullptr;
        return encoder;
    }
    // Hardware where the probe offers it; odd sizes stay with software, which
    // takes any even size.
    if (auto module = Plugin("Kvhwpress.so")) {
        const int index = PluginCodec(*module, kVCodecIdH264, true);
        if (index >= 0) {
            auto encoder = std::make_unique<PluginEncoder>(settings, kFourCCH264, module, index);
            std::string ignored;
            // If the hardware encoder does not open, its reason is dropped and the software one is
            // tried, so the caller sees only the error of the last attempt.
            if (encoder->Open(&ignored)) return encoder;
        }
    }
    return CreateSoftwareH264Encoder(settings, error);
}

std::unique_ptr<VideoDecoder> CreateVideoDecoder(uint32_t fourcc, std::string* error) {
    if (fourcc == kFourCCMP4V) {
        auto module = Plugin("Kvpixpipe.so");
        const int index = module ? PluginCodec(*module, kVCodecIdMpeg4, false) : -1;
        if (index < 0) {
            *error = "the MPEG-4 codec plug-in is missing";
            return nullptr;
        }
        // Not opened yet, as the picture size is unknown until the first Decode; a codec that will
        // not open shows up there as false, not here.
        return std::make_unique<PluginDecoder>(module, index);
    }
    if (fourcc == kFourCCH264) {
        // Kvhwunpack presents pictures in a window of its own; the tiles
        // draw through their callbacks, so H.264 decodes here.
        auto decoder = std::make_unique<GstH264Decoder>();
        if (!decoder->Open(error)) return nullptr;
        return decoder;
    }
    *error = "no decoder for this format";
    return nullptr;
}

// Compares all bytes alike, luma and chroma together; both buffers must hold size bytes. If every
// byte is off by 5 the mean square is 25, and 10 x log10(65025 / 25) gives about 34.15 dB.
double I420Psnr(const uint8_t* a, const uint8_t* b, size_t size) {
    if (size == 0) return 0;
    double sum = 0;
    for (size_t i = 0; i < size; ++i) {
        const double d = static_cast<double>(a[i]) - static_cast<double>(b[i]);
        sum += d * d;
    }
    // Equal pictures would divide by zero, so 99 stands for a perfect match.
    if (sum == 0) return 99;
    return 10.0 * std::log10(255.0 * 255.0 * static_cast<double>(size) / sum);
}

}  // namespace medley

// Raw pictures from a GStreamer source (a camera, an X screen or a test
// source) as tightly packed I420 at a fixed size and rate: source !
// videoconvert ! videoscale ! videorate ! I420 caps ! appsink. The source is
// an element and its properties, never a pipeline text, so that a device
// name from outside cannot add elements.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace medley {

struct CaptureSource {
    std::string factory;                                     // e.g. "v4l2src"
    std::vector<std::pair<std::string, std::string>> props;  // set from text, as gst-launch does
};

// A camera opened by its device file (/dev/videoN).
CaptureSource CameraSource(const std::string& device);
// The X screen of `display` (empty: $DISPLAY), the rectangle [left, right) x
// [top, bottom) of the root window (an empty one: the whole screen), without
// the pointer.
CaptureSource ScreenSource(const std::string& display, int left, int top, int right, int bottom);

class VideoCapture {
public:
    // Planes Y, U, V one after the other, chroma (w+1)/2 x (h+1)/2. Called on
    // GStreamer's streaming thread; never after Stop returns.
    using FrameHandler = std::function<void(const uint8_t* i420, size_t size, int width, int height)>;
    // The source failed or ended after it started (a camera unplugged, or
    // taken by another program): no picture follows until the next Start.
    // Called once, on a GStreamer thread; it must not Stop the capture.
    using ErrorHandler = std::function<void(const std::string& reason)>;

    VideoCapture();
    ~VideoCapture();
    VideoCapture(const VideoCapture&) = delete;
    VideoCapture& operator=(const VideoCapture&) = delete;

    // width or height 0: the source's own size. Starts GStreamer on first use. False, with a reason for the log, when
    // the source cannot be made or refuses to start; nothing runs then.
    bool Start(const CaptureSource& source, int width, int height, int fps, FrameHandler handler, std::string* error);
    // Stops the pipeline and waits for its threads. Any thread but the
    // handler's own.
    void Stop();
    bool Running() const;
    // For the captures started from now on.
    void SetErrorHandler(ErrorHandler handler) { m_onError = std::move(handler); }

private:
    struct Pipeline;
    std::unique_ptr<Pipeline> m_pipeline;
    ErrorHandler m_onError;
};

}  // namespace medley

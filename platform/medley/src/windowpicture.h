// Draws I420 pictures into an X window that another part of the program
// owns (the meeting window's share canvas), on a thread and X connection of
// its own: the caller hands frames over and never waits for the X server.
// The picture is fitted to the window keeping its aspect ratio (black bars
// fill the rest), or shown at a zoom in percent, centred; a resized or
// uncovered window is drawn again from the last picture.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace medley {

// Where a picture of w x h goes in a window of winW x winH: fitted keeping
// its aspect ratio for zoom 0 (or a zoom outside 1 to 400), else zoom
// percent of its size; centred either way. x and y are negative when the
// picture is larger than the window.
struct PicturePlace {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const PicturePlace& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
    bool operator!=(const PicturePlace& o) const { return !(*this == o); }
};
PicturePlace PlacePicture(int w, int h, int winW, int winH, int zoom);

class WindowPicture {
public:
    WindowPicture() = default;
    ~WindowPicture() { Stop(); }
    WindowPicture(const WindowPicture&) = delete;
    WindowPicture& operator=(const WindowPicture&) = delete;

    // Starts drawing into `window` on the display $DISPLAY names. The
    // connection is made on the drawing thread; a window that cannot be
    // drawn into (no display, no such window, not true colour) is logged
    // there and shows nothing.
    void Start(uint32_t window, int zoom);
    void SetZoom(int zoom);
    // Keeps a copy of the frame for the drawing thread; a frame not yet
    // drawn is replaced. Any thread.
    void Show(const uint8_t* planes, size_t size, int w, int h);
    // Nothing is drawn once it returns.
    void Stop();
    // Pictures drawn so far.
    uint64_t Drawn() const { return m_drawn; }

private:
    void Run(uint32_t window);
    void Wake();

    std::mutex m_lock;  // what follows
    std::vector<uint8_t> m_pending;
    int m_pendingW = 0, m_pendingH = 0;
    bool m_fresh = false;  // m_pending holds a frame not yet drawn
    bool m_redraw = false;
    int m_zoom = 0;
    bool m_stop = false;
    int m_wakeFd = -1;
    std::thread m_thread;
    std::atomic<uint64_t> m_drawn{0};
};

}  // namespace medley

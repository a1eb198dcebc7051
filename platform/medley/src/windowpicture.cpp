/*
 * Draws the newest picture of a stream into an X window from a thread of its own. Show and SetZoom
 * leave their work in members under m_lock and wake the thread through an eventfd; Run takes it,
 * scales and converts the picture and puts it in the window through XTarget, which owns the X
 * connection. A picture that comes before the last one was taken replaces it, so a slow display
 * skips pictures and does not fall behind. Stop raises a flag, wakes the thread and joins it
 * before the descriptor is closed.
 */
#include "windowpicture.h"

#include <libyuv/convert_argb.h>
#include <libyuv/scale.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "medley/mediaframe.h"
#include "platform/debugout.h"

namespace medley {

namespace {

// In percent. PlacePicture fits the picture to the window for a zoom above this, as it does for 0
// or less.
constexpr int kMaxZoom = 400;

void Say(const std::string& text) { platform::OutputDebugString(("Screen viewer: " + text).c_str()); }

// xcb allocates its replies with malloc, so they must go back through free and not delete.
struct FreeDeleter {
    void operator()(void* p) const { free(p); }
};
template <class T>
using Reply = std::unique_ptr<T, FreeDeleter>;

// The X side of the drawing thread: its connection, the window's size and
// what has been drawn there.
class XTarget {
public:
    ~XTarget() {
        // xcb_connect returns an object even when it fails, and that too must be disconnected.
        // Closing the connection also frees the graphics context on the server.
        if (m_c) xcb_disconnect(m_c);
    }
    bool Open(uint32_t window) {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) return Fail("no X display, nothing is drawn");
        m_c = xcb_connect(display, nullptr);
        if (xcb_connection_has_error(m_c)) return Fail(std::string("cannot open display ") + display);
        m_window = window;
        Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, window), nullptr));
        if (!geometry) return Fail("window " + std::to_string(window) + " does not exist");
        const xcb_setup_t* setup = xcb_get_setup(m_c);
        // A depth of 24 does not say how pixels are stored; the server's format list tells whether
        // they take 32 bits.
        int bits = 0;
        for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it))
            if (it.data->depth == geometry->depth) bits = it.data->bits_per_pixel;
        // 32-bit pixels, blue first: what the converter writes.
        if ((geometry->depth != 24 && geometry->depth != 32) || bits != 32 ||
            setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
            return Fail("window depth " + std::to_string(geometry->depth) + " is not true colour");
        m_depth = geometry->depth;
        m_width = geometry->width;
        m_height = geometry->height;
        // Structure notices bring size changes and the window's end, exposure notices tell of lost
        // contents; TakeEvents handles both.
        const uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_EXPOSURE;
        xcb_change_window_attributes(m_c, window, XCB_CW_EVENT_MASK, &events);
        m_gc = xcb_generate_id(m_c);
        const uint32_t black = xcb_setup_roots_iterator(setup).data->black_pixel;
        // The values must follow the order of the mask bits: the black foreground that fills the
        // bars, then graphics exposures off.
        const uint32_t values[] = {black, 0};
        xcb_create_gc(m_c, m_gc, window, XCB_GC_FOREGROUND | XCB_GC_GRAPHICS_EXPOSURES, values);
        // Requests are counted in 4-byte units; a put-image head is 24 bytes.
        m_maxPut = static_cast<size_t>(xcb_get_maximum_request_length(m_c)) * 4 - 64;
        xcb_flush(m_c);
        return !xcb_connection_has_error(m_c);
    }
    int Fd() const { return xcb_get_file_descriptor(m_c); }
    bool Broken() const { return xcb_connection_has_error(m_c) != 0 || m_gone; }

    // Handles the events that have arrived; true when the window must be
    // drawn again.
    bool TakeEvents() {
        bool redraw = false;
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_c)) {
            // The top bit only marks events sent by another client, so it is masked out before the
            // type is compared.
            switch (event->response_type & 0x7f) {
                case XCB_CONFIGURE_NOTIFY: {
                    const auto* e = reinterpret_cast<xcb_configure_notify_event_t*>(event);
                    // Moving the window sends this notice as well; only a new size needs a redraw.
                    if (e->window == m_window && (e->width != m_width || e->height != m_height)) {
                        m_width = e->width;
                        m_height = e->height;
                        redraw = true;
                    }
                    break;
                }
                case XCB_EXPOSE:
                    // count tells how many expose events of the series still follow, so a series
                    // causes one redraw, at its last event.
                    if (reinterpret_cast<xcb_expose_event_t*>(event)->count == 0) redraw = true;
                    break;
                case XCB_DESTROY_NOTIFY:
                    m_gone = true;
                    break;
                default:  // errors of a window that went away, other notices
                    break;
            }
            free(event);
        }
        return redraw;
    }

    // Puts rows of BGRX pixels (stride w * 4) at (x, y) of the window,
    // clipped to it; the rest of the window black when `bars`.
    void Put(const uint8_t* pixels, int w, int h, int x, int y, bool bars) {
        if (bars) FillAround(x, y, w, h);
        const int left = std::max(x, 0);
        const int top = std::max(y, 0);
        const int right = std::min(x + w, static_cast<int>(m_width));
        const int bottom = std::min(y + h, static_cast<int>(m_height));
        // The picture lies wholly outside the window, but bars queued above must still be sent.
        if (right <= left || bottom <= top) {
            xcb_flush(m_c);
            return;
        }
        const int cols = right - left;
        const size_t rowBytes = static_cast<size_t>(cols) * 4;
        // One request may not exceed m_maxPut, so the picture goes out in bands. With 262076 bytes
        // and rows of 4000 a band has 65 rows; the minimum of one keeps the loop moving.
        const int band = static_cast<int>(std::max<size_t>(1, m_maxPut / rowBytes));
        std::vector<uint8_t> strip;
        for (int row = top; row < bottom; row += band) {
            const int rows = std::min(band, bottom - row);
            // Skips the part of the picture cut off above and to the left: at x = -100 the first
            // column sent is the picture's column 100.
            const uint8_t* first = pixels + (static_cast<size_t>(row - y) * w + (left - x)) * 4;
            const uint8_t* data = first;
            // The server expects rows of exactly cols pixels, so when the sides are clipped the
            // visible parts are packed together first.
            if (cols != w) {
                strip.resize(rowBytes * rows);
                for (int r = 0; r < rows; ++r)
                    std::memcpy(strip.data() + rowBytes * r, first + static_cast<size_t>(r) * w * 4, rowBytes);
                data = strip.data();
            }
            xcb_put_image(m_c, XCB_IMAGE_FORMAT_Z_PIXMAP, m_window, m_gc, static_cast<uint16_t>(cols),
                          static_cast<uint16_t>(rows), static_cast<int16_t>(left), static_cast<int16_t>(row), 0,
                          m_depth, static_cast<uint32_t>(rowBytes * rows), data);
        }
        xcb_flush(m_c);
    }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

private:
    bool Fail(const std::string& why) {
        Say(why);
        return false;
    }
    void FillAround(int x, int y, int w, int h) {
        const int W = m_width;
        const int H = m_height;
        auto clamp = [](int v, int lo, int hi) { return std::min(std::max(v, lo), hi); };
        // Clamping to the window leaves no bars for a picture larger than it. A 640 by 360 picture
        // at y 60 of a 640 by 480 window gives t = 60 and b = 420: two bars 60 high, and side bars
        // of width 0 that are skipped.
        const int l = clamp(x, 0, W), t = clamp(y, 0, H), r = clamp(x + w, 0, W), b = clamp(y + h, 0, H);
        const xcb_rectangle_t bars[] = {
            {0, 0, static_cast<uint16_t>(W), static_cast<uint16_t>(t)},
            {0, static_cast<int16_t>(b), static_cast<uint16_t>(W), static_cast<uint16_t>(H - b)},
            {0, static_cast<int16_t>(t), static_cast<uint16_t>(l), static_cast<uint16_t>(b - t)},
            {static_cast<int16_t>(r), static_cast<int16_t>(t), static_cast<uint16_t>(W - r),
             static_cast<uint16_t>(b - t)},
        };
        for (const xcb_rectangle_t& bar : bars)
            if (bar.width && bar.height) xcb_poly_fill_rectangle(m_c, m_window, m_gc, 1, &bar);
    }

    xcb_connection_t* m_c = nullptr;
    xcb_window_t m_window = 0;
    xcb_gcontext_t m_gc = 0;
    uint8_t m_depth = 0;
    uint16_t m_width = 0, m_height = 0;
    size_t m_maxPut = 0;
    bool m_gone = false;
};

}  // namespace

PicturePlace PlacePicture(int w, int h, int winW, int winH, int zoom) {
    PicturePlace place;
    // The place returned here is the default one; callers take a width that is not positive as
    // nothing to draw.
    if (w <= 0 || h <= 0 || winW <= 0 || winH <= 0) return place;
    if (zoom > 0 && zoom <= kMaxZoom) {
        place.w = std::max(1, static_cast<int>(static_cast<int64_t>(w) * zoom / 100));
        place.h = std::max(1, static_cast<int>(static_cast<int64_t>(h) * zoom / 100));
    } else if (static_cast<int64_t>(winW) * h <= static_cast<int64_t>(winH) * w) {
        // Wider than the window: full width, bars above and below.
        place.w = winW;
        // Adding w / 2 rounds to the nearest row: 1366 by 768 in a window 1280 wide gives 720,
        // where plain division would give 719.
        place.h = std::max(1, static_cast<int>((static_cast<int64_t>(h) * winW + w / 2) / w));
    } else {
        place.h = winH;
        place.w = std::max(1, static_cast<int>((static_cast<int64_t>(w) * winH + h / 2) / h));
    }
    // Negative when a zoomed picture is larger than the window: 1280 in 800 gives -240, so the
    // middle stays in view and Put clips the rest.
    place.x = (winW - place.w) / 2;
    place.y = (winH - place.h) / 2;
    return place;
}

void WindowPicture::Start(uint32_t window, int zoom) {
    // An earlier thread must be joined first, as assigning to a joinable std::thread ends the
    // program.
    Stop();
    if (window == 0) return;  // a viewer given no window shows nothing
    // Non-blocking, so a write in Wake cannot stall its caller. The counter adds up wake-ups, and
    // one read clears them all.
    const int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (fd < 0) {
        Say("cannot make a wake-up descriptor");
        return;
    }
    std::lock_guard<std::mutex> lock(m_lock);
    m_wakeFd = fd;
    m_stop = false;
    m_fresh = false;
    m_pending.clear();
    m_zoom = zoom;
    m_thread = std::thread(&WindowPicture::Run, this, window);
}

void WindowPicture::Wake() {
    const uint64_t one = 1;
    // Callers hold m_lock, so Stop cannot close the descriptor during the write. A failed write is
    // ignored: when the counter is full, a wake-up is already pending.
    if (m_wakeFd >= 0) (void)!::write(m_wakeFd, &one, sizeof(one));
}

void WindowPicture::SetZoom(int zoom) {
    std::lock_guard<std::mutex> lock(m_lock);
    if (zoom == m_zoom) return;
    m_zoom = zoom;
    // A new zoom moves the picture's edges, so this asks for the bars as well as the picture.
    m_redraw = true;
    Wake();
}

void WindowPicture::Show(const uint8_t* planes, size_t size, int w, int h) {
    if (!planes || w <= 0 || h <= 0 || w > kMaxFrameSide || h > kMaxFrameSide || size < I420Size(w, h)) return;
    std::lock_guard<std::mutex> lock(m_lock);
    // Without a thread nobody would take the picture. A thread that has returned early stays
    // joinable, so pictures then just replace each other until Stop.
    if (!m_thread.joinable()) return;
    m_pending.assign(planes, planes + I420Size(w, h));
    m_pendingW = w;
    m_pendingH = h;
    m_fresh = true;
    Wake();
}

void WindowPicture::Stop() {
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (!m_thread.joinable()) return;
        m_stop = true;
        Wake();
    }
    // Joined without the lock, since Run takes it in each round to look at m_stop and would
    // otherwise wait forever. The descriptor is closed only afterwards because Run polls it.
    m_thread.join();
    std::lock_guard<std::mutex> lock(m_lock);
    m_thread = std::thread();
    ::close(m_wakeFd);
    m_wakeFd = -1;
    m_pending.clear();
    m_fresh = false;
}

void WindowPicture::Run(uint32_t window) {
    XTarget target;
    if (!target.Open(window)) return;
    int wakeFd = -1;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        wakeFd = m_wakeFd;
    }
    // The picture on show, and the same scaled and converted for the window.
    std::vector<uint8_t> frame, scaled, pixels;
    int frameW = 0, frameH = 0;
    PicturePlace shown;
    bool redraw = false;  // the picture is to be drawn
    bool whole = false;   // and the bars around it: the window changed
    for (;;) {
        // TakeEvents stands first so that it runs even when whole is already set; the other order
        // would skip it.
        whole = target.TakeEvents() || whole;
        redraw = redraw || whole;
        if (target.Broken()) {
            Say("the window went away");
            return;
        }
        int zoom = 0;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            if (m_stop) return;
            whole = whole || m_redraw;
            redraw = redraw || m_redraw;
            m_redraw = false;
            if (m_fresh) {
                // Swapping copies no pixels, so the lock is held briefly and both buffers keep
                // their memory for later pictures.
                frame.swap(m_pending);
                frameW = m_pendingW;
                frameH = m_pendingH;
                m_fresh = false;
                redraw = true;
            }
            zoom = m_zoom;
        }
        // Until the first picture has come the window is left as it is.
        if (redraw && frameW > 0) {
            const PicturePlace place = PlacePicture(frameW, frameH, target.Width(), target.Height(), zoom);
            // Limits how large the buffers below can grow; a picture zoomed beyond this is not
            // drawn.
            if (place.w > 0 && place.w <= 2 * kMaxFrameSide && place.h <= 2 * kMaxFrameSide) {
                const uint8_t* y = frame.data();
                const uint8_t* u = y + static_cast<size_t>(frameW) * frameH;
                // Chroma sides round up: a picture 641 wide has 321 chroma samples a row.
                const int cw = (frameW + 1) / 2;
                const uint8_t* v = u + static_cast<size_t>(cw) * ((frameH + 1) / 2);
                int stride = frameW;
                if (place.w != frameW || place.h != frameH) {
                    // Box filtering keeps small text readable when shrunk.
                    scaled.resize(I420Size(place.w, place.h));
                    uint8_t* sy = scaled.data();
                    uint8_t* su = sy + static_cast<size_t>(place.w) * place.h;
                    const int scw = (place.w + 1) / 2;
                    uint8_t* sv = su + static_cast<size_t>(scw) * ((place.h + 1) / 2);
                    libyuv::I420Scale(y, frameW, u, cw, v, cw, frameW, frameH, sy, place.w, su, scw, sv, scw, place.w,
                                      place.h, libyuv::kFilterBox);
                    y = sy;
                    u = su;
                    v = sv;
                    stride = place.w;
                }
                const int cstride = (stride + 1) / 2;
                pixels.resize(static_cast<size_t>(place.w) * place.h * 4);
                // ARGB in libyuv names a little-endian word, so the bytes lie blue first, as Open
                // demanded of the window.
                libyuv::I420ToARGB(y, stride, u, cstride, v, cstride, pixels.data(), place.w * 4, place.w, place.h);
                // The bars are filled only when the picture's place or the window changed;
                // otherwise the new picture covers the old one exactly.
                target.Put(pixels.data(), place.w, place.h, place.x, place.y, place != shown || whole);
                shown = place;
                ++m_drawn;
            }
            redraw = whole = false;
            continue;  // drawing may have queued events
        }
        redraw = whole = false;
        // A wake-up written since the lock was released leaves the descriptor readable, so poll
        // returns at once and no picture is missed.
        pollfd fds[2] = {{target.Fd(), POLLIN, 0}, {wakeFd, POLLIN, 0}};
        // A signal can interrupt the wait; the next round simply checks everything again.
        if (::poll(fds, 2, -1) < 0) continue;
        if (fds[1].revents & POLLIN) {
            // Reading sets the counter back to 0; without it poll would return at once each time
            // and the loop would spin.
            uint64_t count = 0;
            (void)!::read(wakeFd, &count, sizeof(count));
        }
    }
}

}  // namespace medley

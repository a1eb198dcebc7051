// A known picture on the X screen for the screen-capture tests: the root
// window in one colour with one filled rectangle of another, and a plain
// window to draw into, over xcb (no Xlib macros in the tests that include
// it).
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>

namespace testsupport {

// Connects to $DISPLAY (*connection is set whenever a connection was
// made); its screen when that is true colour, else null.
inline xcb_screen_t* TrueColourScreen(xcb_connection_t** connection) {
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) return nullptr;
    int index = 0;
    *connection = xcb_connect(name, &index);
    if (xcb_connection_has_error(*connection)) return nullptr;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(*connection));
    for (; it.rem && index > 0; --index) xcb_screen_next(&it);
    return it.rem && it.data->root_depth >= 24 ? it.data : nullptr;
}

// A round trip: the server has done everything sent before it.
inline void RoundTrip(xcb_connection_t* connection) {
    free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

// Holds its connection for its life: an X server whose last client leaves
// resets, and its root window with it.
class PaintedScreen {
public:
    // Colours 0xRRGGBB on a true-colour screen.
    PaintedScreen(uint32_t background, uint32_t fill, int16_t x, int16_t y, uint16_t w, uint16_t h) {
        const xcb_screen_t* screen = TrueColourScreen(&m_connection);
        if (!screen) return;
        const xcb_window_t root = screen->root;
        xcb_change_window_attributes(m_connection, root, XCB_CW_BACK_PIXEL, &background);
        xcb_clear_area(m_connection, 0, root, 0, 0, 0, 0);
        const xcb_gcontext_t gc = xcb_generate_id(m_connection);
        const uint32_t values[] = {fill, XCB_SUBWINDOW_MODE_INCLUDE_INFERIORS};
        xcb_create_gc(m_connection, gc, root, XCB_GC_FOREGROUND | XCB_GC_SUBWINDOW_MODE, values);
        const xcb_rectangle_t rect{x, y, w, h};
        xcb_poly_fill_rectangle(m_connection, root, gc, 1, &rect);
        xcb_free_gc(m_connection, gc);
        RoundTrip(m_connection);
        m_painted = !xcb_connection_has_error(m_connection);
    }
    ~PaintedScreen() {
        if (m_connection) xcb_disconnect(m_connection);
    }
    PaintedScreen(const PaintedScreen&) = delete;
    PaintedScreen& operator=(const PaintedScreen&) = delete;

    // False without an X display or on one that is not true colour.
    bool Painted() const { return m_painted; }

private:
    xcb_connection_t* m_connection = nullptr;
    bool m_painted = false;
};

// A top-level window of one colour that another part of the program draws
// into, and its pixels read back from the X server.
class PlainWindow {
public:
    PlainWindow(uint32_t background, int16_t x, int16_t y, uint16_t w, uint16_t h) {
        const xcb_screen_t* screen = TrueColourScreen(&m_connection);
        if (!screen) return;
        m_window = xcb_generate_id(m_connection);
        const uint32_t values[] = {background, 1};  // no window manager moves or frames it
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, x, y, w, h, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(m_connection, m_window);
        RoundTrip(m_connection);
        m_made = !xcb_connection_has_error(m_connection);
    }
    ~PlainWindow() {
        if (m_connection) xcb_disconnect(m_connection);
    }
    PlainWindow(const PlainWindow&) = delete;
    PlainWindow& operator=(const PlainWindow&) = delete;

    bool Made() const { return m_made; }
    uint32_t Id() const { return m_window; }
    void Resize(uint16_t w, uint16_t h) {
        const uint32_t size[] = {w, h};
        xcb_configure_window(m_connection, m_window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
        RoundTrip(m_connection);
    }
    // Paints the whole window in its background colour.
    void Clear() {
        xcb_clear_area(m_connection, 0, m_window, 0, 0, 0, 0);
        RoundTrip(m_connection);
    }
    // 0xRRGGBB at (x, y) of the window; 0xFFFFFFFF when it cannot be read.
    uint32_t Pixel(int16_t x, int16_t y) {
        xcb_get_image_reply_t* reply = xcb_get_image_reply(
            m_connection, xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_window, x, y, 1, 1, ~0u), nullptr);
        if (!reply) return 0xFFFFFFFF;
        uint32_t rgb = 0xFFFFFFFF;
        if (xcb_get_image_data_length(reply) >= 4) {
            const uint8_t* p = xcb_get_image_data(reply);  // blue, green, red, pad
            rgb = static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
        }
        free(reply);
        return rgb;
    }
    // Whether (x, y) shows roughly that colour: each channel within 48.
    bool Shows(int16_t x, int16_t y, uint32_t rgb) {
        const uint32_t got = Pixel(x, y);
        if (got == 0xFFFFFFFF) return false;
        for (int shift = 0; shift <= 16; shift += 8) {
            const int a = static_cast<int>((got >> shift) & 0xFF);
            const int b = static_cast<int>((rgb >> shift) & 0xFF);
            if (a - b > 48 || b - a > 48) return false;
        }
        return true;
    }

private:
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_window = 0;
    bool m_made = false;
};

}  // namespace testsupport

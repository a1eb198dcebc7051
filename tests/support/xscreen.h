// A known picture on the X screen for the screen-capture tests: the root
// window in one colour with one filled rectangle of another, painted over
// xcb (no Xlib macros in the tests that include it).
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>

namespace testsupport {

// Holds its connection for its life: an X server whose last client leaves
// resets, and its root window with it.
class PaintedScreen {
public:
    // Colours 0xRRGGBB on a true-colour screen.
    PaintedScreen(uint32_t background, uint32_t fill, int16_t x, int16_t y, uint16_t w, uint16_t h) {
        const char* name = std::getenv("DISPLAY");
        if (!name || !*name) return;
        int index = 0;
        m_connection = xcb_connect(name, &index);
        if (xcb_connection_has_error(m_connection)) return;
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
        for (; it.rem && index > 0; --index) xcb_screen_next(&it);
        if (!it.rem || it.data->root_depth < 24) return;
        const xcb_window_t root = it.data->root;
        xcb_change_window_attributes(m_connection, root, XCB_CW_BACK_PIXEL, &background);
        xcb_clear_area(m_connection, 0, root, 0, 0, 0, 0);
        const xcb_gcontext_t gc = xcb_generate_id(m_connection);
        const uint32_t values[] = {fill, XCB_SUBWINDOW_MODE_INCLUDE_INFERIORS};
        xcb_create_gc(m_connection, gc, root, XCB_GC_FOREGROUND | XCB_GC_SUBWINDOW_MODE, values);
        const xcb_rectangle_t rect{x, y, w, h};
        xcb_poly_fill_rectangle(m_connection, root, gc, 1, &rect);
        xcb_free_gc(m_connection, gc);
        // A round trip: the server has drawn everything sent before it.
        free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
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

}  // namespace testsupport

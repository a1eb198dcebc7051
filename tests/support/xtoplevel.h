// The X server as the real-display tests ask it, over xcb: one connection
// for the test program, and the top-level window (the window itself, or the
// window manager's frame around it) that holds a window.
#pragma once

#include <xcb/xcb.h>

#include <cstdlib>

namespace testsupport {

inline xcb_connection_t* XServer() {
    static xcb_connection_t* const connection = xcb_connect(nullptr, nullptr);
    return connection;
}

// The root's child that holds a window: the window itself, or its frame.
inline xcb_window_t TopLevelOf(xcb_window_t window) {
    while (window != XCB_NONE) {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(XServer(), xcb_query_tree(XServer(), window), nullptr);
        if (tree == nullptr) return XCB_NONE;
        const bool top = tree->parent == tree->root;
        const xcb_window_t parent = tree->parent;
        free(tree);
        if (top) return window;
        window = parent;
    }
    return XCB_NONE;
}

}  // namespace testsupport

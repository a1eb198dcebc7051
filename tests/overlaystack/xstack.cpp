/*
 * Answers the stacking questions by walking the server's window tree, and makes real input by
 * running xdotool as a child process. open() has to succeed before topAt, contains, nameAt and
 * windowManagerRuns, which hand the shared g_display to Xlib as it is. topAt picks a child of the
 * root, and contains climbs from a widget's window to see whether it meets that child; nameAt
 * joins the two for a failure message. click and drag do not use the connection.
 */
#include "xstack.h"

#include <QProcess>
#include <QStringList>
#include <QWidget>

// After Qt's headers: Xlib's macros (None, KeyPress, ...) would break them.
// clang-format off
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/extensions/shape.h>
// clang-format on

namespace xstack {
namespace {

Display* g_display = nullptr;

// The point is relative to the window, and right and bottom edges are outside: a rectangle at x 0
// of width 40 holds 0 to 39. An empty shape gives no rectangles and so false, which is how a
// click-through window drops out.
bool inside(Window w, int x, int y, int kind) {
    int count = 0;
    int ordering = 0;
    XRectangle* rects = XShapeGetRectangles(g_display, w, kind, &count, &ordering);
    bool in = false;
    for (int i = 0; i < count && !in; ++i)
        in = x >= rects[i].x && y >= rects[i].y && x < rects[i].x + rects[i].width && y < rects[i].y + rects[i].height;
    if (rects) XFree(rects);
    return in;
}

// Whether a click at (x, y) of the root lands on the root's child w.
bool takesClickAt(Window w, int x, int y) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(g_display, w, &a) || a.map_state != IsViewable || a.c_class == InputOnly) return false;
    // a.x is the outer corner while a.width leaves out the border: at x 100, width 200 and border
    // 1 the window covers 100 to 301.
    if (x < a.x || y < a.y || x >= a.x + a.width + 2 * a.border_width || y >= a.y + a.height + 2 * a.border_width)
        return false;
    // Shapes are relative to the window's inside.
    const int lx = x - a.x - a.border_width;
    const int ly = y - a.y - a.border_width;
    // The bounding shape says where the window exists, the input shape where it takes the pointer;
    // a window can be visible at a point and still let the click through.
    return inside(w, lx, ly, ShapeBounding) && inside(w, lx, ly, ShapeInput);
}

// Blocks until xdotool ends. A program that cannot start or crashes gives a negative code, hence
// false as well.
bool run(const QStringList& args) { return QProcess::execute(QStringLiteral("xdotool"), args) == 0; }

}  // namespace

bool open() {
    if (!g_display) g_display = XOpenDisplay(nullptr);
    return g_display != nullptr;
}

void close() {
    if (g_display) XCloseDisplay(g_display);
    g_display = nullptr;
}

unsigned long topAt(const QPoint& p) {
    Window root = DefaultRootWindow(g_display);
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(g_display, root, &root, &parent, &children, &count)) return 0;
    // The index is tested before it is lowered, so with 3 children the loop visits 2, 1, 0 and
    // with none it does not run.
    Window top = 0;
    // Bottom to top: the last one that takes the click is on top.
    for (unsigned int i = count; i-- > 0 && top == 0;)
        if (takesClickAt(children[i], p.x(), p.y())) top = children[i];
    if (children) XFree(children);
    return top;
}

bool contains(unsigned long top, const QWidget* widget) {
    if (!widget || top == 0) return false;
    Window w = static_cast<Window>(widget->winId());
    const Window rootWindow = DefaultRootWindow(g_display);
    // With a window manager the widget's window sits inside a frame, and the frame is the root's
    // child. If window 50 lies in frame 40 and top is 40, the second pass matches.
    while (w != 0 && w != rootWindow) {
        if (w == top) return true;
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(g_display, w, &root, &parent, &children, &count)) return false;
        if (children) XFree(children);
        w = parent;
    }
    return false;
}

QString nameAt(const QPoint& p, std::initializer_list<const QWidget*> candidates) {
    const unsigned long top = topAt(p);
    for (const QWidget* w : candidates)
        if (contains(top, w)) return w->metaObject()->className();
    return top ? QStringLiteral("another window") : QStringLiteral("no window");
}

void markDesktop(QWidget* widget) {
    if (!g_display || !widget) return;
    const Atom type = XInternAtom(g_display, "_NET_WM_WINDOW_TYPE", False);
    const Atom desktop = XInternAtom(g_display, "_NET_WM_WINDOW_TYPE_DESKTOP", False);
    // Format 32 means an array of longs to Xlib, whatever the size of a long; an Atom is one, so
    // its address can be passed.
    XChangeProperty(g_display, static_cast<Window>(widget->winId()), type, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&desktop), 1);
    // Qt shows the window over another connection, so the property must have reached the server
    // before this returns.
    XSync(g_display, False);
}

bool windowManagerRuns() {
    // The atom outlives the client that made it, so its existence proves nothing yet; the property
    // itself is read below. A missing property still returns Success, with no items, hence the
    // items == 1 test.
    const Atom check = XInternAtom(g_display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const bool found = XGetWindowProperty(g_display, DefaultRootWindow(g_display), check, 0, 1, False, XA_WINDOW, &type,
                                          &format, &items, &after, &data) == Success &&
                       items == 1;
    if (data) XFree(data);
    return found;
}

bool click(const QPoint& p) {
    return run({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()), QStringLiteral("click"),
                QStringLiteral("1")});
}

bool drag(const QPoint& from, const QPoint& to) {
    // One xdotool process runs the whole chain, so the button stays down between the moves. The
    // stop halfway gives a move before the end point: from (0, 0) to (120, 40) it is (60, 20).
    // True means xdotool succeeded, not that the program has handled the events.
    return run({QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y()),
                QStringLiteral("mousedown"), QStringLiteral("1"), QStringLiteral("mousemove"),
                QString::number((from.x() + to.x()) / 2), QString::number((from.y() + to.y()) / 2),
                QStringLiteral("mousemove"), QString::number(to.x()), QString::number(to.y()),
                QStringLiteral("mouseup"), QStringLiteral("1")});
}

}  // namespace xstack

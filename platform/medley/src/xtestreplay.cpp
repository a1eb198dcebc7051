// Xlib's macros (None, Status, Bool, ...) must not reach the sources
// compiled beside this one: a macro defined before an include keeps this
// source in an object of its own (cmake/group_sources.py).
#define VELMORA_XLIB_ALONE 1

#include "xtestreplay.h"

#include <cstdlib>
#include <string>

#include "platform/debugout.h"

// Last: Xlib's macros would break the headers above.
// clang-format off
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
// clang-format on

namespace medley {

namespace {

class XTestReplay : public IInputReplay {
public:
    explicit XTestReplay(Display* display) : m_display(display) {}
    ~XTestReplay() override { XCloseDisplay(m_display); }
    XTestReplay(const XTestReplay&) = delete;
    XTestReplay& operator=(const XTestReplay&) = delete;

    void Replay(const InputEvent& e) override {
        switch (e.type) {
            case InputType::Move:
                XTestFakeMotionEvent(m_display, -1, e.x, e.y, CurrentTime);
                break;
            case InputType::Down:
            case InputType::Up:
                // A press lands where the pointer is: move there first.
                XTestFakeMotionEvent(m_display, -1, e.x, e.y, CurrentTime);
                XTestFakeButtonEvent(m_display, e.button, e.type == InputType::Down ? True : False, CurrentTime);
                break;
            case InputType::KeyDown:
            case InputType::KeyUp: {
                const KeyCode code = XKeysymToKeycode(m_display, static_cast<KeySym>(e.keysym));
                if (code == 0) return;  // no key of this keyboard makes it
                XTestFakeKeyEvent(m_display, code, e.type == InputType::KeyDown ? True : False, CurrentTime);
                break;
            }
        }
        XFlush(m_display);
    }

private:
    Display* m_display;
};

}  // namespace

std::unique_ptr<IInputReplay> MakeXTestReplay() {
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) {
        platform::OutputDebugString("Remote control: no X display, the viewer's input is not replayed");
        return nullptr;
    }
    Display* display = XOpenDisplay(name);
    if (!display) {
        platform::OutputDebugString((std::string("Remote control: cannot open display ") + name).c_str());
        return nullptr;
    }
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &event, &error, &major, &minor)) {
        platform::OutputDebugString("Remote control: the X server has no XTest, the viewer's input is not replayed");
        XCloseDisplay(display);
        return nullptr;
    }
    return std::make_unique<XTestReplay>(display);
}

}  // namespace medley

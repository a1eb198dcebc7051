/*
 * Passes a viewer's input to a replay object only while control is on and the sender is the named
 * controller. OnInput checks the sender, moves pointer events into the shared rectangle, replays
 * them and notes which buttons and keys are down. The calls that withdraw control use that note to
 * release them. m_lock is held throughout each call, so a replay object must not call back into
 * this class.
 */
#include "remotecontrol.h"

#include <algorithm>

#include "platform/debugout.h"
#include "xtestreplay.h"

namespace medley {

RemoteControl::RemoteControl() = default;
RemoteControl::~RemoteControl() { Stop(); }

void RemoteControl::SetReplay(IInputReplay* replay) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_replay = replay;
}

IInputReplay* RemoteControl::ReplayLocked() {
    if (m_replay) return m_replay;
    // Tried only once: if it gives null, later events find no replay and are dropped.
    if (!m_ownTried) m_own = MakeXTestReplay();
    m_ownTried = true;
    return m_own.get();
}

void RemoteControl::ReleaseHeldLocked() {
    // Nothing held means no replay object is made just for releasing.
    if (m_buttons.empty() && m_keys.empty()) return;
    IInputReplay* replay = ReplayLocked();
    for (uint8_t button : m_buttons) {
        InputEvent up;
        up.type = InputType::Up;
        up.button = button;
        if (replay) replay->Replay(up);
    }
    for (uint32_t keysym : m_keys) {
        InputEvent up;
        up.type = InputType::KeyUp;
        up.keysym = keysym;
        if (replay) replay->Replay(up);
    }
    m_buttons.clear();
    m_keys.clear();
}

void RemoteControl::Enable(bool on) {
    std::lock_guard<std::mutex> lock(m_lock);
    if (!on) ReleaseHeldLocked();
    m_enabled = on;
}

void RemoteControl::SetController(DWORD user) {
    std::lock_guard<std::mutex> lock(m_lock);
    // Naming the same controller again keeps its held buttons and keys.
    if (user == m_controller) return;
    ReleaseHeldLocked();
    m_controller = user;
    if (user == 0) m_enabled = false;
}

void RemoteControl::SetArea(int left, int top, int w, int h) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_left = left;
    m_top = top;
    // A negative size becomes 0, which OnInput takes as no limit on that side.
    m_w = std::max(0, w);
    m_h = std::max(0, h);
}

void RemoteControl::Stop() {
    std::lock_guard<std::mutex> lock(m_lock);
    ReleaseHeldLocked();
    m_enabled = false;
    m_controller = 0;
}

bool RemoteControl::Enabled() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_enabled;
}

DWORD RemoteControl::Controller() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_controller;
}

void RemoteControl::OnInput(DWORD from, const InputEvent& event) {
    std::lock_guard<std::mutex> lock(m_lock);
    // The test for 0 matters when control is enabled before anyone is named; otherwise an event
    // from user 0 would match.
    if (!m_enabled || m_controller == 0 || from != m_controller) {
        if (m_replay) m_replay->Refused(from, event);
        return;
    }
    InputEvent e = event;
    if (IsPointerInput(e.type)) {
        // Kept inside the shared rectangle: a viewer moves nothing it
        // does not see.
        if (m_w > 0) e.x = std::min(std::max(e.x, 0), m_w - 1);
        if (m_h > 0) e.y = std::min(std::max(e.y, 0), m_h - 1);
        // With left 100 and width 800, x 950 becomes 799 and then 899, and x -5 becomes 100.
        e.x = std::max(0, e.x + m_left);
        e.y = std::max(0, e.y + m_top);
    }
    IInputReplay* replay = ReplayLocked();
    if (!replay) return;
    replay->Replay(e);
    // Sets, so a key that repeats its KeyDown is still released once.
    if (e.type == InputType::Down) m_buttons.insert(e.button);
    if (e.type == InputType::Up) m_buttons.erase(e.button);
    if (e.type == InputType::KeyDown) m_keys.insert(e.keysym);
    if (e.type == InputType::KeyUp) m_keys.erase(e.keysym);
}

}  // namespace medley

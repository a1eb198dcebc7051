// The screen host's gate for remote control: replays an event only when it
// comes from the participant named as controller while control is on, at
// its place on the screen (the shared rectangle's origin added, kept inside
// it). Withdrawing control, naming another controller or ending the share
// releases whatever buttons and keys the old controller still held down,
// and nothing of it is replayed after that call returns. Any thread.
#pragma once

#include <memory>
#include <mutex>
#include <set>

#include "medley/remoteinput.h"
#include "platform/wintypes.h"

namespace medley {

class RemoteControl {
public:
    RemoteControl();
    ~RemoteControl();
    RemoteControl(const RemoteControl&) = delete;
    RemoteControl& operator=(const RemoteControl&) = delete;

    // Not owned; null: the display's own (XTest).
    void SetReplay(IInputReplay* replay);
    void Enable(bool on);
    // 0: nobody; control is off until enabled again.
    void SetController(DWORD user);
    // The shared rectangle on the screen; w and h 0: the whole screen.
    void SetArea(int left, int top, int w, int h);
    // Off, nobody controls: the share ended.
    void Stop();
    // An event from a viewer, in the shared picture's pixels.
    void OnInput(DWORD from, const InputEvent& event);
    bool Enabled();
    DWORD Controller();

private:
    IInputReplay* ReplayLocked();
    void ReleaseHeldLocked();

    std::mutex m_lock;  // held while an event is replayed
    bool m_enabled = false;
    DWORD m_controller = 0;
    int m_left = 0, m_top = 0, m_w = 0, m_h = 0;
    IInputReplay* m_replay = nullptr;
    std::unique_ptr<IInputReplay> m_own;  // made at the first event when none was set
    bool m_ownTried = false;
    std::set<uint8_t> m_buttons;  // held down by the controller
    std::set<uint32_t> m_keys;
};

}  // namespace medley

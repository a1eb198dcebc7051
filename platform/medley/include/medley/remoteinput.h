// Remote control of a shared screen. The viewer who holds control sends its
// pointer and key events, in pixels of the shared picture, as "INPT"
// messages (medley/mediaframe.h) through the media server, which passes
// each only to the sharer it names and marks it with the viewer it came
// from. The sharer's screen host replays them on its display, only those of
// the participant it was told holds control, and none once control is
// withdrawn or the share ends.
//
// The payload, 16 bytes little-endian:
//   0  type u8 (InputType)   1  button u8 (1 left, 2 middle, 3 right,
//   4 and 5 wheel up and down; 0 for moves and keys)   2  zero u16
//   4  x i32    8  y i32 (the pointer in the picture; 0 for keys)
//  12  keysym u32 (an X keysym; 0 for pointer events)
#pragma once

#include <cstdint>
#include <string>

#include "medley/mediaframe.h"
#include "platform/wintypes.h"

namespace medley {

enum class InputType : uint8_t { Move = 1, Down = 2, Up = 3, KeyDown = 4, KeyUp = 5 };
constexpr uint8_t kMaxInputButton = 5;

struct InputEvent {
    InputType type = InputType::Move;
    uint8_t button = 0;
    int32_t x = 0;
    int32_t y = 0;
    uint32_t keysym = 0;
    bool operator==(const InputEvent& o) const {
        return type == o.type && button == o.button && x == o.x && y == o.y && keysym == o.keysym;
    }
};

inline bool IsPointerInput(InputType type) {
    return type == InputType::Move || type == InputType::Down || type == InputType::Up;
}

// The "INPT" message of event for user (the sharer on the way out) on the
// shared screen's channel.
inline std::string EncodeInputEvent(uint32_t user, uint8_t channel, const InputEvent& event) {
    std::string payload;
    payload += static_cast<char>(event.type);
    payload += static_cast<char>(event.button);
    detail::Put16(payload, 0);
    detail::Put32(payload, static_cast<uint32_t>(event.x));
    detail::Put32(payload, static_cast<uint32_t>(event.y));
    detail::Put32(payload, event.keysym);
    MediaFrameHead head;
    head.user = user;
    head.channel = channel;
    head.fourcc = kFourCCInput;
    return EncodeMediaFrame(head, reinterpret_cast<const uint8_t*>(payload.data()), payload.size());
}

// The event of a well-formed payload (kInputEventPayload bytes); false for
// an unknown type, a button out of range or a key without its keysym.
inline bool DecodeInputEvent(const uint8_t* payload, InputEvent* out) {
    const uint8_t type = payload[0];
    if (type < static_cast<uint8_t>(InputType::Move) || type > static_cast<uint8_t>(InputType::KeyUp)) return false;
    InputEvent e;
    e.type = static_cast<InputType>(type);
    e.button = payload[1];
    e.x = static_cast<int32_t>(detail::Get32(payload + 4));
    e.y = static_cast<int32_t>(detail::Get32(payload + 8));
    e.keysym = detail::Get32(payload + 12);
    const bool buttonEvent = e.type == InputType::Down || e.type == InputType::Up;
    if (buttonEvent ? (e.button == 0 || e.button > kMaxInputButton) : e.button != 0) return false;
    if (!IsPointerInput(e.type) && e.keysym == 0) return false;
    *out = e;
    return true;
}

// Puts an event on the sharer's display; x and y are screen coordinates
// there. Called with the host's control lock held, on the streaming
// component's network thread (or the caller of withdrawal, for the
// releases of what is still held down).
struct IInputReplay {
    virtual ~IInputReplay() = default;
    virtual void Replay(const InputEvent& event) = 0;
    // An event the host kept off the display (not from the controller, or
    // control off), as it came; for logs and tests.
    virtual void Refused(DWORD /*from*/, const InputEvent& /*event*/) {}
};

// {11501E0B-1F73-42CE-B457-9D85FC5D4F0F}
constexpr IID IID_IMedleyRemoteControl = {0x11501E0B, 0x1F73, 0x42CE, {0xB4, 0x57, 0x9D, 0x85, 0xFC, 0x5D, 0x4F, 0x0F}};
// {80941F5D-8379-44E1-B7A8-C461C4BAF4BB}
constexpr IID IID_IMedleyRemoteInput = {0x80941F5D, 0x8379, 0x44E1, {0xB7, 0xA8, 0xC4, 0x61, 0xC4, 0xBA, 0xF4, 0xBB}};

// The screen host's side: whose events it replays. Nothing is replayed
// until a controller is named and IVncHostMP::EnableControl lets input in;
// EnableControl(FALSE), a controller of 0 and Stop shut it out again (a
// button or key the controller still held is released then).
struct IMedleyRemoteControl : public IUnknown {
    virtual HRESULT SetController(DWORD userId) = 0;
    // The replay used from now on (not owned; null: the display's own,
    // XTest). For tests.
    virtual void SetInputReplay(IInputReplay* replay) = 0;

protected:
    ~IMedleyRemoteControl() = default;
};

// The viewer's side: events on the share canvas go to the sharer while the
// view's record says this client controls (fields 6 and 7 set). x and y are
// in the canvas's pixels, winW x winH its size in the same unit; a point
// outside the picture is sent at the picture's nearest edge. S_FALSE when
// nothing was sent (not controlling, no picture yet).
struct IMedleyRemoteInput : public IUnknown {
    virtual HRESULT SendPointer(InputType type, int button, int x, int y, int winW, int winH) = 0;
    virtual HRESULT SendKey(bool press, uint32_t keysym) = 0;

protected:
    ~IMedleyRemoteInput() = default;
};

}  // namespace medley

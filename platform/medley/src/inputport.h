// Between the stand-ins only: the streaming component's part in remote
// control. A viewer's component sends the events of the one who controls
// to the sharer ("INPT", medley/remoteinput.h); the sharer's component
// hands each that the server passed on, with the viewer it came from, to
// the screen host's sink.
#pragma once

#include <functional>
#include <mutex>

#include "medley/remoteinput.h"
#include "platform/wintypes.h"

namespace medley {

// {7EEA55F5-85F5-4ACB-8DAA-A22FB0A43D23}
constexpr IID IID_IMedleyInputPort = {0x7EEA55F5, 0x85F5, 0x4ACB, {0x8D, 0xAA, 0xA2, 0x2F, 0xB0, 0xA4, 0x3D, 0x23}};

struct IMedleyInputPort : public IUnknown {
    // Queues one event for the sharer toUser; false without a media server.
    // Any thread; never waits on the network.
    virtual bool SendInput(DWORD toUser, BYTE channel, const InputEvent& event) = 0;
    // Called on the network thread for each event received; null stops
    // the calls, and when this returns the old sink no longer runs.
    using InputSink = std::function<void(DWORD fromUser, BYTE channel, const InputEvent& event)>;
    virtual void SetInputSink(InputSink sink) = 0;

protected:
    ~IMedleyInputPort() = default;
};

// The sink as the streaming component keeps it.
class InputSinkSlot {
public:
    void Set(IMedleyInputPort::InputSink sink) {
        std::lock_guard<std::mutex> lock(m_lock);
        m_sink = std::move(sink);
    }
    // A well-formed "INPT" payload from fromUser; a malformed one is dropped.
    void Deliver(DWORD fromUser, BYTE channel, const uint8_t* payload) {
        InputEvent event;
        if (!DecodeInputEvent(payload, &event)) return;
        std::lock_guard<std::mutex> lock(m_lock);  // held through the call: Set(nullptr) waits for it
        if (m_sink) m_sink(fromUser, channel, event);
    }

private:
    std::mutex m_lock;
    IMedleyInputPort::InputSink m_sink;
};

}  // namespace medley

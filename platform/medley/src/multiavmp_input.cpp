// The streaming component's part in remote control (inputport.h): events
// go on the stream connection with the control messages, never by
// datagram, so none is lost or overtaken.
#include "multiavmp.h"

namespace medley {

bool CMultiAVMP::SendInput(DWORD toUser, BYTE channel, const InputEvent& event) {
    {
        std::lock_guard<std::mutex> lock(m_netLock);
        if (!m_netRunning) return false;
    }
    Send(EncodeInputEvent(toUser, channel, event));
    return true;
}

void CMultiAVMP::SetInputSink(InputSink sink) { m_inputSink.Set(std::move(sink)); }

}  // namespace medley

// Messages sent to every top-level window, as Win32 broadcasts them
// (WM_DEVICECHANGE when a device comes or goes). A window registers a
// receiver that posts the message to its own thread. Any thread.
#pragma once

#include <functional>

#include "platform/wintypes.h"

namespace platform {

using BroadcastReceiver = std::function<void(UINT message, WPARAM wParam, LPARAM lParam)>;

// An id for RemoveBroadcastReceiver. A receiver is called on the
// broadcaster's thread and must not add or remove receivers.
int AddBroadcastReceiver(BroadcastReceiver receiver);
void RemoveBroadcastReceiver(int id);
void BroadcastMessage(UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace platform

// IVirtualVideoDevConfig: the local capture inputs flattened into one list of
// virtual video devices, named "VVDEV@<n>". The order of the operations is
// part of the interface. UI thread.
#pragma once

#include "platform/wintypes.h"

class IVirtualVideoDevConfig {
public:
    // Reads the number after '@' of a name beginning "VVDEV@" (any case) into
    // index: 1, or 0 (index 0) for a null or foreign name.
    virtual int ParseVirualDevName(const char16_t* name, int& index) = 0;
    // Writes "VVDEV@<count>" into buffer, cut to size characters with the
    // terminator; nothing for a null buffer or size 0.
    virtual void GetVirtualDevName(char16_t* buffer, UINT size) = 0;
    // Position of the (device, input) pair the video device captures from now;
    // 0 when none matches or no device is set.
    virtual int GetCurrentVirtualDev() = 0;
    // Switches the video device to the pair at index and keeps the choice in
    // camera 0's video configuration: 1 when the device took it.
    virtual int SetCurrentVirtualDev(int index) = 0;
    virtual int GetVirtualDevCount() = 0;

protected:
    ~IVirtualVideoDevConfig() = default;
};

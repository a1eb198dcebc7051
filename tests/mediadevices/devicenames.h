// The audio device's microphones and speakers by name, in list order.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "medley/mediainterfaces.h"
#include "platform/utf16.h"

namespace testsound {

// An unset variable gives an empty string, the same as one set to nothing: a std::string must not
// be built from getenv's null.
inline std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

using NameGetter = BOOL (IAudioDevice::*)(int, char16_t*);

// The member pointer lets one loop serve both kinds of device; a count of zero or less gives an
// empty list.
inline std::vector<std::string> Names(IAudioDevice* device, int count, NameGetter get) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        // Zeroed anew for each device, so no name carries over from the one before.
        char16_t name[AV_DEVICE_NAME_CHARS] = {};
        if ((device->*get)(i, name)) names.push_back(platform::Utf16ToUtf8Lossy(name));
    }
    return names;
}

// The count and the getter must be of the same kind, since the count bounds the indexes passed to
// the getter.
inline std::vector<std::string> Microphones(IAudioDevice* d) {
    return Names(d, d->GetCaptureDeviceCount(), &IAudioDevice::GetCaptureDeviceName);
}
inline std::vector<std::string> Speakers(IAudioDevice* d) {
    return Names(d, d->GetPlayDeviceCount(), &IAudioDevice::GetPlayDeviceName);
}

// -1 when the list lacks it.
inline int IndexOf(const std::vector<std::string>& list, const std::string& name) {
    // The whole name must match, case included, and the first of equal names wins: "b" in {"a",
    // "b", "b"} gives 1.
    auto it = std::find(list.begin(), list.end(), name);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

}  // namespace testsound

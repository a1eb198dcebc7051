// IVirtualVideoDevConfig: the virtual video device configuration as the
// container hands it out.
#pragma once

class IVirtualVideoDevConfig {
public:
    // Number of (capture device, sub-device) pairs recorded.
    virtual int GetPairCount() const = 0;

protected:
    ~IVirtualVideoDevConfig() = default;
};

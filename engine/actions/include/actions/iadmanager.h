// IADManager: the advertisement manager as the container hands it out.
#pragma once

#include <string>

class IConfEventCallback;

class IADManager {
public:
    // The file that holds the local advertisement list; empty before Init.
    virtual std::string GetLocalListPath() const = 0;
    // The action that hears the manager's events, or null for none; borrowed.
    virtual void SetEventCallback(IConfEventCallback* callback) = 0;

protected:
    ~IADManager() = default;
};

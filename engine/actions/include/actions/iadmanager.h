// IADManager: the advertisement manager as the container hands it out.
#pragma once

#include <string>

class IADManager {
public:
    // The file that holds the local advertisement list; empty before Init.
    virtual std::string GetLocalListPath() const = 0;

protected:
    ~IADManager() = default;
};

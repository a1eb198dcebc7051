// File-path helpers of the helper library. Any thread: no state.
#pragma once

#include <string>

namespace Velmora {

class CFileHelper {
public:
    // The folder of the running program (from /proc/self/exe), UTF-8, without
    // a trailing separator; empty when it cannot be read.
    static std::string getExePath();
    // The path separator of this platform: "/".
    static std::string pathSymbol();
};

}  // namespace Velmora

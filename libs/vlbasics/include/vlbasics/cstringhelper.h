// Text conversions of the helper library. Any thread: no state.
#pragma once

#include <string>

namespace Velmora {

class CStringHelper {
public:
    // UTF-16 to UTF-8: a surrogate pair becomes its one code point, a lone
    // surrogate U+FFFD.
    static std::string ws2s(const std::u16string& text);
};

}  // namespace Velmora

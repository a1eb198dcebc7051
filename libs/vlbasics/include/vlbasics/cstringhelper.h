// Text helpers of the helper library: trimming 8-bit strings and UTF-8 /
// UTF-16 conversions. Any thread: no state.
#pragma once

#include <string>

namespace Velmora {

class CStringHelper {
public:
    // Remove leading (ltrim), trailing (rtrim) or both (trim) characters the
    // "C" locale counts as white space (blank, \t, \n, \v, \f, \r), in place;
    // each returns its argument.
    static std::string& ltrim(std::string& s);
    static std::string& rtrim(std::string& s);
    static std::string& trim(std::string& s);
    // UTF-8 to UTF-16: a character beyond U+FFFF becomes a surrogate pair;
    // every byte sequence that is not UTF-8 becomes one U+FFFD per maximal
    // bad part, as the Unicode standard recommends.
    static std::u16string s2ws(const std::string& text);
    // UTF-16 to UTF-8: a surrogate pair becomes its one code point, a lone
    // surrogate U+FFFD.
    static std::string ws2s(const std::u16string& text);
};

}  // namespace Velmora

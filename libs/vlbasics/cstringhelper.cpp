/*
 * Trims strings in place and passes UTF-8 and UTF-16 conversions on to the platform helpers.
 */
#include "vlbasics/cstringhelper.h"

#include "platform/utf16.h"

namespace Velmora {

namespace {
// A fixed set, so the result does not depend on the current locale.
bool isCSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
}  // namespace

std::string& CStringHelper::ltrim(std::string& s) {
    std::size_t i = 0;
    while (i < s.size() && isCSpace(s[i])) ++i;
    s.erase(0, i);
    return s;
}

std::string& CStringHelper::rtrim(std::string& s) {
    std::size_t n = s.size();
    while (n > 0 && isCSpace(s[n - 1])) --n;
    s.resize(n);
    return s;
}

// The tail goes first, so that ltrim's erase has fewer characters to shift down.
std::string& CStringHelper::trim(std::string& s) { return ltrim(rtrim(s)); }

std::u16string CStringHelper::s2ws(const std::string& text) { return platform::Utf8ToUtf16Lossy(text); }

std::string CStringHelper::ws2s(const std::u16string& text) { return platform::Utf16ToUtf8Lossy(text); }

}  // namespace Velmora

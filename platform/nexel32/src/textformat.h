// printf-style formatting into UTF-8 text, and UTF-16 conversion.
#pragma once

#include <cstdarg>
#include <string>

namespace nexel32 {

// C printf conversions.
std::string FormatNarrowV(const char* format, va_list args);
// UTF-16 format with Windows conventions: %s/%ls/%ws take char16_t text, %hs
// and %S take UTF-8 text, %c a UTF-16 unit, %hc/%C a char; I64, I32 and I
// length prefixes are understood; %n writes nothing.
std::string FormatWideV(const char16_t* format, va_list args);

// Unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(const char16_t* text, size_t length);
std::string Utf16ToUtf8(const char16_t* text);

}  // namespace nexel32

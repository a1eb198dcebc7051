// UTF-16 text (char16_t) to UTF-8 and back. Thread-safe: no state.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// False when the text holds an unpaired surrogate; `out` is then incomplete.
bool Utf16ToUtf8(std::u16string_view in, std::string& out);
// Unpaired surrogates become U+FFFD; for log lines and names shown to a user.
std::string Utf16ToUtf8Lossy(std::u16string_view in);
// Appends the UTF-8 form of one code point (at most U+10FFFF).
void AppendUtf8(uint32_t codePoint, std::string& out);
// UTF-8 to UTF-16: characters beyond U+FFFF become surrogate pairs; what is
// not UTF-8 (a bad lead byte, a cut or overlong sequence, an encoded
// surrogate, beyond U+10FFFF) becomes one U+FFFD per maximal bad part.
std::u16string Utf8ToUtf16Lossy(std::string_view in);

}  // namespace platform

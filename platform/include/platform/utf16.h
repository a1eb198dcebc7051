// UTF-16 text (char16_t) to UTF-8. Thread-safe: no state.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// False when the text holds an unpaired surrogate; `out` is then incomplete.
bool Utf16ToUtf8(std::u16string_view in, std::string& out);
// Unpaired surrogates become U+FFFD; for log lines and names shown to a user.
std::string Utf16ToUtf8Lossy(std::u16string_view in);

}  // namespace platform

#include "platform/utf16.h"

#include <cstdint>

namespace platform {

namespace {

void AppendUtf8(uint32_t c, std::string& out) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Stops at the first unpaired surrogate unless `replace` is set.
bool Convert(std::u16string_view in, std::string& out, bool replace) {
    out.clear();
    for (size_t i = 0; i < in.size(); ++i) {
        uint32_t c = in[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (in[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            if (!replace) return false;
            c = 0xFFFD;
        }
        AppendUtf8(c, out);
    }
    return true;
}

}  // namespace

bool Utf16ToUtf8(std::u16string_view in, std::string& out) { return Convert(in, out, false); }

std::string Utf16ToUtf8Lossy(std::u16string_view in) {
    std::string out;
    Convert(in, out, true);
    return out;
}

}  // namespace platform

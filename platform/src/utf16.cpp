/*
 * Converts between UTF-16 and UTF-8. Convert joins surrogate pairs into code points and passes
 * them to AppendUtf8; its strict form fails on an unpaired surrogate, its lossy form writes U+FFFD
 * instead. Utf8ToUtf16Lossy goes the other way, checks the bytes itself and turns bad ones into
 * U+FFFD.
 */
#include "platform/utf16.h"

#include <cstdint>

namespace platform {

// c is not checked: a surrogate or a value past U+10FFFF would give bytes that are not valid
// UTF-8. U+20AC takes the three-byte branch and gives E2 82 AC.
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

namespace {

// Stops at the first unpaired surrogate unless `replace` is set.
bool Convert(std::u16string_view in, std::string& out, bool replace) {
    out.clear();
    for (size_t i = 0; i < in.size(); ++i) {
        uint32_t c = in[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (in[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            // out then holds the text converted so far, so callers must look at the result first.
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

std::u16string Utf8ToUtf16Lossy(std::string_view in) {
    std::u16string out;
    // Enough for all input: no byte produces more than one unit, and a four-byte form gives two.
    out.reserve(in.size());
    std::size_t i = 0;
    while (i < in.size()) {
        const uint8_t b = static_cast<uint8_t>(in[i]);
        if (b < 0x80) {
            out += static_cast<char16_t>(b);
            ++i;
            continue;
        }
        // Length and the allowed range of the second byte (which rules out
        // overlong forms, surrogates and values beyond U+10FFFF).
        std::size_t need = 0;
        uint32_t c = 0;
        uint8_t lo = 0x80, hi = 0xBF;
        if (b >= 0xC2 && b <= 0xDF) {
            need = 1;
            c = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            need = 2;
            c = b & 0x0F;
            if (b == 0xE0) lo = 0xA0;
            if (b == 0xED) hi = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            need = 3;
            c = b & 0x07;
            if (b == 0xF0) lo = 0x90;
            if (b == 0xF4) hi = 0x8F;
        } else {
            // Stray continuation bytes, C0, C1 and F5 to FF cannot start a character; each costs
            // one U+FFFD.
            out += u'\uFFFD';
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        bool ok = true;
        for (std::size_t k = 0; k < need; ++k, ++j) {
            const uint8_t t = j < in.size() ? static_cast<uint8_t>(in[j]) : 0;
            const uint8_t min = k == 0 ? lo : 0x80;
            const uint8_t max = k == 0 ? hi : 0xBF;
            if (j >= in.size() || t < min || t > max) {
                ok = false;
                break;
            }
            c = (c << 6) | (t & 0x3F);
        }
        if (!ok) {
            // The lead byte and the valid continuation bytes read so far are
            // one bad part.
            out += u'\uFFFD';
            // j stands at the byte that failed, which is read again as a lead byte: E2 82 41 gives
            // U+FFFD and then A.
            i = j;
            continue;
        }
        if (c >= 0x10000) {
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
        i = j;
    }
    return out;
}

}  // namespace platform

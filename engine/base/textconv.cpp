/*
 * Converts text between UTF-8 and UTF-16, formats integers and trace lines, and offers small
 * character and hex helpers. Conversions decode one code point at a time with nextUtf8 or
 * nextUtf16 and encode it with the matching put function. Each first measures its result, so a
 * text that does not fit is refused whole instead of being cut. DebugTrace formats in UTF-16 and
 * sends UTF-8 to the debug output.
 */
#include "base/textconv.h"

#include <cstring>
#include <string>

#include "platform/debugout.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Next code point of NUL-terminated UTF-8; a malformed sequence gives U+FFFD
// and consumes its longest valid prefix (at least one byte, never the NUL).
inline char32_t nextUtf8(const unsigned char*& p) {
    unsigned c = *p;
    if (c < 0x80) {
        ++p;
        return c;
    }
    int need;
    char32_t cp;
    // Range allowed for the next byte. Some lead bytes narrow it for the second byte only, which
    // is why the loop resets it after each step.
    unsigned lo = 0x80, hi = 0xBF;
    // 0xC0 and 0xC1 could start only overlong forms of ASCII, so they fall through to the
    // replacement.
    if (c >= 0xC2 && c <= 0xDF) {
        need = 1;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        need = 2;
        cp = c & 0x0F;
        // A lower second byte would be an overlong form of something that fits in two bytes.
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;  // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        need = 3;
        cp = c & 0x07;
        // The lower bound shuts out overlong forms, and the upper one for 0xF4 shuts out values
        // above U+10FFFF.
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        ++p;
        return kReplacement;
    }
    ++p;
    for (int i = 0; i < need; ++i) {
        unsigned b = *p;
        // The offending byte is not consumed, so it is decoded afresh: E2 82 41 gives U+FFFD and
        // then 'A'. A NUL is below every lo, so the read never passes the end.
        if (b < lo || b > hi) return kReplacement;
        cp = (cp << 6) | (b & 0x3F);
        ++p;
        lo = 0x80;
        hi = 0xBF;
    }
    return cp;
}

// Next code point of NUL-terminated UTF-16; a lone surrogate gives U+FFFD.
inline char32_t nextUtf16(const char16_t*& p) {
    char32_t c = *p++;
    if (c < 0xD800 || c > 0xDFFF) return c;
    // Looking at *p is fine even after the last unit, since the NUL there is no low surrogate.
    if (c <= 0xDBFF && *p >= 0xDC00 && *p <= 0xDFFF) {
        char32_t lo = *p++;
        // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        return 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
    }
    return kReplacement;
}

inline int utf16Units(char32_t cp) { return cp >= 0x10000 ? 2 : 1; }
inline int utf8Bytes(char32_t cp) { return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4; }

inline char16_t* putUtf16(char16_t* out, char32_t cp) {
    if (cp >= 0x10000) {
        cp -= 0x10000;
        *out++ = static_cast<char16_t>(0xD800 + (cp >> 10));
        *out++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
        *out++ = static_cast<char16_t>(cp);
    }
    return out;
}

inline char* putUtf8(char* out, char32_t cp) {
    if (cp < 0x80) {
        *out++ = static_cast<char>(cp);
    } else if (cp < 0x800) {
        *out++ = static_cast<char>(0xC0 | (cp >> 6));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (cp >> 12));
        *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (cp >> 18));
        *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

// Units of the UTF-16 form of `src`, its NUL included.
size_t measureUtf8ToWide(const char* src) {
    auto p = reinterpret_cast<const unsigned char*>(src);
    size_t n = 1;
    while (*p) {
        if (*p < 0x80) {
            ++p;
            ++n;
        } else {
            n += utf16Units(nextUtf8(p));
        }
    }
    return n;
}

// Must decode exactly as convertWideToUtf8 does. convert checks the room with this count alone,
// and the conversion itself has no bounds check.
size_t measureWideToUtf8(const char16_t* src) {
    size_t n = 1;
    while (*src) {
        if (*src < 0x80) {
            ++src;
            ++n;
        } else {
            n += utf8Bytes(nextUtf16(src));
        }
    }
    return n;
}

void convertUtf8ToWide(const char* src, char16_t* dst) {
    auto p = reinterpret_cast<const unsigned char*>(src);
    while (*p) {
        if (*p < 0x80) {
            *dst++ = *p++;
        } else {
            dst = putUtf16(dst, nextUtf8(p));
        }
    }
    *dst = 0;
}

void convertWideToUtf8(const char16_t* src, char* dst) {
    while (*src) {
        if (*src < 0x80) {
            *dst++ = static_cast<char>(*src++);
        } else {
            dst = putUtf8(dst, nextUtf16(src));
        }
    }
    *dst = 0;
}

// The common rule: measure, refuse when the text, its NUL and one more NUL do
// not fit, convert, add the extra NUL.
template <class In, class Out, class Measure, class Convert>
int convert(const In* src, Out* dst, int size, Measure measure, Convert conv) {
    if (!src || !dst || size <= 0) return 0;
    size_t len = measure(src);
    // len includes the NUL, and one more unit must remain. "abc" measures 4, needs a size of at
    // least 5 and returns 4; on refusal dst is left untouched.
    if (len >= static_cast<size_t>(size)) return 0;
    conv(src, dst);
    dst[len] = 0;
    return static_cast<int>(len);
}

// Through a temporary UTF-16 copy, as the two-step conversions do.
int utf8ThroughWide(const char* src, char* dst, int size) {
    if (!src || !dst || size <= 0) return 0;
    // The detour also repairs malformed input, so the result can be longer than the source: a
    // stray byte becomes the three bytes of U+FFFD.
    std::u16string wide(measureUtf8ToWide(src), u'\0');
    convertUtf8ToWide(src, &wide[0]);
    return convert(wide.c_str(), dst, size, measureWideToUtf8, convertWideToUtf8);
}

}  // namespace

int Utf8ToWide(const char* src, char16_t* dst, int size) {
    return convert(src, dst, size, measureUtf8ToWide, convertUtf8ToWide);
}

int WideToUtf8(const char16_t* src, char* dst, int size) {
    return convert(src, dst, size, measureWideToUtf8, convertWideToUtf8);
}

// The ANSI code page is UTF-8 here.
int AnsiToWide(const char* src, char16_t* dst, int size) { return Utf8ToWide(src, dst, size); }
int WideToAnsi(const char16_t* src, char* dst, int size) { return WideToUtf8(src, dst, size); }
int AnsiToUtf8(const char* src, char* dst, int size) { return utf8ThroughWide(src, dst, size); }
int Utf8ToAnsi(const char* src, char* dst, int size) { return utf8ThroughWide(src, dst, size); }

// Writes the number and returns its length without the NUL. There is no size argument: out needs
// 33 units for radix 2 and 12 for decimal. Only radix 10 shows a sign; others print the 32-bit
// pattern, so -1 in radix 16 is "ffffffff".
int IntToWideText(char16_t* out, int value, int radix) {
    if (!out) return 0;
    if (radix < 2 || radix > 36) {
        *out = 0;
        return 0;
    }
    char16_t digits[34];
    int n = 0;
    bool negative = radix == 10 && value < 0;
    // Unsigned arithmetic so INT_MIN is fine.
    unsigned v = negative ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    do {
        unsigned d = v % static_cast<unsigned>(radix);
        // Digits come out lowest first, hence the reversed copy below: -42 stores '2', '4' and is
        // written as "-42".
        digits[n++] = static_cast<char16_t>(d < 10 ? u'0' + d : u'a' + (d - 10));
        v /= static_cast<unsigned>(radix);
    } while (v);
    int len = 0;
    if (negative) out[len++] = u'-';
    while (n) out[len++] = digits[--n];
    out[len] = 0;
    return len;
}

int IntToWideDec(char16_t* out, int value) { return IntToWideText(out, value, 10); }
int IntToWideHex(char16_t* out, int value) { return IntToWideText(out, value, 16); }

namespace GRAINLIB {
namespace detail {

// Understands only two-character directives, without widths or flags, and cuts the output at size
// - 1 units. Each directive must match its argument: an int for d, l and x, a UTF-16 string for s.
// "%ld" therefore prints the int followed by a plain 'd'.
int FormatTrace(char16_t* out, int size, const char16_t* format, va_list args) {
    if (!out || size <= 0) return 0;
    int n = 0;
    const int limit = size - 1;
    auto put = [&](char16_t c) {
        if (n < limit) out[n++] = c;
    };
    auto putText = [&](const char16_t* s) {
        while (s && *s && n < limit) out[n++] = *s++;
    };
    for (const char16_t* p = format; p && *p && n < limit;) {
        if (*p != u'%') {
            put(*p++);
            continue;
        }
        char16_t d = p[1];
        char16_t num[34];
        switch (d) {
            case u'd':
            case u'D':
            case u'l':
            case u'L':
                IntToWideDec(num, va_arg(args, int));
                putText(num);
                p += 2;
                break;
            case u's':
            case u'S':
                putText(va_arg(args, const char16_t*));
                p += 2;
                break;
            case u'x':
            case u'X':
                IntToWideHex(num, va_arg(args, int));
                putText(num);
                p += 2;
                break;
            default:
                // Not a directive: the '%' stands, scanning goes on at `d`.
                put(u'%');
                // Only the '%' is passed, so "%%d" prints a '%' and then formats an int. A '%' at
                // the very end is printed and the NUL stops the loop.
                p += 1;
                break;
        }
    }
    out[n] = 0;
    return n;
}

}  // namespace detail
}  // namespace GRAINLIB

void DebugTrace(const char16_t* format, ...) {
    char16_t buffer[1024];
    va_list args;
    va_start(args, format);
    GRAINLIB::detail::FormatTrace(buffer, 1024, format, args);
    va_end(args);
    // Three bytes for each unit plus two spare, so even a full trace buffer is not refused.
    char utf8[3 * 1024 + 2];
    if (WideToUtf8(buffer, utf8, sizeof(utf8)) > 0) platform::OutputDebugString(utf8);
}

char* ReplaceChar(char* text, char from, char to) {
    if (!text) return nullptr;
    for (char* p = text; *p; ++p) {
        // Replacing by 0 works too and splits the text at each match, because the loop has moved
        // on before it tests for the end.
        if (*p == from) *p = to;
    }
    return text;
}

char16_t* ReplaceCharW(char16_t* text, char16_t from, char16_t to) {
    if (!text) return nullptr;
    for (char16_t* p = text; *p; ++p) {
        if (*p == from) *p = to;
    }
    return text;
}

const char16_t* FindCharW(const char16_t* text, char16_t ch) {
    if (!text) return nullptr;
    for (;; ++text) {
        // The match is tested before the end, so searching for 0 finds the terminator.
        if (*text == ch) return text;
        if (!*text) return nullptr;
    }
}

char16_t* FindCharW(char16_t* text, char16_t ch) {
    // The cast selects the const overload; without it this function would call itself.
    return const_cast<char16_t*>(FindCharW(static_cast<const char16_t*>(text), ch));
}

int WideLength(const char16_t* text) {
    if (!text) return 0;
    int n = 0;
    while (text[n]) ++n;
    return n;
}

int Utf8CharCount(const char* text) {
    if (!text) return 0;
    // Stops at the end of the text even when the last lead byte announces
    // more bytes than remain.
    const size_t len = std::strlen(text);
    int count = 0;
    for (size_t i = 0; i < len; ++count) {
        unsigned c = static_cast<unsigned char>(text[i]);
        // Steps by what the lead byte announces without checking the bytes after it: C3 A9 counts
        // as one character. A stray continuation byte, FE or FF counts as one by itself.
        size_t step = c < 0xC0 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : c < 0xF8 ? 4 : c < 0xFC ? 5 : c < 0xFE ? 6 : 1;
        i += step;
    }
    return count;
}

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool HexToBytes(const char* digits, size_t count, unsigned char* out) {
    for (size_t i = 0; i < count; ++i) {
        const int hi = HexDigitValue(digits[2 * i]);
        // Checked before the second digit is read, so a NUL-terminated text that is too short
        // stops here instead of being read past its end. Bytes already decoded stay in out after a
        // failure.
        if (hi < 0) return false;
        const int lo = HexDigitValue(digits[2 * i + 1]);
        if (lo < 0) return false;
        out[i] = static_cast<unsigned char>(hi << 4 | lo);
    }
    return true;
}

std::string BytesToHex(const unsigned char* data, size_t length, bool upperCase) {
    const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string hex(2 * length, '0');
    for (size_t i = 0; i < length; ++i) {
        // The high half comes first, the order HexToBytes expects: 0x7F gives '7' and then 'f' or
        // 'F'.
        hex[2 * i] = digits[data[i] >> 4];
        hex[2 * i + 1] = digits[data[i] & 0x0F];
    }
    return hex;
}

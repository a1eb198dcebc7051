/*
 * Turns printf-style formats and argument lists into UTF-8 text. Narrow formats go to vsnprintf
 * whole, while wide ones are parsed here, each conversion being rebuilt as a narrow one and run
 * through snprintf with one argument of the matching type. Wide text and the literal parts pass
 * through the UTF-16 converter. The wide parser must take each argument with the type the caller
 * passed, or the conversions after it would read the wrong values. Both formatters work on a copy
 * of the argument list and leave the caller's own unread.
 */
#include "textformat.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace nexel32 {

namespace {

// The lead byte carries the high bits and each following byte six more: U+20AC takes the
// three-byte branch and gives E2 82 AC. No surrogates arrive here, as Utf16ToUtf8 joins pairs and
// replaces unpaired halves first.
void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

size_t Utf16Length(const char16_t* s) {
    size_t n = 0;
    while (s[n] != 0) ++n;
    return n;
}

// snprintf returns the full length without the terminator, so 127 characters fit the local buffer,
// while 128 take the second pass with a heap buffer of 129. A negative result adds nothing.
template <typename... Args>
void AppendFormatted(std::string& out, const std::string& spec, Args... args) {
    char small[128];
    int n = std::snprintf(small, sizeof small, spec.c_str(), args...);
    if (n < 0) return;
    if (static_cast<size_t>(n) < sizeof small) {
        out.append(small, static_cast<size_t>(n));
        return;
    }
    std::vector<char> big(static_cast<size_t>(n) + 1);
    std::snprintf(big.data(), big.size(), spec.c_str(), args...);
    out.append(big.data(), static_cast<size_t>(n));
}

// Pads or cuts already converted text the way %s would.
void AppendText(std::string& out, const std::string& flags, int width, const std::string& text) {
    // The width counts UTF-8 bytes, as it does for %s: a two-byte letter in a width of 5 gets
    // three spaces.
    bool left = flags.find('-') != std::string::npos;
    AppendFormatted(out, left ? "%-*s" : "%*s", width, text.c_str());
}

}  // namespace

std::string Utf16ToUtf8(const char16_t* text, size_t length) {
    std::string out;
    if (text == nullptr) return out;
    // Each unit gives at least one byte, so this is a lower bound, exact for ASCII text.
    out.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        uint32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600. The low half is then skipped.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        AppendUtf8(out, c);
    }
    return out;
}

std::string Utf16ToUtf8(const char16_t* text) {
    return text == nullptr ? std::string() : Utf16ToUtf8(text, Utf16Length(text));
}

std::string FormatNarrowV(const char* format, va_list args) {
    std::string out;
    if (format == nullptr) return out;
    va_list copy;
    // vsnprintf uses up the list it is given, so each pass gets a fresh copy of args.
    va_copy(copy, args);
    char small[512];
    int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0) return out;
    if (static_cast<size_t>(n) < sizeof small) return std::string(small, static_cast<size_t>(n));
    std::vector<char> big(static_cast<size_t>(n) + 1);
    va_copy(copy, args);
    std::vsnprintf(big.data(), big.size(), format, copy);
    va_end(copy);
    return std::string(big.data(), static_cast<size_t>(n));
}

std::string FormatWideV(const char16_t* format, va_list args) {
    std::string out;
    if (format == nullptr) return out;
    va_list ap;
    va_copy(ap, args);
    const char16_t* p = format;
    while (*p != 0) {
        if (*p != u'%') {
            // A run of literal text is converted in one piece, so a surrogate pair inside it stays
            // together.
            const char16_t* start = p;
            while (*p != 0 && *p != u'%') ++p;
            out += Utf16ToUtf8(start, static_cast<size_t>(p - start));
            continue;
        }
        // specStart keeps the place of the percent sign, so that a cut-off or unknown conversion
        // can be copied out as it was written.
        const char16_t* specStart = p++;
        if (*p == u'%') {
            out += '%';
            ++p;
            continue;
        }
        std::string flags;
        while (*p == u'-' || *p == u'+' || *p == u' ' || *p == u'#' || *p == u'0') flags += static_cast<char>(*p++);
        bool hasWidth = false;
        int width = 0;
        if (*p == u'*') {
            width = va_arg(ap, int);
            hasWidth = true;
            ++p;
            // A negative width from the list means left alignment, as in C: -6 becomes the flag
            // '-' and a width of 6.
            if (width < 0) {
                flags += '-';
                width = -width;
            }
        } else {
            while (*p >= u'0' && *p <= u'9') {
                hasWidth = true;
                width = width * 10 + (*p++ - u'0');
                // Clamped after each digit, so the product stays small however many digits follow:
                // 99999 ends at 4096.
                if (width > 4096) width = 4096;
            }
        }
        bool hasPrecision = false;
        int precision = 0;
        if (*p == u'.') {
            ++p;
            hasPrecision = true;
            if (*p == u'*') {
                precision = va_arg(ap, int);
                ++p;
                // A negative precision from the list counts as none given.
                if (precision < 0) hasPrecision = false;
            } else {
                while (*p >= u'0' && *p <= u'9') {
                    precision = precision * 10 + (*p++ - u'0');
                    if (precision > 4096) precision = 4096;
                }
            }
        }
        // Length: 'H' half (hh), 'h', 'l', 'L' long long, 'D' long double,
        // 'j', 'z', 't', 'w' wide.
        char length = 0;
        // Longer prefixes are tested before the single letters they start with, and each test
        // stops at the first mismatch, so it does not read past the terminator.
        if (p[0] == u'h' && p[1] == u'h') {
            length = 'H';
            p += 2;
        } else if (p[0] == u'l' && p[1] == u'l') {
            length = 'L';
            p += 2;
        } else if (p[0] == u'I' && p[1] == u'6' && p[2] == u'4') {
            length = 'L';
            p += 3;
        } else if (p[0] == u'I' && p[1] == u'3' && p[2] == u'2') {
            // I32 names the size of a plain int, so length stays 0.
            p += 3;
        } else if (*p == u'I') {
            length = 'z';
            ++p;
        } else if (*p == u'h' || *p == u'l' || *p == u'j' || *p == u'z' || *p == u't' || *p == u'w' || *p == u'q') {
            length = static_cast<char>(*p == u'q' ? 'L' : *p);
            ++p;
        } else if (*p == u'L') {
            length = 'D';
            ++p;
        }
        char16_t conv = *p;
        // The format ended inside a conversion, such as "%-5"; the piece is copied as it stands.
        if (conv == 0) {
            out += Utf16ToUtf8(specStart, static_cast<size_t>(p - specStart));
            break;
        }
        ++p;

        // A width or precision read from the list is written in as digits, so snprintf needs just
        // the value: "%-*d" with 6 becomes "%-6d".
        std::string numSpec = "%" + flags;
        if (hasWidth) numSpec += std::to_string(width);
        if (hasPrecision) numSpec += "." + std::to_string(precision);
        int w = hasWidth ? width : 0;

        switch (conv) {
            case u'd':
            case u'i': {
                if (length == 'L') {
                    AppendFormatted(out, numSpec + "lld", va_arg(ap, long long));
                } else if (length == 'l') {
                    AppendFormatted(out, numSpec + "ld", va_arg(ap, long));
                } else if (length == 'j') {
                    AppendFormatted(out, numSpec + "jd", va_arg(ap, intmax_t));
                } else if (length == 'z') {
                    AppendFormatted(out, numSpec + "zd", va_arg(ap, ptrdiff_t));
                } else if (length == 't') {
                    AppendFormatted(out, numSpec + "td", va_arg(ap, ptrdiff_t));
                } else {
                    int v = va_arg(ap, int);
                    // Arguments narrower than int arrive as int and are cut here: 70000 under %hd
                    // prints 4464.
                    if (length == 'h') v = static_cast<short>(v);
                    if (length == 'H') v = static_cast<signed char>(v);
                    AppendFormatted(out, numSpec + "d", v);
                }
                break;
            }
            case u'u':
            case u'o':
            case u'x':
            case u'X': {
                char c = static_cast<char>(conv);
                if (length == 'L') {
                    AppendFormatted(out, numSpec + "ll" + c, va_arg(ap, unsigned long long));
                } else if (length == 'l') {
                    AppendFormatted(out, numSpec + "l" + c, va_arg(ap, unsigned long));
                } else if (length == 'j') {
                    AppendFormatted(out, numSpec + "j" + c, va_arg(ap, uintmax_t));
                } else if (length == 'z' || length == 't') {
                    AppendFormatted(out, numSpec + "z" + c, va_arg(ap, size_t));
                } else {
                    unsigned v = va_arg(ap, unsigned);
                    if (length == 'h') v = static_cast<unsigned short>(v);
                    if (length == 'H') v = static_cast<unsigned char>(v);
                    AppendFormatted(out, numSpec + c, v);
                }
                break;
            }
            case u'e':
            case u'E':
            case u'f':
            case u'F':
            case u'g':
            case u'G':
            case u'a':
            case u'A': {
                char c = static_cast<char>(conv);
                if (length == 'D') {
                    AppendFormatted(out, numSpec + "L" + c, va_arg(ap, long double));
                } else {
                    AppendFormatted(out, numSpec + c, va_arg(ap, double));
                }
                break;
            }
            case u'p':
                AppendFormatted(out, numSpec + "p", va_arg(ap, void*));
                break;
            case u'c':
            case u'C': {
                int v = va_arg(ap, int);
                // The small letter is wide unless prefixed with h; the capital is narrow unless
                // prefixed with l or w. The s conversions below follow the same rule.
                bool narrow = (conv == u'c') ? length == 'h' : length != 'l' && length != 'w';
                std::string text;
                if (narrow) {
                    text = std::string(1, static_cast<char>(v));
                } else {
                    // One unit is converted by itself, so half of a surrogate pair comes out as
                    // U+FFFD.
                    char16_t unit = static_cast<char16_t>(v);
                    text = Utf16ToUtf8(&unit, 1);
                }
                AppendText(out, flags, w, text);
                break;
            }
            case u's':
            case u'S': {
                bool narrow = (conv == u's') ? length == 'h' : length != 'l' && length != 'w';
                std::string text;
                if (narrow) {
                    const char* s = va_arg(ap, const char*);
                    if (s == nullptr) s = "(null)";
                    // strnlen stops at the precision, so narrow text that is cut by one need not
                    // be terminated.
                    text = hasPrecision ? std::string(s, strnlen(s, static_cast<size_t>(precision))) : std::string(s);
                } else {
                    const char16_t* s = va_arg(ap, const char16_t*);
                    if (s == nullptr) {
                        text = "(null)";
                    } else {
                        // The length is measured before the precision applies, so wide text must
                        // end in a zero unit. The precision counts UTF-16 units here, not bytes.
                        size_t n = Utf16Length(s);
                        if (hasPrecision && static_cast<size_t>(precision) < n) n = static_cast<size_t>(precision);
                        text = Utf16ToUtf8(s, n);
                    }
                }
                AppendText(out, flags, w, text);
                break;
            }
            // The pointer is still taken from the list, so the conversions after it read their own
            // arguments.
            case u'n':
                // Never written through: the text is for a log.
                (void)va_arg(ap, void*);
                break;
            default:
                // An unknown letter takes no argument; the conversion appears in the text as
                // written.
                out += Utf16ToUtf8(specStart, static_cast<size_t>(p - specStart));
                break;
        }
    }
    va_end(ap);
    return out;
}

}  // namespace nexel32

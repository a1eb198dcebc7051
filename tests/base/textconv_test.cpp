#include "base/textconv.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <string>
#include <vector>

namespace {

// Round trips and known encodings of characters from each UTF-8 length.
struct RoundTrip {
    const char* utf8;
    std::u16string utf16;
};

const RoundTrip kRoundTrips[] = {
    {"", u""},
    {"abc", u"abc"},
    {"caf\xC3\xA9", u"caf\u00E9"},                          // 2-byte
    {"\xE4\xBC\x9A\xE8\xAE\xAE", u"\u4F1A\u8BAE"},          // 3-byte
    {"\xF0\x9F\x98\x80!", u"\U0001F600!"},                  // 4-byte, surrogate pair
    {"\xEF\xBF\xBF\xF4\x8F\xBF\xBF", u"\uFFFF\U0010FFFF"},  // ends of planes
};

TEST(TextConvTest, Utf8AndUtf16RoundTrip) {
    for (const auto& c : kRoundTrips) {
        SCOPED_TRACE(c.utf8);
        char16_t wide[64];
        int n = Utf8ToWide(c.utf8, wide, 64);
        ASSERT_EQ(n, static_cast<int>(c.utf16.size()) + 1);
        EXPECT_EQ(std::u16string(wide), c.utf16);
        EXPECT_EQ(wide[n], u'\0');  // the extra NUL

        char back[64];
        n = WideToUtf8(wide, back, 64);
        ASSERT_EQ(n, static_cast<int>(std::string(c.utf8).size()) + 1);
        EXPECT_STREQ(back, c.utf8);

        // ANSI is UTF-8 here: the ANSI forms agree with the UTF-8 ones.
        char16_t wideA[64];
        EXPECT_EQ(AnsiToWide(c.utf8, wideA, 64), static_cast<int>(c.utf16.size()) + 1);
        EXPECT_EQ(std::u16string(wideA), c.utf16);
        char ansi[64];
        EXPECT_EQ(WideToAnsi(wide, ansi, 64), n);
        EXPECT_STREQ(ansi, c.utf8);
        EXPECT_EQ(AnsiToUtf8(c.utf8, ansi, 64), n);
        EXPECT_STREQ(ansi, c.utf8);
        EXPECT_EQ(Utf8ToAnsi(c.utf8, ansi, 64), n);
        EXPECT_STREQ(ansi, c.utf8);
    }
}

TEST(TextConvTest, MalformedInputBecomesReplacementCharacters) {
    struct Case {
        const char* utf8;
        std::u16string expected;
    } cases[] = {
        {"a\x80z", u"a\uFFFDz"},  // stray continuation
        {"a\xC3", u"a\uFFFD"},    // truncated at the end
        {"\xE4\xBC"
         "z",
         u"\uFFFDz"},                             // truncated 3-byte, valid prefix consumed
        {"\xC0\xAF", u"\uFFFD\uFFFD"},            // overlong
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // encoded surrogate
        {"\xF5\x80", u"\uFFFD\uFFFD"},            // beyond U+10FFFF
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        char16_t wide[16];
        ASSERT_GT(Utf8ToWide(c.utf8, wide, 16), 0);
        EXPECT_EQ(std::u16string(wide), c.expected);
    }
    // Lone surrogates in UTF-16.
    const char16_t lone[] = {u'a', 0xD800, u'b', 0xDC00, 0};
    char out[32];
    ASSERT_EQ(WideToUtf8(lone, out, 32), 9);
    EXPECT_STREQ(out,
                 "a\xEF\xBF\xBD"
                 "b\xEF\xBF\xBD");
}

TEST(TextConvTest, BufferMustHoldTextNulAndOneMore) {
    char16_t wide[8];
    char narrow[8];
    // "" needs 2 units; 1 is refused and nothing is written.
    narrow[0] = 'x';
    EXPECT_EQ(WideToUtf8(u"", narrow, 1), 0);
    EXPECT_EQ(narrow[0], 'x');
    EXPECT_EQ(WideToUtf8(u"", narrow, 2), 1);
    EXPECT_EQ(narrow[0], '\0');
    // Three characters need 5 units.
    wide[0] = u'x';
    EXPECT_EQ(Utf8ToWide("abc", wide, 4), 0);
    EXPECT_EQ(wide[0], u'x');
    EXPECT_EQ(Utf8ToWide("abc", wide, 5), 4);
    // A surrogate pair counts two units; "é" two bytes.
    EXPECT_EQ(Utf8ToWide("\xF0\x9F\x98\x80", wide, 3), 0);
    EXPECT_EQ(Utf8ToWide("\xF0\x9F\x98\x80", wide, 4), 3);
    EXPECT_EQ(WideToUtf8(u"\u00E9", narrow, 3), 0);
    EXPECT_EQ(WideToUtf8(u"\u00E9", narrow, 4), 3);
    // Null arguments.
    EXPECT_EQ(Utf8ToWide(nullptr, wide, 8), 0);
    EXPECT_EQ(WideToUtf8(u"a", nullptr, 8), 0);
    EXPECT_EQ(AnsiToUtf8("a", narrow, 0), 0);
}

TEST(TextConvTest, IntToWideText) {
    struct Case {
        int value;
        int radix;
        std::u16string expected;
    } cases[] = {
        {0, 10, u"0"},    {-42, 10, u"-42"},     {-2147483647 - 1, 10, u"-2147483648"},
        {255, 16, u"ff"}, {-1, 16, u"ffffffff"},               // unsigned outside radix 10
        {5, 2, u"101"},   {35, 36, u"z"},        {7, 1, u""},  // no such radix
    };
    for (const auto& c : cases) {
        char16_t out[40];
        EXPECT_EQ(IntToWideText(out, c.value, c.radix), static_cast<int>(c.expected.size()));
        EXPECT_EQ(std::u16string(out), c.expected) << c.value << " radix " << c.radix;
    }
    char16_t out[40];
    IntToWideDec(out, -7);
    EXPECT_EQ(std::u16string(out), u"-7");
    IntToWideHex(out, 0xABC);
    EXPECT_EQ(std::u16string(out), u"abc");
}

std::u16string format(int size, const char16_t* fmt, ...) {
    std::vector<char16_t> buf(static_cast<size_t>(size));
    va_list args;
    va_start(args, fmt);
    GRAINLIB::detail::FormatTrace(buf.data(), size, fmt, args);
    va_end(args);
    return std::u16string(buf.data());
}

TEST(TextConvTest, DebugTraceDirectives) {
    EXPECT_EQ(format(1024, u"n=%d D=%D l=%l L=%L", 1, -2, 3, 4), u"n=1 D=-2 l=3 L=4");
    EXPECT_EQ(format(1024, u"[%s|%S]", u"ab", u"\u4F1A"), u"[ab|\u4F1A]");
    EXPECT_EQ(format(1024, u"%x/%X", 255, -1), u"ff/ffffffff");
    // Not a directive: the '%' stays and scanning goes on at the next char.
    EXPECT_EQ(format(1024, u"100%q"), u"100%q");
    EXPECT_EQ(format(1024, u"%%d", 9), u"%9");
    EXPECT_EQ(format(1024, u"end%"), u"end%");
    // Long output is cut to the buffer.
    EXPECT_EQ(format(6, u"%s", u"abcdefgh"), u"abcde");
    DebugTrace(u"trace %d %s\n", 1, u"x");  // must not crash without a listener
}

TEST(TextConvTest, SmallHelpers) {
    char text[] = "a.b.c";
    EXPECT_STREQ(ReplaceChar(text, '.', '/'), "a/b/c");
    EXPECT_EQ(ReplaceChar(nullptr, '.', '/'), nullptr);
    char16_t wide[] = u"a\\b\\c";
    EXPECT_EQ(std::u16string(ReplaceCharW(wide, u'\\', u'/')), u"a/b/c");
    EXPECT_EQ(FindCharW(wide, u'b'), wide + 2);
    EXPECT_EQ(FindCharW(wide, u'z'), nullptr);
    EXPECT_EQ(FindCharW(wide, u'\0'), wide + 5);
    EXPECT_EQ(WideLength(u"\U0001F600x"), 3);
    EXPECT_EQ(WideLength(nullptr), 0);
}

TEST(TextConvTest, Utf8CharCount) {
    struct Case {
        const char* text;
        int expected;
    } cases[] = {
        {"", 0},
        {"abc", 3},
        {"caf\xC3\xA9", 4},
        {"\xE4\xBC\x9A\xE8\xAE\xAE", 2},
        {"\xF0\x9F\x98\x80", 1},
        {"\xFE\xFF", 2},  // single-byte leads
        // A lead byte announcing more bytes than remain counts once and the
        // walk stops at the end of the text.
        {"a\xE0", 2},
        {"\xE0\x80"
         "a\xF8",
         2},
    };
    for (const auto& c : cases) EXPECT_EQ(Utf8CharCount(c.text), c.expected) << c.text;
}

}  // namespace

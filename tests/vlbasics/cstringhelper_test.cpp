// UTF-16 to UTF-8 of the helper library, by known bytes: a surrogate pair is
// one four-byte code point, a lone surrogate becomes U+FFFD.
#include "vlbasics/cstringhelper.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "velmora_test_paths.h"
#include "vlbasics/cfilehelper.h"
#include "vlbasics/namesortkey.h"
#include "vlbasics/vlwin32.h"

namespace {

// Holds small helpers to answers written out by hand: conversion between UTF-16 and UTF-8,
// trimming, rectangle arithmetic, the program's folder and the order of names. Most tests walk a
// table of cases and use checks that don't stop the loop, so one bad row is named and the rest
// still run. The tests share no state and can run in any order.
TEST(CStringHelperTest, Ws2sGivesKnownBytes) {
    struct Case {
        const char* name;
        std::u16string in;
        std::string out;
    };
    const Case cases[] = {
        {"empty", u"", ""},
        {"ASCII", u"report.pdf", "report.pdf"},
        {"two bytes", u"\u00e9", "\xc3\xa9"},
        {"three bytes", u"\u4f1a", "\xe4\xbc\x9a"},
        {"a pair", u"\U0001F600", "\xf0\x9f\x98\x80"},
        {"a lone high surrogate", std::u16string(1, char16_t(0xD83D)), "\xef\xbf\xbd"},
        {"a lone low surrogate inside", std::u16string{u'a', char16_t(0xDE00), u'b'},
         "a\xef\xbf\xbd"
         "b"},
        {"an embedded NUL", std::u16string{u'a', 0, u'b'}, std::string("a\0b", 3)},
    };
    for (const Case& c : cases) EXPECT_EQ(c.out, Velmora::CStringHelper::ws2s(c.in)) << c.name;
}

TEST(CStringHelperTest, S2wsGivesKnownUnits) {
    struct Case {
        const char* name;
        std::string in;
        std::u16string out;
    };
    // Broken input is replaced, not refused. The start of a valid sequence that is cut short
    // counts once, so E4 BC before "x" gives one U+FFFD and the "x" survives. Bytes that can't
    // form such a start count one by one: C0 AF gives two, the encoded surrogate ED A0 80 three.
    const Case cases[] = {
        {"empty", "", u""},
        {"ASCII", "a b", u"a b"},
        {"two bytes", "\xc3\xa9", u"\u00e9"},
        {"three bytes", "\xe4\xbc\x9a", u"\u4f1a"},
        {"four bytes: a pair", "\xf0\x9f\x98\x80", u"\U0001F600"},
        {"a stray continuation byte",
         "a\x80"
         "b",
         u"a\uFFFD"
         "b"},
        {"a cut sequence, then ASCII", "\xe4\xbcx", u"\uFFFDx"},
        {"an overlong form", "\xc0\xaf", u"\uFFFD\uFFFD"},
        {"an encoded surrogate", "\xed\xa0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"cut at the end", "ab\xf0\x9f\x98", u"ab\uFFFD"},
        {"an embedded NUL", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
    };
    for (const Case& c : cases) EXPECT_EQ(c.out, Velmora::CStringHelper::s2ws(c.in)) << c.name;
    // Valid text comes back unchanged.
    const std::u16string text = u"Room \u4E2D\u6587 \U0001F600 \u00e9";
    // This round trip holds only for valid text, as a lone surrogate would come back as U+FFFD.
    EXPECT_EQ(text, Velmora::CStringHelper::s2ws(Velmora::CStringHelper::ws2s(text)));
}

TEST(CStringHelperTest, TrimRemovesCWhiteSpaceInPlace) {
    struct Case {
        const char* in;
        const char* trim;
        const char* ltrim;
        const char* rtrim;
    };
    // The byte A0 has to stay. It can be the second half of a UTF-8 character, such as C3 A0 for
    // U+00E0, and trimming it would break that character.
    const Case cases[] = {
        {"  a b \r\n", "a b", "a b \r\n", "  a b"},
        {"   ", "", "", ""},
        {"", "", "", ""},
        {"\t\v\fx\f\v\t", "x", "x\f\v\t", "\t\v\fx"},
        {"\xa0x\xa0", "\xa0x\xa0", "\xa0x\xa0", "\xa0x\xa0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        std::string t = c.in, l = c.in, r = c.in;
        // Compares addresses: trim has to return the string it was given, not a copy.
        EXPECT_EQ(&t, &Velmora::CStringHelper::trim(t));
        EXPECT_EQ(c.trim, t);
        EXPECT_EQ(c.ltrim, Velmora::CStringHelper::ltrim(l));
        EXPECT_EQ(c.rtrim, Velmora::CStringHelper::rtrim(r));
    }
}

bool sameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(VLWin32Test, RectangleArithmetic) {
    struct Case {
        const char* name;
        RECT in;
        int dx, dy;
        RECT inflated, offset;
    };
    // InflateRect moves each edge by half the amount, unlike the Windows call of that name: 3 / 2
    // = 1 turns 10..20 into 9..21. For -5 the half is -2, giving 12..18, where rounding down would
    // give 13..17. OffsetRect moves by the full amount.
    const Case cases[] = {
        {"by 3", {10, 10, 20, 20}, 3, 3, {9, 9, 21, 21}, {13, 13, 23, 23}},
        {"by -5 rounds toward zero", {10, 10, 20, 20}, -5, -5, {12, 12, 18, 18}, {5, 5, 15, 15}},
        {"by 4, 0", {0, 0, 1, 1}, 4, 0, {-2, 0, 3, 1}, {4, 0, 5, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RECT r = c.in;
        EXPECT_EQ(1, VLWin32::InflateRect(&r, c.dx, c.dy));
        EXPECT_TRUE(sameRect(c.inflated, r));
        // Reset first, as InflateRect changed r in place.
        r = c.in;
        EXPECT_EQ(1, VLWin32::OffsetRect(&r, c.dx, c.dy));
        EXPECT_TRUE(sameRect(c.offset, r));
    }
    RECT r{};
    EXPECT_EQ(1, VLWin32::SetRect(&r, 1, 2, 3, 4));
    EXPECT_TRUE(sameRect(RECT{1, 2, 3, 4}, r));
    const RECT a{10, 20, 30, 40};
    const RECT empty{0, 0, 0, 0};
    EXPECT_EQ(1, VLWin32::UnionRect(&r, &a, &empty));
    EXPECT_TRUE(sameRect(RECT{0, 0, 30, 40}, r)) << "an empty rectangle takes part";
    const RECT b{-5, 25, 15, 50};
    // r still holds the last union, with top 0. The expected top of 20 shows that the old content
    // is overwritten and doesn't take part.
    VLWin32::UnionRect(&r, &a, &b);
    EXPECT_TRUE(sameRect(RECT{-5, 20, 30, 50}, r));
}

TEST(CFileHelperTest, ExePathIsTheProgramsFolder) {
    char buf[4096];
    // readlink adds no terminating NUL, so the string below is built from the returned length.
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    ASSERT_GT(n, 0);
    const std::string exe(buf, static_cast<std::size_t>(n));
    EXPECT_EQ(exe.substr(0, exe.rfind('/')), Velmora::CFileHelper::getExePath());
    EXPECT_EQ(testpaths::BinDir(), Velmora::CFileHelper::getExePath());
    EXPECT_EQ("/", Velmora::CFileHelper::pathSymbol());
}

TEST(NameSortKeyTest, LatinBeforeReadingsThenByBytes) {
    const NameSortKey amy = NameSortKey::of(u"Amy");
    const NameSortKey bob = NameSortKey::of(u"bob");
    const NameSortKey capitalBob = NameSortKey::of(u"Bob");
    EXPECT_TRUE(amy.empty == false && !amy.readings);
    EXPECT_TRUE(NameSortKey::lessThan(capitalBob, bob));  // capitals first
    EXPECT_TRUE(NameSortKey::lessThan(amy, capitalBob));
    // A key is not less than itself, which std::sort requires of a comparison.
    EXPECT_FALSE(NameSortKey::lessThan(bob, bob));
    EXPECT_TRUE(NameSortKey::of(u"").empty);
}

}  // namespace

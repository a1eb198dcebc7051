// UTF-16 to UTF-8 of the helper library, by known bytes: a surrogate pair is
// one four-byte code point, a lone surrogate becomes U+FFFD.
#include "vlbasics/cstringhelper.h"

#include <gtest/gtest.h>

#include <string>

#include "vlbasics/namesortkey.h"

namespace {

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

TEST(NameSortKeyTest, LatinBeforeReadingsThenByBytes) {
    const NameSortKey amy = NameSortKey::of(u"Amy");
    const NameSortKey bob = NameSortKey::of(u"bob");
    const NameSortKey capitalBob = NameSortKey::of(u"Bob");
    EXPECT_TRUE(amy.empty == false && !amy.readings);
    EXPECT_TRUE(NameSortKey::lessThan(capitalBob, bob));  // capitals first
    EXPECT_TRUE(NameSortKey::lessThan(amy, capitalBob));
    EXPECT_FALSE(NameSortKey::lessThan(bob, bob));
    EXPECT_TRUE(NameSortKey::of(u"").empty);
}

}  // namespace

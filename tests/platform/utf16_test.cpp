/*
 * Runs one table of UTF-16 texts through both conversions to UTF-8. The strict one must report a
 * broken surrogate pair as invalid, while the lossy one puts U+FFFD (EF BF BD) in its place.
 */
#include "platform/utf16.h"

#include <gtest/gtest.h>

#include <string>

using namespace platform;

namespace {

struct Utf16Case {
    const char* name;
    std::u16string in;
    bool valid;         // what the strict conversion answers
    std::string lossy;  // what the lossy one gives
};

// D83D DE00 is a pair and becomes the four bytes of U+1F600. In D83D D83D DE00 only the first half
// is replaced; the second still pairs up with the low one.
const Utf16Case kCases[] = {
    {"empty", u"", true, ""},
    {"ascii", u"Room 7", true, "Room 7"},
    {"two and three bytes", u"\u00e9\u4f1a", true, "\xc3\xa9\xe4\xbc\x9a"},
    {"surrogate pair", std::u16string{0xD83D, 0xDE00}, true, "\xf0\x9f\x98\x80"},
    {"lone high at end", std::u16string{u'a', 0xD83D}, false, "a\xef\xbf\xbd"},
    {"lone low", std::u16string{0xDE00, u'b'}, false,
     "\xef\xbf\xbd"
     "b"},
    {"high then high then low", std::u16string{0xD83D, 0xD83D, 0xDE00}, false, "\xef\xbf\xbd\xf0\x9f\x98\x80"},
};

TEST(Utf16ToUtf8Test, StrictAndLossy) {
    for (const Utf16Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::string out;
        EXPECT_EQ(Utf16ToUtf8(c.in, out), c.valid);
        // After a failed strict conversion the content of out is not checked.
        if (c.valid) {
            EXPECT_EQ(out, c.lossy);
        }
        EXPECT_EQ(Utf16ToUtf8Lossy(c.in), c.lossy);
    }
}

}  // namespace

// Pinyin conversion: the table format, the conversion rule and loading.
#include "vlbasics/chinesetopinyin.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "pinyintable.h"
#include "velmora_test_paths.h"
#include "vlbasics/cstringhelper.h"

namespace {

// Checks how text becomes pinyin at two levels. PinyinTable cases parse a table from a string and
// convert against that object alone, so they don't affect each other. The chinesetopinyin cases go
// through one table shared by the whole process, which setTableFile replaces. A test that needs
// the fixture therefore installs it first, while LoadsTheTableBesideTheProgram sets none and
// depends on no other table having been set before it in the process.
const std::string kFixture = testpaths::DataDir("/pinyin_fixture.txt");

// Writes a file into the process's private home (test_private_home makes
// one for every run, inside CTest or not).
std::string writeTemp(const std::string& name, const std::string& text) {
    const char* home = std::getenv("HOME");
    // Without a home the test is marked as failed, and the path returned lies in a folder that
    // isn't expected to exist, so nothing is written elsewhere.
    if (home == nullptr || *home == '\0') {
        ADD_FAILURE() << "no private HOME";
        return "/nonexistent/" + name;
    }
    const std::string path = std::string(home) + "/" + name;
    // The stream is a temporary, destroyed at the end of this statement. That flushes and closes
    // the file, so the caller can load it right away.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

struct LineCase {
    // Becomes part of the gtest name, so it has to be unique in the list and made of letters and
    // digits.
    const char* name;
    const char* text;
    char16_t unit;
    const char* reading;  // nullptr: no entry
};

class PinyinTableLines : public ::testing::TestWithParam<LineCase> {};

// The size is checked as well as the reading, so a line that should be skipped can't slip in under
// some other character.
TEST_P(PinyinTableLines, ParsesOrSkips) {
    const LineCase& c = GetParam();
    const PinyinTable t = PinyinTable::parse(c.text);
    if (c.reading) {
        EXPECT_EQ(t.reading(c.unit), c.reading);
        EXPECT_EQ(t.size(), 1u);
    } else {
        EXPECT_TRUE(t.reading(c.unit).empty());
        EXPECT_EQ(t.size(), 0u);
    }
}

// An entry needs an upper-case U+, a code of accepted length inside the 16-bit plane, a blank, and
// readings in ASCII letters with an optional tone digit. The first reading is kept without its
// tone. One bad reading drops the whole line: "zhong1,,zhong4" gives nothing, not "zhong". The
// cases beyond the plane ask for unit 0 because U+20000 and U+110000 cut to 16 bits would both
// land there.
INSTANTIATE_TEST_SUITE_P(
    Format, PinyinTableLines,
    ::testing::Values(
        LineCase{"Plain", "U+4E2D zhong1,zhong4\n", 0x4E2D, "zhong"},
        LineCase{"NoToneDigit", "U+5417 ma", 0x5417, "ma"}, LineCase{"NeutralToneZero", "U+5417 ma0", 0x5417, "ma"},
        LineCase{"Parentheses", "U+4F1A (hui4),(kuai4)", 0x4F1A, "hui"},
        LineCase{"CrLfAndBlanks", "  U+6587\twen2 , wen4 \r\n", 0x6587, "wen"},
        LineCase{"LowerHex", "U+4e2d zhong1", 0x4E2D, "zhong"},
        LineCase{"FiveDigitsInPlane", "U+04E2D zhong1", 0x4E2D, "zhong"},
        LineCase{"Comment", "# U+4E2D zhong1", 0x4E2D, nullptr},
        LineCase{"ThreeDigits", "U+4E2 zhong1", 0x4E2, nullptr},
        LineCase{"SevenDigits", "U+0004E2D zhong1", 0x4E2D, nullptr}, LineCase{"NoReading", "U+4E2D", 0x4E2D, nullptr},
        LineCase{"NoBlank", "U+4E2Dzhong1", 0x4E2D, nullptr},
        LineCase{"EmptyReading", "U+4E2D zhong1,,zhong4", 0x4E2D, nullptr},
        LineCase{"ToneOnly", "U+4E2D 1", 0x4E2D, nullptr}, LineCase{"ToneSix", "U+4E2D zhong6", 0x4E2D, nullptr},
        LineCase{"NonAsciiReading",
                 "U+7EFF l\xC3\xBC"
                 "4",
                 0x7EFF, nullptr},
        LineCase{"OneParenthesis", "U+4E2D (zhong1", 0x4E2D, nullptr},
        LineCase{"TooLong", "U+4E2D abcdefghijklmnopqrstuvwxyzabcdefg", 0x4E2D, nullptr},
        LineCase{"Surrogate", "U+D840 he1", 0xD840, nullptr}, LineCase{"BeyondPlane", "U+20000 he1", 0x0000, nullptr},
        LineCase{"BeyondUnicode", "U+110000 he1", 0x0000, nullptr},
        LineCase{"WrongPrefix", "u+4E2D zhong1", 0x4E2D, nullptr}),
    [](const ::testing::TestParamInfo<LineCase>& i) { return std::string(i.param.name); });

TEST(PinyinTable, FirstLineOfACharacterCounts) {
    // Were the later line to win, the reading would be "hang".
    const PinyinTable t = PinyinTable::parse("U+884C xing2,hang2\nU+884C hang2\n");
    EXPECT_EQ(t.reading(0x884C), "xing");
    EXPECT_EQ(t.size(), 1u);
}

TEST(PinyinTable, OversizedTextIsRefused) {
    std::string text = "U+4E2D zhong1\n";
    // One byte over the limit. The text still begins with a valid line and the filler is only a
    // comment, so a size of 0 shows that the whole text is refused, not cut at the limit.
    text.resize(PinyinTable::kMaxFileBytes + 1, '#');
    EXPECT_EQ(PinyinTable::parse(text).size(), 0u);
}

TEST(PinyinTable, EveryCodeUnitWithoutEntryGivesItsUtf8) {
    // An empty table and a filled one agree on units the table does not
    // hold: each gives its UTF-8 form, a lone surrogate U+FFFD.
    const PinyinTable empty = PinyinTable::parse("");
    const PinyinTable filled = PinyinTable::parse("U+4E2D zhong1");
    // The counter is wider than a code unit on purpose: a 16-bit one would wrap from 0xFFFF to 0
    // and the loop would never end.
    for (uint32_t u = 0; u < 0x10000; ++u) {
        if (u == 0x4E2D) continue;
        const std::u16string in(1, static_cast<char16_t>(u));
        // Fresh strings for each unit, because convert appends to what is already there.
        std::string a, b;
        empty.convert(in, a);
        filled.convert(in, b);
        ASSERT_EQ(a, Velmora::CStringHelper::ws2s(in)) << u;
        ASSERT_EQ(b, a) << u;
    }
}

struct ConvertCase {
    const char* name;
    std::u16string in;
    std::string out;
};

class ChineseToPinyinConvert : public ::testing::TestWithParam<ConvertCase> {};

TEST_P(ChineseToPinyinConvert, KnownAnswer) {
    // setTableFile returns the number of entries. Pinning it to 10 stops the test here if the
    // fixture is missing or changed, before any answer is judged against the wrong table.
    ASSERT_EQ(chinesetopinyin::setTableFile(kFixture), 10u);
    const std::u16string& in = GetParam().in;
    EXPECT_EQ(chinesetopinyin::convert(in), GetParam().out);
    std::string into = "left over from an earlier name";
    chinesetopinyin::convertInto(in.data(), in.size(), into);
    EXPECT_EQ(into, GetParam().out);
}

// Units without a reading pass through as UTF-8. U+0100 guards against keeping only the low byte,
// which would be 0. The pair for U+20000 has to become one four-byte sequence, while half a pair
// becomes U+FFFD.
INSTANTIATE_TEST_SUITE_P(
    Fixture, ChineseToPinyinConvert,
    ::testing::Values(ConvertCase{"Empty", u"", ""}, ConvertCase{"Ascii", u"Room 7-B*?", "Room 7-B*?"},
                      ConvertCase{"Chinese", u"\u4E2D\u6587", "zhongwen"},
                      ConvertCase{"Mixed", u"Latin;\u4F1A\u8BAE 2", "Latin;huiyi 2"},
                      ConvertCase{"FirstReadingOfPolyphone", u"\u884C\u957F", "xingchang"},
                      ConvertCase{"SkippedLineKeepsFirst", u"\u6587", "wen"},
                      ConvertCase{"TrailingBlanks", u"\u4E0A", "shang"},
                      // Not in the table: its UTF-8 form.
                      ConvertCase{"UnknownCharacter", u"\u4F60", "\xE4\xBD\xA0"},
                      ConvertCase{"LatinOne", u"\u00E9", "\xC3\xA9"},
                      ConvertCase{"AfterTheTable", u"\u9FA6", "\xE9\xBE\xA6"},
                      ConvertCase{"LowByteZero", u"a\u0100b",
                                  "a\xC4\x80"
                                  "b"},
                      ConvertCase{"SurrogatePair", u"\U00020000", "\xF0\xA0\x80\x80"},
                      ConvertCase{"LoneSurrogate", std::u16string(1, char16_t(0xD800)), "\xEF\xBF\xBD"},
                      ConvertCase{"ReadingThenPair", u"\u4E2D\U0001F600x", "zhong\xF0\x9F\x98\x80x"}),
    [](const ::testing::TestParamInfo<ConvertCase>& i) { return std::string(i.param.name); });

// convertInto gives convert's result and says whether some unit had a
// reading other than itself (what the attendee list sorts Latin names apart
// by).
struct IntoCase {
    const char* name;
    const char* table;
    std::u16string in;
    bool differs;
};

class PinyinTableConvertInto : public ::testing::TestWithParam<IntoCase> {};

TEST_P(PinyinTableConvertInto, MatchesConvertAndTellsReadings) {
    const IntoCase& c = GetParam();
    const PinyinTable t = PinyinTable::parse(c.table);
    std::string expected;
    t.convert(c.in, expected);
    // Longer than any result, so a tail left standing would show. convertInto replaces the string,
    // where convert adds to it, as the "x" below proves.
    std::string out = "stale text, longer than any result here";
    EXPECT_EQ(t.convertInto(c.in.data(), c.in.size(), out), c.differs);
    EXPECT_EQ(out, expected);
    std::string appended = "x";
    t.convert(c.in, appended);
    EXPECT_EQ(appended, "x" + expected);
}

constexpr char kTwo[] = "U+4E2D zhong1\nU+6587 wen2\n";

// The flag is about readings, not about bytes. U+4F60 has no entry and gives false although it
// comes out as three bytes; "a" read as "a" gives false too, while U+4E61 read as "a" gives true.
// The length 5 in LowByteZero is needed because the text holds a NUL that would otherwise end it.
INSTANTIATE_TEST_SUITE_P(Cases, PinyinTableConvertInto,
                         ::testing::Values(IntoCase{"Empty", kTwo, u"", false},
                                           IntoCase{"Digits", kTwo, u"0123456789", false},
                                           IntoCase{"Punctuation", kTwo, u" !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~", false},
                                           IntoCase{"UpperAndLower", kTwo, u"ABC xyz Participant A", false},
                                           IntoCase{"Chinese", kTwo, u"\u4E2D\u6587", true},
                                           IntoCase{"MixedChinese", kTwo, u"Room \u4E2D7\u6587!", true},
                                           IntoCase{"ChineseWithoutReading", kTwo, u"\u4F60a", false},
                                           IntoCase{"LatinOne", kTwo, u"\u00E9t\u00E9", false},
                                           IntoCase{"LowByteZero", kTwo, std::u16string(u"a\u0100b\0c", 5), false},
                                           IntoCase{"SurrogatePair", kTwo, u"x\U00020000", false},
                                           IntoCase{"NoTable", "", u"\u4E2D\u6587 ab", false},
                                           // A table may hold Latin letters too: readings decide, not ranges.
                                           IntoCase{"AsciiWithOtherReading", "U+0041 bee\n", u"ABA", true},
                                           IntoCase{"AsciiWithOneOtherLetter", "U+0041 b\n", u"xAx", true},
                                           IntoCase{"AsciiReadingItself", "U+0061 a\n", u"banana", false},
                                           IntoCase{"OneLetterReading", "U+4E61 a\n", u"\u4E61b", true},
                                           IntoCase{"ReadingLongerThanOneLetter", "U+4E61 ab\n", u"\u4E61", true}),
                         [](const ::testing::TestParamInfo<IntoCase>& i) { return std::string(i.param.name); });

TEST(ChineseToPinyin, LoadsTheTableBesideTheProgram) {
    const std::string path = chinesetopinyin::defaultTableFile();
    EXPECT_EQ(path, testpaths::BinDir("/data/pinyin.txt"));
    // The first conversion of the process loads it on its own.
    EXPECT_EQ(chinesetopinyin::convert(u"\u4E2D\u56FD"), "zhongguo");
    // Starts as the opposite of the expected answer, so the check below proves that load wrote it.
    bool ok = false;
    EXPECT_GT(PinyinTable::load(path, &ok).size(), 0u);
    EXPECT_TRUE(ok);
}

TEST(ChineseToPinyin, UnreadableTableGivesLowBytes) {
    EXPECT_EQ(chinesetopinyin::setTableFile("/nonexistent/pinyin.txt"), 0u);
    // The failed call leaves an empty table in force and doesn't fall back to the default one,
    // which would read U+4E2D as "zhong". The character comes out as its UTF-8 bytes E4 B8 AD.
    EXPECT_EQ(chinesetopinyin::convert(u"\u4E2Da"),
              "\xE4\xB8\xAD"
              "a");
    bool ok = true;
    PinyinTable::load("/nonexistent/pinyin.txt", &ok);
    EXPECT_FALSE(ok);
}

TEST(ChineseToPinyin, OversizedFileIsRefused) {
    std::string text = "U+4E2D zhong1\n";
    // The valid first line adds 14 bytes, so the file is 14 over the limit.
    text.append(PinyinTable::kMaxFileBytes, '#');
    bool ok = true;
    EXPECT_EQ(PinyinTable::load(writeTemp("big.txt", text), &ok).size(), 0u);
    EXPECT_FALSE(ok);
}

TEST(ChineseToPinyin, ReplacingTheTableWhileConverting) {
    // Readers on other threads see either table whole, never a freed one.
    const std::string other = writeTemp("other.txt", "U+4E2D zhong1\nU+6587 wenzi\n");
    ASSERT_EQ(chinesetopinyin::setTableFile(kFixture), 10u);
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i) {
        readers.emplace_back([&] {
            while (!stop.load()) {
                const std::string s = chinesetopinyin::convert(u"\u4E2D\u6587");
                // The two tables differ only in how they read the second character here, so each
                // result tells which table was used. Anything else means a conversion saw a
                // mixture or no table.
                if (s != "zhongwen" && s != "zhongwenzi") ++bad;
            }
        });
    }
    // Even rounds install the other table and odd ones the fixture, so the last round, 19, leaves
    // the fixture in place.
    for (int i = 0; i < 20; ++i) ASSERT_GT(chinesetopinyin::setTableFile(i % 2 ? kFixture : other), 0u);
    // Has to come before the joins, as the readers loop until they see it.
    stop = true;
    for (auto& t : readers) t.join();
    EXPECT_EQ(bad.load(), 0);
}

}  // namespace

// The full pinyin table made at build time from the Unihan readings, beside
// the program: its rows, and conversions through it by known answers.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "pinyintable.h"
#include "velmora_test_paths.h"
#include "vlbasics/chinesetopinyin.h"

namespace {

// Checks the generated pinyin table twice: by parsing its text here, independently of the program,
// and by running the program's own code on it. The first test counts the rows it has checked and
// compares that number with what PinyinTable::load keeps from the same file. The second installs
// the file as the converter's table and compares whole converted strings.
const std::string kTable = testpaths::BinDir("/data/pinyin.txt");

TEST(FullPinyinTable, RowsCoverTheBlockInOrderWithToneDigits) {
    std::ifstream in(kTable);
    ASSERT_TRUE(in) << kTable;
    std::string line;
    // Below every code point, so the first row passes the strict comparison, which also rejects
    // duplicates.
    long previous = -1;
    int rows = 0;
    bool sawZero = false;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        SCOPED_TRACE(line);
        ASSERT_EQ(0u, line.rfind("U+", 0));
        // For "U+4E00 yi1" the space is at 6, so substr(2, 4) gives "4E00", read as hexadecimal.
        const long cp = std::stol(line.substr(2, line.find(' ') - 2), nullptr, 16);
        ASSERT_GT(cp, previous) << "ascending, each once";
        ASSERT_TRUE(cp == 0x3007 || (cp >= 0x4E00 && cp <= 0x9FA5));
        sawZero = sawZero || cp == 0x3007;
        const std::string readings = line.substr(line.find(' ') + 1);
        std::size_t start = 0;
        // With <=, an empty list or a trailing comma yields an empty reading, which fails the size
        // check instead of passing unseen.
        while (start <= readings.size()) {
            const std::size_t comma = readings.find(',', start);
            const std::string r =
                readings.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
            ASSERT_GE(r.size(), 2u);
            ASSERT_TRUE(r.back() >= '1' && r.back() <= '5');
            for (std::size_t i = 0; i + 1 < r.size(); ++i) ASSERT_TRUE(r[i] >= 'a' && r[i] <= 'z');
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        previous = cp;
        ++rows;
    }
    EXPECT_TRUE(sawZero);
    // Unihan gives a Mandarin reading for nearly all of the block's 20902.
    EXPECT_GT(rows, 20000);
    bool ok = false;
    // Code points are unique here, so equal counts mean that no row was dropped or merged.
    EXPECT_EQ(static_cast<std::size_t>(rows), PinyinTable::load(kTable, &ok).size());
    EXPECT_TRUE(ok);
}

TEST(FullPinyinTable, KnownConversions) {
    ASSERT_GT(chinesetopinyin::setTableFile(kTable), 20000u);
    // U+20000 arrives as the pair D840 DC00 and must be joined before encoding; DC00 alone becomes
    // U+FFFD.
    const struct {
        const char* name;
        std::u16string in;
        std::string out;
    } cases[] = {
        {"words and letters", u"\u4E2D\u6587abc", "zhongwenabc"},
        {"first reading of ding/zheng", u"\u4E01", "ding"},
        {"shang", u"\u4E04", "shang"},
        {"yi", u"\u4E00", "yi"},
        {"ideographic zero", u"\u3007", "ling"},
        {"u-umlaut as v", u"\u4FA3", "lv"},
        {"last of the block", u"\u9FA5", "yu"},
        {"after the block: UTF-8", u"\u9FA6", "\xE9\xBE\xA6"},
        {"e-acute: UTF-8", u"\u00E9", "\xC3\xA9"},
        {"a pair: four bytes", u"\U00020000", "\xF0\xA0\x80\x80"},
        {"a lone surrogate", std::u16string(1, char16_t(0xDC00)), "\xEF\xBF\xBD"},
        {"a name", u"\u5F20\u4F1A\u8BAE Room 7", "zhanghuiyi Room 7"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.out, chinesetopinyin::convert(c.in)) << c.name;
    }
}

}  // namespace

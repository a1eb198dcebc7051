// Chinese characters to their pinyin, for matching names typed in Latin
// letters against Chinese names. Any thread: the table is loaded once and
// then only read.
#pragma once

#include <cstddef>
#include <string>

class chinesetopinyin {
public:
    // Each UTF-16 code unit found in the pinyin table becomes its first
    // reading (letters only, no tone digit, no parentheses), with no
    // separator; every other character gives its UTF-8 form (a surrogate pair
    // its one code point, a lone surrogate U+FFFD), so the result is always
    // valid UTF-8 and ASCII passes through unchanged. Never fails; without a
    // readable table the result is the text's UTF-8.
    static std::string convert(const std::u16string& text);
    // The same conversion of `size` code units at `text`, replacing `out`
    // (its storage is reused, so short results need no allocation). True
    // when some unit had a reading other than itself.
    static bool convertInto(const char16_t* text, std::size_t size, std::string& out);

    // The table the first conversion loads: data/pinyin.txt beside the program.
    static std::string defaultTableFile();

    // Replaces the table with the one in the file at path (tests and tools);
    // returns how many characters it holds, 0 when it cannot be read.
    // Conversions running on other threads finish with the table they began with.
    static std::size_t setTableFile(const std::string& path);
};

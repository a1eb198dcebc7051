// Chinese characters to their pinyin, for matching names typed in Latin
// letters against Chinese names. Any thread: the table is loaded once and
// then only read.
#pragma once

#include <cstddef>
#include <string>

class chinesetopinyin {
public:
    // Each UTF-16 code unit found in the pinyin table becomes its first
    // reading (letters only, no tone digit, no parentheses); every other code
    // unit gives its low byte, so ASCII passes through unchanged. Never fails;
    // without a readable table every code unit gives its low byte.
    static std::string convert(const std::u16string& text);
    // The same conversion of `size` code units at `text`, replacing `out`
    // (sized exactly, so short results need no allocation). True when the
    // result differs from the code units' low bytes, that is when some unit
    // has a reading other than its own low byte.
    static bool convertInto(const char16_t* text, std::size_t size, std::string& out);

    // The table the first conversion loads: data/pinyin.txt beside the program.
    static std::string defaultTableFile();

    // Replaces the table with the one in the file at path (tests and tools);
    // returns how many characters it holds, 0 when it cannot be read.
    // Conversions running on other threads finish with the table they began with.
    static std::size_t setTableFile(const std::string& path);
};

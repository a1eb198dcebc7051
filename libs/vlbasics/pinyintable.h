// The pinyin table: UTF-16 code unit to its first reading, as a flat index
// into one string pool so that a lookup is one array access. Immutable once
// built, so any number of threads may read one table.
//
// Text format (UTF-8, in practice ASCII; LF or CRLF line ends):
//   # comment
//   U+4E2D zhong1,zhong4
// One character per line: "U+" and 4 or 5 hexadecimal digits, blanks, then
// its readings separated by commas. A reading is 1 to 32 ASCII letters with
// an optional tone digit 0-5 and may stand in parentheses ("(zhong1)").
// Blank lines and lines starting with '#' are ignored. A line that does not
// follow the format is skipped, as is a character outside the Basic
// Multilingual Plane or a surrogate (conversion works on single code units);
// when a character has several lines, the first one counts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class PinyinTable {
public:
    // Larger files are refused: the full table is well under a megabyte.
    static constexpr std::size_t kMaxFileBytes = 8u * 1024 * 1024;
    static constexpr std::size_t kMaxReadingLetters = 32;

    static PinyinTable parse(std::string_view text);
    // An empty table when the file cannot be read or is too large; ok tells which.
    static PinyinTable load(const std::string& path, bool* ok = nullptr);

    std::size_t size() const { return m_count; }
    // The stored reading of a code unit; empty when the table has none.
    std::string_view reading(char16_t unit) const;
    // Appends the conversion of text to out.
    void convert(const std::u16string& text, std::string& out) const;
    // Replaces out with the conversion of size units at text; true when some
    // unit had a reading other than itself.
    bool convertInto(const char16_t* text, std::size_t size, std::string& out) const;

private:
    static constexpr unsigned kLengthBits = 6;

    bool add(uint32_t codePoint, std::string_view reading);

    // Per code unit: 0 for none, else (pool offset << kLengthBits) | length.
    std::vector<uint32_t> m_index;
    std::string m_pool;
    std::size_t m_count = 0;
};

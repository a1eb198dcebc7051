/*
 * Parses pinyin text into a flat lookup table and converts UTF-16 text with it. load() reads the
 * file and hands it to parse(), which splits it into lines and lets add() store the first reading
 * of each usable one. The letters of the readings lie end to end in one pool, and an index entry
 * packs an offset and a length into it. Conversion walks the text once and leaves the table
 * unchanged.
 */
#include "pinyintable.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/utf16.h"

namespace {

// One slot for each value a char16_t can hold, so lookups need no bounds check.
constexpr std::size_t kCodeUnits = 0x10000;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && (isBlank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The letters of one reading ("zhong1", "(zhong1)", "ma"); empty when malformed.
std::string_view readingLetters(std::string_view r) {
    r = trim(r);
    if (r.size() >= 2 && r.front() == '(' && r.back() == ')') r = trim(r.substr(1, r.size() - 2));
    // Drops a single digit only: "(zhong1)" ends as "zhong", while "ma12" becomes "ma1" and fails
    // the letter test below.
    if (!r.empty() && r.back() >= '0' && r.back() <= '5') r.remove_suffix(1);
    if (r.empty() || r.size() > PinyinTable::kMaxReadingLetters) return {};
    for (char c : r) {
        if (!isLetter(c)) return {};
    }
    return r;
}

// One table line into its code point and first reading; false when malformed.
bool parseLine(std::string_view line, uint32_t& codePoint, std::string_view& first) {
    if (line.size() < 2 || line[0] != 'U' || line[1] != '+') return false;
    std::size_t i = 2;
    uint32_t cp = 0;
    // Stops after six digits, so cp cannot overflow; a seventh digit then fails the blank test
    // below.
    while (i < line.size() && hexValue(line[i]) >= 0 && i - 2 < 6) {
        cp = cp * 16 + static_cast<uint32_t>(hexValue(line[i]));
        ++i;
    }
    const std::size_t digits = i - 2;
    if (digits < 4 || digits > 6 || cp > 0x10FFFF) return false;
    if (i >= line.size() || !isBlank(line[i])) return false;
    std::string_view readings = trim(line.substr(i));
    if (readings.empty()) return false;
    first = {};
    while (true) {
        const std::size_t comma = readings.find(',');
        const std::string_view letters = readingLetters(readings.substr(0, comma));
        // One malformed reading rejects the whole line, even after a good first one; a trailing
        // comma counts as an empty reading.
        if (letters.empty()) return false;
        if (first.empty()) first = letters;
        if (comma == std::string_view::npos) break;
        readings.remove_prefix(comma + 1);
    }
    codePoint = cp;
    return true;
}

}  // namespace

bool PinyinTable::add(uint32_t codePoint, std::string_view reading) {
    // Conversion looks at single UTF-16 code units: a character beyond them,
    // or a surrogate, can never be found.
    if (codePoint >= kCodeUnits || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return false;
    // The index is allocated with the first accepted character, so an empty index means an empty
    // table.
    if (m_index.empty()) m_index.assign(kCodeUnits, 0);
    if (m_index[codePoint] != 0) return false;
    // With "zhong" at offset 0 the entry is 5; "guo" after it gives 5 * 64 + 3 = 323. Readings of
    // 1 to 32 letters fit the 6 length bits and keep an entry from being 0, and the file size
    // limit keeps the shifted offset within 32 bits.
    m_index[codePoint] = static_cast<uint32_t>(m_pool.size() << kLengthBits) | static_cast<uint32_t>(reading.size());
    m_pool.append(reading);
    ++m_count;
    return true;
}

PinyinTable PinyinTable::parse(std::string_view text) {
    PinyinTable table;
    if (text.size() > kMaxFileBytes) return table;
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        const std::string_view line = trim(text.substr(0, nl));
        // A last line without a newline consumes the rest, which ends the loop.
        text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
        if (line.empty() || line.front() == '#') continue;
        uint32_t cp = 0;
        std::string_view first;
        if (parseLine(line, cp, first)) table.add(cp, first);
    }
    return table;
}

PinyinTable PinyinTable::load(const std::string& path, bool* ok) {
    if (ok) *ok = false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::string text;
    char buf[64 * 1024];
    // The last, shorter block makes read() fail, so gcount() decides whether there are still bytes
    // to keep.
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        text.append(buf, static_cast<std::size_t>(in.gcount()));
        if (text.size() > kMaxFileBytes) return {};
    }
    if (in.bad()) return {};
    // Set before parsing: a file that was read but holds no usable line still counts as ok.
    if (ok) *ok = true;
    return parse(text);
}

std::string_view PinyinTable::reading(char16_t unit) const {
    if (m_index.empty()) return {};
    const uint32_t e = m_index[unit];
    if (e == 0) return {};
    return std::string_view(m_pool).substr(e >> kLengthBits, e & ((1u << kLengthBits) - 1));
}

void PinyinTable::convert(const std::u16string& text, std::string& out) const {
    if (out.empty()) {
        convertInto(text.data(), text.size(), out);
        return;
    }
    // convertInto() clears its output, so text already in out needs a separate buffer.
    std::string tail;
    convertInto(text.data(), text.size(), tail);
    out += tail;
}

bool PinyinTable::convertInto(const char16_t* text, std::size_t size, std::string& out) const {
    out.clear();
    bool readings = false;
    const bool haveIndex = !m_index.empty();
    const char* pool = m_pool.data();
    for (std::size_t i = 0; i < size; ++i) {
        const char16_t u = text[i];
        const uint32_t e = haveIndex ? m_index[u] : 0;
        // The table is asked before the ASCII case, so an entry for an ASCII character takes
        // effect too.
        if (e != 0) {
            const uint32_t n = e & ((1u << kLengthBits) - 1);
            const char* r = pool + (e >> kLengthBits);
            // A reading counts when it is more than the character itself.
            if (!(n == 1 && u < 0x80 && r[0] == static_cast<char>(u))) readings = true;
            out.append(r, n);
        } else if (u < 0x80) {
            out += static_cast<char>(u);
        } else if (u >= 0xD800 && u <= 0xDBFF && i + 1 < size && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // For example D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600; the extra ++i then
            // skips the second half.
            platform::AppendUtf8(0x10000 + ((uint32_t{u} - 0xD800) << 10) + (uint32_t{text[i + 1]} - 0xDC00), out);
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            out += "\xEF\xBF\xBD";  // a lone surrogate: U+FFFD
        } else {
            platform::AppendUtf8(u, out);
        }
    }
    return readings;
}

// The pinyin table parser and the conversion on arbitrary bytes: the input is
// read as a table, and its bytes as UTF-16 code units are converted through
// that table and through the program's own one, always into valid UTF-8; the
// UTF-8 / UTF-16 conversions round-trip valid text.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "pinyintable.h"
#include "platform/utf16.h"
#include "vlbasics/chinesetopinyin.h"
#include "vlbasics/cstringhelper.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const PinyinTable table = PinyinTable::parse(text);

    std::u16string units(size / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i) {
        units[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    }
    std::string out;
    table.convert(units, out);
    // Every unit gives at least one byte and at most one reading.
    if (out.size() < units.size() || out.size() > units.size() * PinyinTable::kMaxReadingLetters) std::abort();
    for (char16_t u : units) {
        const std::string_view r = table.reading(u);
        if (r.size() > PinyinTable::kMaxReadingLetters) std::abort();
        for (char c : r) {
            if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) std::abort();
        }
    }
    const std::string viaProgram = chinesetopinyin::convert(units);
    if (viaProgram.size() < units.size()) std::abort();
    // Both conversions give valid UTF-8: decoding and encoding again keeps it.
    for (const std::string* s : {static_cast<const std::string*>(&out), &viaProgram}) {
        if (Velmora::CStringHelper::ws2s(Velmora::CStringHelper::s2ws(*s)) != *s) std::abort();
    }
    // Valid text survives the round trip through UTF-8.
    std::string utf8;
    if (platform::Utf16ToUtf8(units, utf8) && Velmora::CStringHelper::s2ws(utf8) != units) std::abort();
    // And the bytes themselves, read as UTF-8, always give valid UTF-16.
    const std::u16string decoded = Velmora::CStringHelper::s2ws(std::string(text));
    if (!platform::Utf16ToUtf8(decoded, utf8)) std::abort();
    return 0;
}

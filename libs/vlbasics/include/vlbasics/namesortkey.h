// The sort key of a person's display name, shared by the lists that order
// people by name: names without Chinese characters first, each group by the
// bytes of its pinyin form. Made once per name, then compared many times.
// Any thread: the pinyin table is only read.
#pragma once

#include <cstddef>
#include <string>

struct NameSortKey {
    // The pinyin form: each code unit with a reading becomes its reading,
    // every other character its UTF-8 form.
    std::string pinyin;
    // True when some code unit has a reading other than itself.
    bool readings = false;
    bool empty = true;

    static NameSortKey of(const char16_t* text, std::size_t size);
    static NameSortKey of(const std::u16string& text) { return of(text.data(), text.size()); }

    // Order of two keys whose empty-name handling the caller has already
    // done: a name without readings before one with; otherwise by the
    // unsigned bytes of the pinyin forms, a prefix first.
    static bool lessThan(const NameSortKey& a, const NameSortKey& b) {
        if (a.readings != b.readings) return !a.readings;
        return a.pinyin < b.pinyin;
    }
};

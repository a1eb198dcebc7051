/*
 * Builds a name's sort key from one conversion that yields both text and flag.
 */
#include "vlbasics/namesortkey.h"

#include "vlbasics/chinesetopinyin.h"

NameSortKey NameSortKey::of(const char16_t* text, std::size_t size) {
    NameSortKey key;
    key.empty = size == 0;
    key.readings = chinesetopinyin::convertInto(text, size, key.pinyin);
    return key;
}

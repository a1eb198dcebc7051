// Readers of the advertisement configuration ("ADConfig.xml", downloaded) and
// of the local list ("LocalADList.xml"). Both files carry each value as the
// UTF-8 text of a child element. Stateless; any thread.
#pragma once

#include <list>
#include <string>
#include <string_view>

#include "actions/admanager.h"

class AdConfigParser {
public:
    // Larger files are not read.
    static constexpr unsigned kMaxConfigBytes = 1u << 20;

    // The entries of the product's group, in group order, each with SaveName
    // = its Id in braces. False when the text does not parse or lacks
    // "ProductList", "AdList" or "AdGroup" under "Root".
    static bool Parse(std::string_view xml, const std::u16string& productId, std::list<ADEntry>& out);
    // Appends every "Ad" of "AdList"; false when there is none.
    static bool ParseLocalList(std::string_view xml, std::list<ADEntry>& out);
    // A plain name inside its folder: no separator, not "." or "..".
    static bool IsPlainFileName(const char16_t* name);
};

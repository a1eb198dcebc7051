// Texts whose last bytes are a UTF-8 sequence cut short, one for each kind of
// lead byte, and the whole sequence as the clean case. Readers of outside XML
// are fed them at the very end of a block of exactly the text's size.
#pragma once

#include <string>
#include <vector>

#include "support/pageendblock.h"

namespace cututf8 {

using support::PageEndBlock;

struct Tail {
    const char* what;
    std::string bytes;
    bool clean;
};

inline const std::vector<Tail>& Tails() {
    static const std::vector<Tail> tails = {
        {"two-byte lead alone", "\xC2", false},
        {"three-byte lead alone", "\xE2", false},
        {"three-byte lead and one more", "\xE2\x82", false},
        {"four-byte lead alone", "\xF0", false},
        {"four-byte lead and two more", "\xF0\x9F\x98", false},
        {"whole euro sign", "\xE2\x82\xAC", true},
    };
    return tails;
}

}  // namespace cututf8

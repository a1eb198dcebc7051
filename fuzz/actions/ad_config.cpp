// A downloaded advertisement configuration ("ADConfig.xml") and, through the
// same bytes, the local list ("LocalADList.xml").
#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <string_view>

#include "actions/adconfigparser.h"
#include "support/pageendblock.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The input ends where readable memory ends (then a NUL, as a received
    // text has): the system's XML parser is not instrumented, so a read past
    // the end is caught, every time, only by the protected page after it.
    const support::PageEndBlock block(std::string(reinterpret_cast<const char*>(data), size));
    if (block.data() == nullptr) return 0;
    const std::string_view text(block.data(), block.size());
    std::list<ADEntry> entries;
    AdConfigParser::Parse(text, u"KVS001", entries);
    size_t sum = 0;
    for (const ADEntry& e : entries) {
        sum += AdConfigParser::IsPlainFileName(e.SaveName) ? 1 : 0;
        for (const char16_t* p = e.Value; *p; ++p) sum += *p;
        for (const char* p = e.Name; *p; ++p) sum += static_cast<unsigned char>(*p);
    }
    std::list<ADEntry> local;
    AdConfigParser::ParseLocalList(text, local);
    for (const ADEntry& e : local)
        for (const char16_t* p = e.SaveName; *p; ++p) sum += *p;
    return sum == 0xFFFFFFFF ? 1 : 0;
}

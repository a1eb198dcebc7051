// A downloaded advertisement configuration ("ADConfig.xml") and, through the
// same bytes, the local list ("LocalADList.xml").
#include <cstddef>
#include <cstdint>
#include <list>
#include <string_view>

#include "actions/adconfigparser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The input's own block, exactly its size (libFuzzer and the replay
    // driver both allocate it so): a read past its end is caught every time.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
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

// Repeat rule text from a meeting reply: whatever Parse makes of it, the text
// Format writes for that record parses back to the same record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "rest/httpapimeetinginfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    HttpApiRepeatRule rule;
    rule.Parse(QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<int>(size)));
    HttpApiRepeatRule back;
    back.Parse(rule.Format());
    if (back != rule) std::abort();
    return 0;
}

// Repeat rule text from a meeting reply.
#include <cstddef>
#include <cstdint>

#include "rest/httpapimeetinginfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    HttpApiRepeatRule rule;
    rule.Parse(QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<int>(size)));
    return 0;
}

// Date-time text to seconds since 1970.
#pragma once

#include <cstdint>

class CVLtimeHelpert {
public:
    // "YYYY-MM-DD hh:mm:ss" read as UTC, whatever the machine's time zone.
    // Fields the text does not give stay zero.
    static int64_t parse2TimeStamp(const char* text);
};

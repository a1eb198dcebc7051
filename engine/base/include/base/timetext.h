// Date-time text "%d-%d-%d %d:%d:%d" (year-month-day hour:minute:second; the
// time part may be left out).
#pragma once

#include <cstdint>

#include "platform/wintypes.h"

// Clears `out` and reads the numbers; 1 when at least the date was read.
int StringToSystemTime(const char* text, SYSTEMTIME* out);

// The text's date and time as a FILETIME, without time-zone conversion; zero
// when the text does not parse or is not a valid date.
void StringToFileTime(const char* text, FILETIME* out);

// Seconds since 1970 of the text read as local standard time; 0 when the date
// is missing.
int64_t StringToTime64(const char* text);

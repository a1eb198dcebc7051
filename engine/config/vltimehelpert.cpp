#include "config/vltimehelpert.h"

#include <ctime>
#include <iomanip>
#include <locale>
#include <sstream>

int64_t CVLtimeHelpert::parse2TimeStamp(const char* text) {
    std::tm tm{};
    tm.tm_isdst = 0;
    std::istringstream in(text ? text : "");
    in.imbue(std::locale::classic());
    in >> std::get_time(&tm, "%Y-%m-%d %H:%M:%S");
    // Read as UTC directly rather than as local time with the offset taken
    // off again, which daylight saving would spoil.
    return static_cast<int64_t>(timegm(&tm));
}

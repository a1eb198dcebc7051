// The rows of the parameterized join tests. GoogleTest names a failing row by
// its PrintTo, found beside the row's type; all of them live here so that the
// program defines that name in one place.
#pragma once

#include <tinyxml.h>

#include <deque>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "platform/wintypes.h"

struct LoginCase {
    const char* name;
    std::string password;
    bool registered;
    std::function<bool(TiXmlElement&)> fault;
    std::string ending;
};

inline void PrintTo(const LoginCase& c, std::ostream* os) { *os << c.name; }

struct RoomListCase {
    const char* name;
    bool logIn;
    std::function<bool(TiXmlElement&)> fault;
    std::string ending;
};

inline void PrintTo(const RoomListCase& c, std::ostream* os) { *os << c.name; }

struct RegCase {
    const char* name;
    int result;
    std::optional<int> userId;
    std::string reported;
};

inline void PrintTo(const RegCase& c, std::ostream* os) { *os << c.name; }

struct SwitchFaultCase {
    const char* name;
    std::function<bool(TiXmlElement&)> fault;
    std::string ending;
};

inline void PrintTo(const SwitchFaultCase& c, std::ostream* os) { *os << c.name; }

struct PasswordCase {
    const char* name;
    std::deque<std::string> answers;
    int prompts;
    std::string ending;
};

inline void PrintTo(const PasswordCase& c, std::ostream* os) { *os << c.name; }

struct FrontRoadCase {
    const char* name;
    int loginFlag;
    DWORD knownRoomId;
};

inline void PrintTo(const FrontRoadCase& c, std::ostream* os) { *os << c.name; }

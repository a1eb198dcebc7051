// Hexadecimal fixtures for the cipher tests.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

// Reads two digits at a time. A lone last digit is ignored, so "ABC" gives the single byte AB, and
// stoul throws on a pair such as "GG".
inline std::vector<unsigned char> HexBytes(const std::string& hex) {
    std::vector<unsigned char> out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        out.push_back(static_cast<unsigned char>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    }
    return out;
}

inline std::string BytesHex(const unsigned char* data, size_t size) {
    std::string out;
    // Two digits and the NUL that snprintf adds.
    char buf[3];
    for (size_t i = 0; i < size; ++i) {
        std::snprintf(buf, sizeof(buf), "%02X", data[i]);
        out += buf;
    }
    return out;
}

inline std::string BytesHex(const std::vector<unsigned char>& data) { return BytesHex(data.data(), data.size()); }

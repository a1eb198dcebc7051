// Readers of the user-centre replies that go through the rapidjson check:
// each takes the parsed object, the key and the output, returns whether the
// key is there, and leaves the output alone when the key is missing or its
// value does not read. A "data" or element that is not an object reads as an
// object without members; negative or fractional 64-bit values read as
// missing. Also the escaping of user text put into hand-written JSON bodies.
// Free functions without state: any thread.
#pragma once

#include <rapidjson/document.h>

#include <cstdint>
#include <string>

namespace ucjson {

// The member's value, or null when `object` is not an object or lacks it.
const rapidjson::Value* Member(const rapidjson::Value& object, const char* key);
// `value` when it is an object, else an object without members.
const rapidjson::Value& AsObject(const rapidjson::Value& value);

// false 0, true 1, a whole non-negative number, or a text whose leading
// digits (after blanks) read as one without overflow.
bool ReadU64(const rapidjson::Value& object, const char* key, uint64_t& out);
bool ReadI64(const rapidjson::Value& object, const char* key, int64_t& out);
// An integer within int gives itself; anything else the low 32 bits of ReadU64.
bool ReadInt(const rapidjson::Value& object, const char* key, int& out);
// An integer within 32 bits unsigned gives itself; else the low 32 bits of ReadU64.
bool ReadUInt(const rapidjson::Value& object, const char* key, uint32_t& out);
// Only JSON true or false set the output.
bool ReadBool(const rapidjson::Value& object, const char* key, bool& out);
// Any number; a text whose start reads as a finite number.
bool ReadDouble(const rapidjson::Value& object, const char* key, double& out);
// Booleans as "true"/"false", strings as themselves, integers in decimal.
bool ReadText(const rapidjson::Value& object, const char* key, std::string& out);

// Conversions of one value as Qt's JSON value types make them, for the
// replies read that way: a value of another kind gives 0, empty or false.
int QtInt(const rapidjson::Value& value);
double QtDouble(const rapidjson::Value& value);
bool QtBool(const rapidjson::Value& value);
std::string QtString(const rapidjson::Value& value);

// The text with '"', '\\' and control characters escaped for a JSON string;
// every other byte unchanged.
std::string EscapeText(const std::string& text);

}  // namespace ucjson

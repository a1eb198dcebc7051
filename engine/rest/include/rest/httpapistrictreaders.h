// Readers of reply members for the actions that take numbers in any JSON
// kind (page envelopes and items of the meeting get reply, the meeting add
// reply). Each returns false and leaves the output alone when the key is
// missing; a value of a kind it cannot read also leaves the output alone.
// Free functions, no state: any thread.
#pragma once

#include <rapidjson/document.h>

#include <cstdint>

// false -> 0, true -> 1; a decimal text (leading blanks, an optional "+",
// leading digits, the rest ignored); a whole number from 0 up. Negative or
// fractional numbers, texts without digits or beyond the range read nothing.
bool ReadJsonMemberUInt64(const rapidjson::Value& object, const char* key, uint64_t& out);
// A JSON integer that fits gives itself; anything else the low 32 bits of
// what ReadJsonMemberUInt64 reads.
bool ReadJsonMemberInt(const rapidjson::Value& object, const char* key, int& out);
bool ReadJsonMemberUInt32(const rapidjson::Value& object, const char* key, uint32_t& out);
// Only JSON true and false set the output.
bool ReadJsonMemberBool(const rapidjson::Value& object, const char* key, bool& out);

// JSON helpers of the REST client. A reply is parsed once, with RapidJSON
// (iterative, so no recursion), and every check and reader works on that one
// value. Readers take the first member of a name; a member that is missing
// leaves the output alone. Free functions, no state: any thread.
#pragma once

#include <rapidjson/document.h>

#include <QString>
#include <cstdint>
#include <string>
#include <string_view>

// Deepest nesting of arrays and objects a reply may have.
constexpr int kMaxJsonDepth = 512;

// Cuts a reply to its outermost braces when it is longer than two characters
// and does not already begin with "{" and end with "}".
std::string TrimJsonText(const std::string& text);
QString TrimJsonText(const QString& text);

// Parses the trimmed text into `doc`. False for text that is not JSON, whose
// top level is neither an object nor an array, or that nests deeper than
// kMaxJsonDepth.
bool ParseReplyJson(std::string_view text, rapidjson::Document& doc);

// The first member `key` of an object, or null (also when `object` is not an object).
const rapidjson::Value* FindJsonMember(const rapidjson::Value& object, const char* key);

// The check of the authorised actions: parses `text` into `doc`; false with
// the reason in `message` when it is not JSON or its object has no "code".
// "message" of the reply goes into `message` (empty when not a string).
bool ValidateReplyEnvelope(rapidjson::Document& doc, std::string_view text, QString& message);

// The stricter check over a value the envelope check accepted: `code` is the
// "code" text read as the standard library's stoi does (leading digits), -3
// when it does not read; false unless "data" is present and the code is 0.
bool ValidateReplyData(const rapidjson::Value& doc, int& code, std::string& message);

// "code" of the reply as a whole decimal text; -3 when missing, not a string
// or not a number.
int ReplyResultCode(const rapidjson::Value& doc);

// Whole-text decimal conversions (blanks around allowed, an optional sign);
// false when the text is not one number or it does not fit.
bool ParseDecimalInt(const QString& text, int& out);
bool ParseDecimalUInt(const QString& text, uint32_t& out);
bool ParseDecimalInt64(const QString& text, int64_t& out);
bool ParseDecimalUInt64(const QString& text, uint64_t& out);

// One member as text: booleans as "true"/"false", strings as themselves,
// integers in decimal; other kinds leave `out` alone. True when present.
bool GetJsonMemberText(const rapidjson::Value& object, const std::string& key, std::string& out);
// One member's string value; empty for any other kind. True when present.
bool GetJsonMemberString(const rapidjson::Value& object, const char* key, QString& out);
// Members read as numbers or flags (strings as their text); when present the
// output is always written, 0 or false when the value does not read.
bool GetJsonMemberBool(const rapidjson::Value& object, const char* key, bool& out);
bool GetJsonMemberInt(const rapidjson::Value& object, const char* key, int& out);
bool GetJsonMemberUInt(const rapidjson::Value& object, const char* key, uint32_t& out);
bool GetJsonMemberUInt64(const rapidjson::Value& object, const char* key, uint64_t& out);
bool GetJsonMemberInt64(const rapidjson::Value& object, const char* key, int64_t& out);

// A JSON number that is a whole number within the int range.
bool JsonWholeInt(const rapidjson::Value& value, int& out);

// The value of "data" when it is an object, else an empty object.
const rapidjson::Value& ReplyDataObject(const rapidjson::Value& doc);

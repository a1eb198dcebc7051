/*
 * Turns REST reply text into a RapidJSON document and reads typed values out of it.
 * ParseReplyJson() trims, checks the nesting and parses; the two Validate functions then look for
 * the code, message and data members. The GetJsonMember functions return whether the key exists,
 * not whether its value was usable, and mostly give an empty or zero value for one that was not.
 * The decimal parsers beneath them take whole texts only and leave the output untouched on
 * failure.
 */
#include "rest/httpapijson.h"

#include <rapidjson/error/en.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "rest/resttrace.h"

namespace {

const char kConvertFailed[] = "response data convert json object failed.";
const char kNoCode[] = "response data not found json key:code.";
const char kNoData[] = "response data not found json key:data.";

// Cuts away what surrounds the outermost braces: x{"a":1}y has its first brace at 1 and its last
// at 7, so 7 characters from 1 remain. Text without such a pair comes back whole. For a
// string_view the result points into the same buffer.
template <class S>
S TrimBraces(const S& text, typename S::value_type open, typename S::value_type close) {
    const auto size = text.size();
    if (size <= 2) return text;
    if (text[0] == open && text[size - 1] == close) return text;
    const auto first = text.find(open);
    const auto last = text.rfind(close);
    if (first == S::npos || last == S::npos || first >= last) return text;
    return text.substr(first, last - first + 1);
}

// Nesting depth outside strings, stopping early once past the limit.
bool NestingWithin(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : text) {
        // Brackets inside strings do not count, so {"a":"[["} has depth 1. Whether the brackets
        // match is left to the parser.
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > limit) return false;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return true;
}

// One static object, so references to it stay valid after the caller's document is gone.
const rapidjson::Value& EmptyObject() {
    static const rapidjson::Value empty(rapidjson::kObjectType);
    return empty;
}

bool IsBlank(QChar c) { return c.isSpace(); }

// Sign and digits of a whole decimal text, blanks around allowed.
bool SplitDecimal(const QString& text, bool& negative, QString& digits) {
    int begin = 0;
    int end = text.size();
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
    negative = false;
    if (begin < end && (text[begin] == QLatin1Char('+') || text[begin] == QLatin1Char('-'))) {
        negative = text[begin] == QLatin1Char('-');
        ++begin;
    }
    // Nothing is left after blanks and sign, as with an empty text or a lone minus.
    if (begin == end) return false;
    // A blank or point between digits fails as well: " -42 " gives 42 and negative, while "4 2"
    // and "4.0" are refused.
    for (int i = begin; i < end; ++i) {
        if (text[i] < QLatin1Char('0') || text[i] > QLatin1Char('9')) return false;
    }
    digits = text.mid(begin, end - begin);
    return true;
}

bool DigitsToU64(const QString& digits, uint64_t& out) {
    uint64_t value = 0;
    for (QChar c : digits) {
        const uint64_t d = static_cast<uint64_t>(c.unicode() - '0');
        // Tested before multiplying, as the product could wrap. With 1844674407370955161 so far, a
        // next digit 5 just reaches UINT64_MAX and passes; for 6 the bound drops to
        // 1844674407370955160 and the text is refused.
        if (value > (UINT64_MAX - d) / 10) return false;
        value = value * 10 + d;
    }
    out = value;
    return true;
}

// A JSON number that is a whole number within the int range.
bool WholeInt(const rapidjson::Value& v, int& out) {
    if (v.IsInt()) {
        out = v.GetInt();
        return true;
    }
    if (v.IsDouble()) {
        const double d = v.GetDouble();
        // 5.0 is taken as 5, while 5.5 and 3e9 are not. The range test has to come before the
        // cast, which is undefined for a double that int cannot hold.
        if (std::isfinite(d) && d >= INT_MIN && d <= INT_MAX && std::floor(d) == d) {
            out = static_cast<int>(d);
            return true;
        }
    }
    return false;
}

}  // namespace

std::string TrimJsonText(const std::string& text) { return TrimBraces(text, '{', '}'); }

QString TrimJsonText(const QString& text) {
    const int size = text.size();
    if (size <= 2) return text;
    if (text.startsWith(QLatin1Char('{')) && text.endsWith(QLatin1Char('}'))) return text;
    const int first = text.indexOf(QLatin1Char('{'));
    const int last = text.lastIndexOf(QLatin1Char('}'));
    if (first < 0 || last < 0 || first >= last) return text;
    return text.mid(first, last - first + 1);
}

// On failure the document is set to null, so later member lookups on it find nothing. On success
// it holds its own copies of the strings, and the text may be released.
bool ParseReplyJson(std::string_view text, rapidjson::Document& doc) {
    const std::string_view trimmed = TrimBraces(text, '{', '}');
    // Checked ahead of the parse so that a deeply nested reply builds no document at all; the
    // iterative flag below also keeps the parser from recursing per level.
    if (!NestingWithin(trimmed, kMaxJsonDepth)) {
        RestTrace("REST reply nests deeper than %d levels; refused\n", kMaxJsonDepth);
        doc.SetNull();
        return false;
    }
    doc.Parse<rapidjson::kParseIterativeFlag>(trimmed.data(), trimmed.size());
    // A bare value such as 5 is valid JSON but is refused here.
    if (doc.HasParseError() || !(doc.IsObject() || doc.IsArray())) {
        doc.SetNull();
        return false;
    }
    return true;
}

// The pointer leads into the given object and holds only while that object is alive and unchanged.
const rapidjson::Value* FindJsonMember(const rapidjson::Value& object, const char* key) {
    if (!object.IsObject()) return nullptr;
    const auto it = object.FindMember(key);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

bool ValidateReplyEnvelope(rapidjson::Document& doc, std::string_view text, QString& message) {
    if (!ParseReplyJson(text, doc)) {
        message = QString::fromLatin1(kConvertFailed);
        return false;
    }
    // A message that is not a string empties the output, and a missing one leaves the caller's
    // text as it was. This runs before the code check, whose own text replaces it on failure.
    if (const rapidjson::Value* m = FindJsonMember(doc, "message"))
        message = m->IsString() ? QString::fromUtf8(m->GetString(), static_cast<int>(m->GetStringLength())) : QString();
    if (FindJsonMember(doc, "code") == nullptr) {
        message = QString::fromLatin1(kNoCode);
        return false;
    }
    return true;
}

// Returns true only if code is a string that reads as 0 and data is present. The code stays -3
// when it cannot be read: "0" gives 0, "12ab" gives 12, and a JSON number gives -3.
bool ValidateReplyData(const rapidjson::Value& doc, int& code, std::string& message) {
    code = -3;
    if (!doc.IsObject()) {
        message = kConvertFailed;
        return false;
    }
    GetJsonMemberText(doc, "message", message);
    const rapidjson::Value* c = FindJsonMember(doc, "code");
    if (c == nullptr) {
        message = kNoCode;
        return false;
    }
    // Leading blanks, a sign and the leading digits, as std::stoi reads them.
    bool converted = false;
    if (c->IsString()) {
        const std::string text(c->GetString(), c->GetStringLength());
        const char* start = text.c_str();
        char* end = nullptr;
        // strtol reports overflow through errno but does not reset it on success, so an old ERANGE
        // would spoil a good value.
        errno = 0;
        const long value = std::strtol(start, &end, 10);
        // long can be wider than int, so ERANGE alone would let 3000000000 through on some
        // platforms.
        if (end != start && errno != ERANGE && value >= INT_MIN && value <= INT_MAX) {
            code = static_cast<int>(value);
            converted = true;
        }
    }
    if (!converted) {
        // The code text itself is the service's, not a secret.
        RestTrace("Http api response data, convert code exception. code = '%s'\n",
                  c->IsString() ? std::string(c->GetString(), c->GetStringLength()).c_str() : "(not a string)");
        code = -3;
    }
    // Missing data overrides even a code of 0 and replaces the service's message.
    if (FindJsonMember(doc, "data") == nullptr) {
        code = -3;
        message = kNoData;
        return false;
    }
    return code == 0;
}

// Stricter than ValidateReplyData(): the whole text must be a number, so "12ab" gives -3 here. A
// code that is not a string reads as empty text and also gives -3.
int ReplyResultCode(const rapidjson::Value& doc) {
    QString text;
    GetJsonMemberString(doc, "code", text);
    int code = 0;
    return ParseDecimalInt(text, code) ? code : -3;
}

// Parses in 64 bits first and then narrows, so 2147483648 is refused instead of wrapping to a
// negative number.
bool ParseDecimalInt(const QString& text, int& out) {
    int64_t v = 0;
    if (!ParseDecimalInt64(text, v) || v < INT_MIN || v > INT_MAX) return false;
    out = static_cast<int>(v);
    return true;
}

bool ParseDecimalUInt(const QString& text, uint32_t& out) {
    uint64_t v = 0;
    if (!ParseDecimalUInt64(text, v) || v > UINT32_MAX) return false;
    out = static_cast<uint32_t>(v);
    return true;
}

bool ParseDecimalInt64(const QString& text, int64_t& out) {
    bool negative = false;
    QString digits;
    uint64_t magnitude = 0;
    if (!SplitDecimal(text, negative, digits) || !DigitsToU64(digits, magnitude)) return false;
    if (negative) {
        // The negative range reaches one further than the positive: -9223372036854775808 is valid,
        // yet its magnitude does not fit int64_t and cannot be negated there, so it is mapped to
        // INT64_MIN directly.
        if (magnitude > static_cast<uint64_t>(INT64_MAX) + 1) return false;
        out = magnitude == static_cast<uint64_t>(INT64_MAX) + 1 ? INT64_MIN : -static_cast<int64_t>(magnitude);
    } else {
        if (magnitude > static_cast<uint64_t>(INT64_MAX)) return false;
        out = static_cast<int64_t>(magnitude);
    }
    return true;
}

bool ParseDecimalUInt64(const QString& text, uint64_t& out) {
    bool negative = false;
    QString digits;
    uint64_t magnitude = 0;
    // A minus sign is refused outright, even in "-0".
    if (!SplitDecimal(text, negative, digits) || negative || !DigitsToU64(digits, magnitude)) return false;
    out = magnitude;
    return true;
}

// Booleans and integers are turned into text. For null, a fraction, an object or an array the
// result is still true but out keeps its earlier content, so callers should give it a starting
// value.
bool GetJsonMemberText(const rapidjson::Value& object, const std::string& key, std::string& out) {
    if (!object.IsObject()) return false;
    const auto it = object.FindMember(rapidjson::StringRef(key.data(), key.size()));
    if (it == object.MemberEnd()) return false;
    const rapidjson::Value& v = it->value;
    if (v.IsBool())
        out = v.GetBool() ? "true" : "false";
    else if (v.IsString())
        out.assign(v.GetString(), v.GetStringLength());
    else if (v.IsInt64())
        out = std::to_string(v.GetInt64());
    else if (v.IsUint64())
        out = std::to_string(v.GetUint64());
    return true;
}

bool GetJsonMemberString(const rapidjson::Value& object, const char* key, QString& out) {
    const rapidjson::Value* v = FindJsonMember(object, key);
    if (v == nullptr) return false;
    out = v->IsString() ? QString::fromUtf8(v->GetString(), static_cast<int>(v->GetStringLength())) : QString();
    return true;
}

// Only JSON true and the string "true" in any letter case read as true; the number 1 and the
// string "1" read as false.
bool GetJsonMemberBool(const rapidjson::Value& object, const char* key, bool& out) {
    const rapidjson::Value* v = FindJsonMember(object, key);
    if (v == nullptr) return false;
    if (v->IsString())
        out = QString::fromUtf8(v->GetString(), static_cast<int>(v->GetStringLength()))
                  .compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    else
        out = v->IsTrue();
    return true;
}

// Takes 7, 7.0 and "7" alike. A present but unusable value such as "7x" or 7.5 gives 0 with a true
// result; a missing key leaves out untouched.
bool GetJsonMemberInt(const rapidjson::Value& object, const char* key, int& out) {
    const rapidjson::Value* v = FindJsonMember(object, key);
    if (v == nullptr) return false;
    int value = 0;
    if (v->IsString()) {
        if (!ParseDecimalInt(QString::fromUtf8(v->GetString(), static_cast<int>(v->GetStringLength())), value))
            value = 0;
    } else if (!WholeInt(*v, value)) {
        value = 0;
    }
    out = value;
    return true;
}

bool GetJsonMemberUInt(const rapidjson::Value& object, const char* key, uint32_t& out) {
    const rapidjson::Value* v = FindJsonMember(object, key);
    if (v == nullptr) return false;
    uint32_t value = 0;
    if (v->IsString()) {
        if (!ParseDecimalUInt(QString::fromUtf8(v->GetString(), static_cast<int>(v->GetStringLength())), value))
            value = 0;
    } else {
        int whole = 0;
        value = WholeInt(*v, whole) ? static_cast<uint32_t>(whole) : 0;
    }
    out = value;
    return true;
}

bool GetJsonMemberUInt64(const rapidjson::Value& object, const char* key, uint64_t& out) {
    const rapidjson::Value* v = FindJsonMember(object, key);
    if (v == nullptr) return false;
    uint64_t value = 0;
    if (v->IsString()) {
        if (!ParseDecimalUInt64(QString::fromUtf8(v->GetString(), static_cast<int>(v->GetStringLength())), value))
            value = 0;
    } else if (v->IsUint64()) {
        value = v->GetUint64();
    } else if (v->IsNumber() && !v->IsInt64()) {
        // A fraction is dropped; a value below 0 or beyond the range reads as 0.
        const double d = v->GetDouble();
        // The bound is 2 to the power 64, since UINT64_MAX has no exact double and would round up
        // to it; hence strictly less. So 2.9 gives 2 and -0.5 gives 0. Negative integers do not
        // come this far and keep the 0 set above.
        value = (std::isfinite(d) && d >= 0 && d < 18446744073709551616.0) ? static_cast<uint64_t>(d) : 0;
    }
    out = value;
    return true;
}

bool GetJsonMemberInt64(const rapidjson::Value& object, const char* key, int64_t& out) {
    const rapidjson::Value* v = FindJsonMember(object, key);
    if (v == nullptr) return false;
    int64_t value = 0;
    if (v->IsString()) {
        if (!ParseDecimalInt64(QString::fromUtf8(v->GetString(), static_cast<int>(v->GetStringLength())), value))
            value = 0;
    } else if (v->IsInt64()) {
        // Integers above INT64_MAX match neither this branch nor the next and read as 0.
        value = v->GetInt64();
    } else if (v->IsNumber() && !v->IsUint64()) {
        const double d = v->GetDouble();
        // The lower bound is itself a valid int64_t and is included; the upper one is one past
        // INT64_MAX and is not.
        value = (std::isfinite(d) && d >= -9223372036854775808.0 && d < 9223372036854775808.0) ? static_cast<int64_t>(d)
                                                                                               : 0;
    }
    out = value;
    return true;
}

// Unlike GetJsonMemberInt(), this reports an unusable value with false and leaves out as it was.
bool JsonWholeInt(const rapidjson::Value& value, int& out) { return WholeInt(value, out); }

// Lets callers read members without a null check: if data is missing or not an object, lookups on
// the empty object simply find no key. Otherwise the reference points into doc and lasts no longer
// than it.
const rapidjson::Value& ReplyDataObject(const rapidjson::Value& doc) {
    const rapidjson::Value* data = FindJsonMember(doc, "data");
    return (data != nullptr && data->IsObject()) ? *data : EmptyObject();
}

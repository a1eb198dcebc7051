/*
 * Turns members of a parsed JSON object into C++ values, and text into JSON string content. The
 * Read functions look up the key first; the integer ones then rely on ValueToU64, which passes
 * strings on to TextToU64. The numeric and boolean readers return true even for a value they could
 * not convert, so the caller has to preset the output. The Qt functions take a value already
 * looked up and return a default instead.
 */
#include "rest/ucreplyreaders.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "rest/httpapijson.h"

namespace ucjson {

namespace {

// Stops at the first non-digit, so "12abc" gives 12, while "-5" and "" fail. The output is written
// only on success.
bool TextToU64(const rapidjson::Value& v, uint64_t& out) {
    const std::string text(v.GetString(), v.GetStringLength());
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    if (i < text.size() && text[i] == '+') ++i;
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
    uint64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const uint64_t d = static_cast<uint64_t>(text[i] - '0');
        // Tested before multiplying, since unsigned overflow would wrap silently: after
        // 1844674407370955161 a digit 5 still fits, a 6 is refused.
        if (value > (std::numeric_limits<uint64_t>::max() - d) / 10) return false;
        value = value * 10 + d;
    }
    out = value;
    return true;
}

bool ValueToU64(const rapidjson::Value& v, uint64_t& out) {
    if (v.IsBool()) {
        out = v.GetBool() ? 1 : 0;
        return true;
    }
    if (v.IsString()) return TextToU64(v, out);
    // False for negative numbers and for any number parsed as a double, so 5.0 is refused too.
    if (v.IsUint64()) {
        out = v.GetUint64();
        return true;
    }
    return false;
}

}  // namespace

const rapidjson::Value* Member(const rapidjson::Value& object, const char* key) { return FindJsonMember(object, key); }

const rapidjson::Value& AsObject(const rapidjson::Value& value) {
    // Static because a reference to it is returned and must outlive the call.
    static const rapidjson::Value empty(rapidjson::kObjectType);
    return value.IsObject() ? value : empty;
}

bool ReadU64(const rapidjson::Value& object, const char* key, uint64_t& out) {
    const rapidjson::Value* v = Member(object, key);
    if (v == nullptr) return false;
    ValueToU64(*v, out);
    return true;
}

bool ReadI64(const rapidjson::Value& object, const char* key, int64_t& out) {
    const rapidjson::Value* v = Member(object, key);
    if (v == nullptr) return false;
    uint64_t value = 0;
    // Values above the signed maximum wrap: the text "18446744073709551615" gives -1.
    if (ValueToU64(*v, value)) out = static_cast<int64_t>(value);
    return true;
}

bool ReadInt(const rapidjson::Value& object, const char* key, int& out) {
    const rapidjson::Value* v = Member(object, key);
    if (v == nullptr) return false;
    // Negative numbers must be caught here, as ValueToU64 refuses them: -5 is stored, but the text
    // "-5" leaves the output alone.
    if (v->IsInt()) {
        out = v->GetInt();
        return true;
    }
    uint64_t value = 0;
    // 4294967295 becomes -1 and 4294967296 becomes 0.
    if (ValueToU64(*v, value)) out = static_cast<int>(static_cast<uint32_t>(value));
    return true;
}

bool ReadUInt(const rapidjson::Value& object, const char* key, uint32_t& out) {
    const rapidjson::Value* v = Member(object, key);
    if (v == nullptr) return false;
    if (v->IsUint()) {
        out = v->GetUint();
        return true;
    }
    uint64_t value = 0;
    if (ValueToU64(*v, value)) out = static_cast<uint32_t>(value);
    return true;
}

bool ReadBool(const rapidjson::Value& object, const char* key, bool& out) {
    const rapidjson::Value* v = Member(object, key);
    if (v == nullptr) return false;
    if (v->IsBool()) out = v->GetBool();
    return true;
}

bool ReadDouble(const rapidjson::Value& object, const char* key, double& out) {
    const rapidjson::Value* v = Member(object, key);
    if (v == nullptr) return false;
    if (v->IsNumber()) {
        out = v->GetDouble();
    } else if (v->IsString()) {
        const std::string text(v->GetString(), v->GetStringLength());
        char* end = nullptr;
        // strtod never clears errno, so an old ERANGE would reject a good number.
        errno = 0;
        const double d = std::strtod(text.c_str(), &end);
        // An unmoved end pointer means nothing was parsed; isfinite drops "inf" and "nan", which
        // strtod accepts.
        if (end != text.c_str() && errno != ERANGE && std::isfinite(d)) out = d;
    }
    return true;
}

bool ReadText(const rapidjson::Value& object, const char* key, std::string& out) {
    return GetJsonMemberText(object, key, out);
}

int QtInt(const rapidjson::Value& value) {
    if (!value.IsNumber()) return 0;
    const double d = value.GetDouble();
    // Must precede the cast, which is undefined for a double outside int.
    if (!std::isfinite(d) || d < -2147483648.0 || d > 2147483647.0) return 0;
    const int whole = static_cast<int>(d);
    // 3.0 gives 3, 3.5 gives 0.
    return static_cast<double>(whole) == d ? whole : 0;
}

double QtDouble(const rapidjson::Value& value) { return value.IsNumber() ? value.GetDouble() : 0.0; }

bool QtBool(const rapidjson::Value& value) { return value.IsBool() && value.GetBool(); }

std::string QtString(const rapidjson::Value& value) {
    return value.IsString() ? std::string(value.GetString(), value.GetStringLength()) : std::string();
}

std::string EscapeText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // With a signed char, UTF-8 bytes would be negative and pass the control character test
        // below.
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            char buffer[8];
            std::snprintf(buffer, sizeof(buffer), "\\u%04x", u);
            out += buffer;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace ucjson

/*
 * Reads JSON members into fixed-width integers and bools, accepting bools, digit texts and whole
 * doubles for the integers. The readers return whether the key exists, not whether its value could
 * be converted: an unusable value returns true and leaves out unchanged, so callers should set a
 * default beforehand.
 */
#include "rest/httpapistrictreaders.h"

#include <cctype>
#include <cmath>

#include "rest/httpapijson.h"

namespace {

// The standard text-to-unsigned conversion, without its wrap of negative
// texts: leading blanks, an optional plus, the leading digits.
bool TextToUInt64(const char* text, size_t size, uint64_t& out) {
    size_t i = 0;
    while (i < size && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i < size && text[i] == '+') ++i;
    const size_t first = i;
    uint64_t value = 0;
    for (; i < size && text[i] >= '0' && text[i] <= '9'; ++i) {
        const uint64_t digit = static_cast<uint64_t>(text[i] - '0');
        // Tests for overflow before multiplying. With value 1844674407370955161 a digit of 5 just
        // reaches the maximum and passes, while 6 lowers the limit to 1844674407370955160 and
        // fails.
        if (value > (UINT64_MAX - digit) / 10) return false;
        value = value * 10 + digit;
    }
    if (i == first) return false;
    out = value;
    return true;
}

bool ValueToUInt64(const rapidjson::Value& v, uint64_t& out) {
    if (v.IsBool()) {
        out = v.GetBool() ? 1 : 0;
        return true;
    }
    if (v.IsString()) return TextToUInt64(v.GetString(), v.GetStringLength(), out);
    if (v.IsUint64()) {
        out = v.GetUint64();
        return true;
    }
    if (v.IsDouble()) {
        const double d = v.GetDouble();
        // Fractions are refused, so 3.0 gives 3 but 3.5 fails. The upper bound is 2^64, from which
        // the cast would be undefined.
        if (!std::isfinite(d) || d < 0 || d >= 18446744073709551616.0 || std::floor(d) != d) return false;
        out = static_cast<uint64_t>(d);
        return true;
    }
    return false;
}

}  // namespace

bool ReadJsonMemberUInt64(const rapidjson::Value& object, const char* key, uint64_t& out) {
    const rapidjson::Value* v = FindJsonMember(object, key);
    if (v == nullptr) return false;
    ValueToUInt64(*v, out);
    return true;
}

bool ReadJsonMemberInt(const rapidjson::Value& object, const char* key, int& out) {
    const rapidjson::Value* v = FindJsonMember(object, key);
    if (v == nullptr) return false;
    // Negative numbers are accepted only here, as ValueToUInt64 refuses them.
    if (v->IsInt()) {
        out = v->GetInt();
        return true;
    }
    uint64_t wide = 0;
    // Keeps the low 32 bits, so 4294967295 is stored as -1.
    if (ValueToUInt64(*v, wide)) out = static_cast<int>(static_cast<uint32_t>(wide));
    return true;
}

bool ReadJsonMemberUInt32(const rapidjson::Value& object, const char* key, uint32_t& out) {
    const rapidjson::Value* v = FindJsonMember(object, key);
    if (v == nullptr) return false;
    if (v->IsUint()) {
        out = v->GetUint();
        return true;
    }
    uint64_t wide = 0;
    if (ValueToUInt64(*v, wide)) out = static_cast<uint32_t>(wide);
    return true;
}

bool ReadJsonMemberBool(const rapidjson::Value& object, const char* key, bool& out) {
    const rapidjson::Value* v = FindJsonMember(object, key);
    if (v == nullptr) return false;
    if (v->IsBool()) out = v->GetBool();
    return true;
}

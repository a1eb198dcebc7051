/*
 * Converts GUIDs to and from the braced text form, such as {00000000-0000-0000-0000-000000000000}.
 * Writing uses upper-case digits; reading takes either case but demands the exact layout.
 */
#include "platform/comguid.h"

namespace platform {

namespace {

constexpr char16_t kHex[] = u"0123456789ABCDEF";

int hexValue(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// Reads `digits` hexadecimal digits at text[pos].
bool readHex(const char16_t* text, int pos, int digits, uint32_t* out) {
    uint32_t v = 0;
    for (int i = 0; i < digits; ++i) {
        int h = hexValue(text[pos + i]);
        if (h < 0) return false;
        v = (v << 4) | static_cast<uint32_t>(h);
    }
    *out = v;
    return true;
}

}  // namespace

int StringFromGUID2(const GUID& guid, char16_t* out, int size) {
    // 38 characters and the terminating NUL; the returned count includes the NUL.
    if (!out || size < 39) return 0;
    int n = 0;
    auto put = [&](uint32_t v, int digits) {
        // Takes the highest digit first and keeps leading zeros: 0xAB with 4 digits becomes 00AB.
        for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out[n++] = kHex[(v >> shift) & 0xF];
    };
    out[n++] = u'{';
    put(guid.Data1, 8);
    out[n++] = u'-';
    put(guid.Data2, 4);
    out[n++] = u'-';
    put(guid.Data3, 4);
    out[n++] = u'-';
    // The first two bytes of Data4 form a group of their own, the other six the last group.
    put(guid.Data4[0], 2);
    put(guid.Data4[1], 2);
    out[n++] = u'-';
    for (int i = 2; i < 8; ++i) put(guid.Data4[i], 2);
    out[n++] = u'}';
    out[n++] = 0;
    return n;
}

HRESULT CLSIDFromString(const char16_t* text, GUID* out) {
    if (!out) return E_INVALIDARG;
    // Null text is accepted as GUID_NULL, while an empty string fails at the opening brace.
    if (!text) {
        *out = GUID_NULL;
        return S_OK;
    }
    GUID g{};
    uint32_t v = 0;
    // Layout positions of the braced form; every character is checked before
    // the next is read, so a short text stops at its NUL.
    auto at = [&](int pos, char16_t c) { return text[pos] == c; };
    // The && chain stops at the first mismatch, which is what keeps later positions from being
    // read past the end of the text.
    bool ok = at(0, u'{') && readHex(text, 1, 8, &g.Data1) && at(9, u'-');
    if (ok && (ok = readHex(text, 10, 4, &v))) g.Data2 = static_cast<uint16_t>(v);
    ok = ok && at(14, u'-');
    if (ok && (ok = readHex(text, 15, 4, &v))) g.Data3 = static_cast<uint16_t>(v);
    ok = ok && at(19, u'-');
    for (int i = 0; ok && i < 2; ++i) {
        if ((ok = readHex(text, 20 + 2 * i, 2, &v))) g.Data4[i] = static_cast<uint8_t>(v);
    }
    ok = ok && at(24, u'-');
    for (int i = 0; ok && i < 6; ++i) {
        if ((ok = readHex(text, 25 + 2 * i, 2, &v))) g.Data4[2 + i] = static_cast<uint8_t>(v);
    }
    // Requiring the NUL at 38 rejects text that goes on after the closing brace.
    ok = ok && at(37, u'}') && at(38, 0);
    if (!ok) {
        *out = GUID_NULL;
        return CO_E_CLASSSTRING;
    }
    *out = g;
    return S_OK;
}

}  // namespace platform

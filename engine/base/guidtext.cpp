/*
 * Converts between GUID structures and their braced hexadecimal text, going through UTF-16 for
 * parsing because the platform call takes wide text.
 */
#include "base/guidtext.h"

#include <cstdio>

#include "base/textconv.h"
#include "platform/comguid.h"

HRESULT StringToGuid(const char* text, GUID* out) {
    if (!text || !out) return E_INVALIDARG;
    char16_t wide[64];
    if (AnsiToWide(text, wide, 64) == 0) return E_OUTOFMEMORY;
    return platform::CLSIDFromString(wide, out);
}

int GuidToString(const GUID* guid, char* buffer, int size) {
    // The text is 32 digits, 4 hyphens and 2 braces, 38 characters, so 39 bytes are needed with
    // the NUL.
    if (!guid || !buffer || size < 39) return 0;
    std::snprintf(buffer, static_cast<size_t>(size), "{%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}",
                  static_cast<unsigned>(guid->Data1), guid->Data2, guid->Data3, guid->Data4[0], guid->Data4[1],
                  guid->Data4[2], guid->Data4[3], guid->Data4[4], guid->Data4[5], guid->Data4[6], guid->Data4[7]);
    return 38;
}

// GUIDs as text. GuidToString writes the lower-case braced form; the XML
// helpers store the upper-case COM form (platform::StringFromGUID2).
#pragma once

#include "platform/wintypes.h"

// E_INVALIDARG for a null argument, E_OUTOFMEMORY when the text does not fit
// 64 UTF-16 units with its NULs, else the result of reading the braced form.
HRESULT StringToGuid(const char* text, GUID* out);

// "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}" (38 characters); returns 38, or 0
// when the buffer is null or smaller than 39 bytes.
int GuidToString(const GUID* guid, char* buffer, int size);

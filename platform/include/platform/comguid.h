// GUID text in the COM form: "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}",
// upper-case hexadecimal, 38 characters.
#pragma once

#include "platform/wintypes.h"

namespace platform {

// Writes the braced upper-case form into `out` (at least 39 units); returns
// the units written including the NUL (39), or 0 when `size` is too small.
int StringFromGUID2(const GUID& guid, char16_t* out, int size);

// Reads the braced form (hexadecimal of either case). S_OK, or
// CO_E_CLASSSTRING with *out cleared when the text is not a GUID. A null text
// gives GUID_NULL and S_OK; a null out gives E_INVALIDARG.
HRESULT CLSIDFromString(const char16_t* text, GUID* out);

}  // namespace platform

// The 32-bit unsigned number of the document panels' signals.
#pragma once

#include <cstdint>

using FS_UINT32 = uint32_t;

// The byte strings the link tests build, send and compare.
#pragma once

#include <cstdint>
#include <vector>

using Bytes = std::vector<uint8_t>;

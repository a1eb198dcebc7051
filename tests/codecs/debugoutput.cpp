// The codecs write their diagnostics as debugger output, which reaches
// standard error only with VELMORA_DEBUG_OUTPUT set; the cases read those
// lines there. Set before main, ahead of the first line written.
#include <stdlib.h>

namespace {
[[maybe_unused]] const int g_debugOutput = setenv("VELMORA_DEBUG_OUTPUT", "1", 1);
}  // namespace

/*
 * Passes a failed SDK status and its source position to the trace output.
 */
#include "hwdiag.h"

#include <cstdio>

#include "codectrace.h"

namespace hwcodec {

void ReportError(mfxStatus status, const char* source, int line) {
    CodecTrace("\nReturn on error: error code %d,\t%s\t%d\n\n", static_cast<int>(status), source, line);
}

}  // namespace hwcodec

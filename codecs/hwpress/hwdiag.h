// Diagnostics of the hardware codec plug-ins: every line goes to standard
// output as UTF-8 through the narrow print functions (a stream's orientation
// is fixed at its first use, so narrow and wide prints cannot share it).
#pragma once

#include <mfx/mfxdefs.h>

namespace hwcodec {

// "\nReturn on error: error code %d,\t%s\t%d\n\n" with the status, the
// source name and the source line.
void ReportError(mfxStatus status, const char* source, int line);

}  // namespace hwcodec

// Writes the error line and returns the status from the calling function
// when it is negative.
#define HW_CHECK_RESULT(status, source)                         \
    do {                                                        \
        const mfxStatus hwSts_ = (status);                      \
        if (hwSts_ < MFX_ERR_NONE) {                            \
            ::hwcodec::ReportError(hwSts_, (source), __LINE__); \
            return hwSts_;                                      \
        }                                                       \
    } while (0)

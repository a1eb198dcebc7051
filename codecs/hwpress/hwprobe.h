// The hardware probe both hardware plug-ins run on every count request:
// a session on the hardware (implementation 4, then 2), closed again.
#pragma once

#include "mfxsession.h"

namespace hwcodec {

// 2 when a hardware session opens, else 0; writes one line saying which.
int ProbeHardware(const MfxSessionFactory& factory);
int ProbeHardware();

}  // namespace hwcodec

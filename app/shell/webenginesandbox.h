// The browser engine's sandbox cannot start for the root user: the engine
// would end the whole program at its first page. Run as root, the sandbox is
// turned off, with a warning in the log, before the web module loads;
// everyone else keeps it.
//
// Thread: the UI thread, before the first web page.
#pragma once

#include <sys/types.h>

namespace WebEngineSandbox {

// Turns the sandbox off when `effectiveUser` is root and nobody has decided
// already (QTWEBENGINE_DISABLE_SANDBOX unset). True when it was turned off
// here.
bool prepare(uid_t effectiveUser);

}  // namespace WebEngineSandbox

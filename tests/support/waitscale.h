// Bounds of waits for other threads and local servers. Instrumented builds
// (AddressSanitizer) run several times slower, so their bounds are longer; a
// hang still fails.
#pragma once

namespace testsupport {

#if defined(__SANITIZE_ADDRESS__)
constexpr int kWaitScale = 5;
#else
constexpr int kWaitScale = 1;
#endif

}  // namespace testsupport

// The wait of the device service tests: the local device server answers
// within ten seconds.
#pragma once

#include <functional>

#include "../support/eventwait.h"

inline bool waitFor(const std::function<bool()>& done) { return testsupport::WaitUntil(done, 10000); }

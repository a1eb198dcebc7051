// The wait of the home-road tests: runs the event loop until `pred` holds or
// the bound passes (longer under sanitizers); false on the bound.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <functional>

#include "../support/waitscale.h"

namespace roadtest {

constexpr int kWaitMs = 20000 * testsupport::kWaitScale;

inline bool WaitUntil(const std::function<bool()>& pred) {
    QElapsedTimer timer;
    timer.start();
    while (!pred()) {
        if (timer.elapsed() > kWaitMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

}  // namespace roadtest

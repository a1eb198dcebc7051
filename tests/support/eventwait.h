// Runs the event loop until `pred` holds or `ms` pass (by default the bound
// of a local-server road, longer under sanitizers); false on the bound.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <functional>

#include "waitscale.h"

namespace testsupport {

constexpr int kRoadWaitMs = 20000 * kWaitScale;

inline bool WaitUntil(const std::function<bool()>& pred, int ms = kRoadWaitMs) {
    QElapsedTimer timer;
    timer.start();
    while (!pred()) {
        if (timer.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

}  // namespace testsupport

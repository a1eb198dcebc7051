// The one wait of the tests: runs the event loop until `pred` holds or `ms`
// pass (by default the bound of a local-server road, longer under
// sanitizers); false on the bound. Between looks the thread sleeps in the
// event loop until an event arrives, and at least every kLookMs, so that a
// condition changed by another thread without an event is seen too: a long
// wait costs no processor time.
#pragma once

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QTimer>
#include <functional>

#include "waitscale.h"

namespace testsupport {

constexpr int kRoadWaitMs = 20000 * kWaitScale;
constexpr int kLookMs = 5;

inline bool WaitUntil(const std::function<bool()>& pred, int ms = kRoadWaitMs) {
    if (pred()) return true;
    const QDeadlineTimer deadline(ms);
    if (QAbstractEventDispatcher::instance() == nullptr) {
        // No event loop in this thread: look every few milliseconds.
        while (!pred()) {
            if (deadline.hasExpired()) return false;
            QThread::msleep(kLookMs);
        }
        return true;
    }
    QTimer look;  // wakes the loop for conditions that change without an event
    look.start(kLookMs);
    while (!pred()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Runs the deletions that deleteLater() asked for outside an event loop, and
// what they post in turn.
inline void FlushDeferredDeletes() {
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

}  // namespace testsupport

// VL_ASSERT_UI_THREAD(): the first line of a service entry that must run on
// the user-interface thread (the application object's). Without an
// application object (unit tests of a single service) any thread passes.
//
// In a debug build a call from another thread stops the program at the call.
// In a release build it is written to the log once per call site, with the
// function's name, and the program goes on: a user never loses a meeting to
// the check, and the log still names the caller of a race that would
// otherwise surface later as a crash far from its cause. The check is a
// thread-local read and a compare, cheap enough for per-frame entries.
//
// Thread: any.
#pragma once

#include <QCoreApplication>
#include <QThread>
#include <QtGlobal>
#include <atomic>

namespace vl {

inline bool onUiThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app == nullptr || QThread::currentThread() == app->thread();
}

}  // namespace vl

#ifdef QT_NO_DEBUG
#define VL_ASSERT_UI_THREAD()                                        \
    do {                                                             \
        static std::atomic<bool> vlUiThreadReported{false};          \
        if (!vl::onUiThread() && !vlUiThreadReported.exchange(true)) \
            qWarning("%s: called off the UI thread", Q_FUNC_INFO);   \
    } while (false)
#else
#define VL_ASSERT_UI_THREAD() Q_ASSERT_X(vl::onUiThread(), Q_FUNC_INFO, "called off the UI thread")
#endif

// What the message-path benchmarks share: one QCoreApplication per process,
// whichever benchmark asks first, and the calling thread's CPU time.
#pragma once

#include <time.h>

#include <QCoreApplication>

namespace benchcore {

inline QCoreApplication* App(const char* name) {
    static int argc = 1;
    static char* argv[] = {const_cast<char*>(name), nullptr};
    static QCoreApplication* a =
        QCoreApplication::instance() ? QCoreApplication::instance() : new QCoreApplication(argc, argv);
    return a;
}

inline double ThreadCpuNs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e9 + static_cast<double>(ts.tv_nsec);
}

}  // namespace benchcore

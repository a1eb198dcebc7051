// Runs a handler later on the Qt thread, as the main program's marshal does
// with the reports of the engine and the plug-ins.
#pragma once

#include <QCoreApplication>
#include <QMetaObject>

namespace testsupport {

inline void PostToUi(void (*handler)(void*), void* param) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [handler, param] { handler(param); }, Qt::QueuedConnection);
}

}  // namespace testsupport

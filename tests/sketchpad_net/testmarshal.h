// The main program's marshal: the handler runs later on the Qt thread.
#pragma once

#include <QCoreApplication>
#include <QMetaObject>

inline void PostToTestThread(void (*handler)(void*), void* message) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [handler, message] { handler(message); }, Qt::QueuedConnection);
}

// Runs the processor's reports on the Qt UI thread, as the engine's marshal does.
#pragma once

#include <QCoreApplication>
#include <QMetaObject>

#include "conference/uimarshal.h"

inline void PostToUi(MsgHandler handler, void* param) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [handler, param] { handler(param); }, Qt::QueuedConnection);
}

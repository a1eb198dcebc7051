// Runs a handler later on the Qt thread, as the main program's marshal does
// with the reports of the engine and the plug-ins.
#pragma once

#include <QCoreApplication>
#include <QMetaObject>

#include "platform/msghandler.h"

namespace testsupport {

inline void PostToUi(MsgHandler* handler, void* param) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [handler, param] { handler->HandleMessage(param); }, Qt::QueuedConnection);
}

}  // namespace testsupport

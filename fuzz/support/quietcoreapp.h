// The one QCoreApplication of a fuzz target whose code wants an event loop's
// objects, made at the first input, with Qt's and protobuf's messages
// silenced so that the run's output is the fuzzer's alone.
#pragma once

#include <google/protobuf/stubs/logging.h>

#include <QCoreApplication>

inline void QuietCoreApp(const char* name) {
    static int argc = 1;
    static char* argv[] = {const_cast<char*>(name), nullptr};
    static QCoreApplication* app = [] {
        auto* made = new QCoreApplication(argc, argv);
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        google::protobuf::SetLogHandler(nullptr);
        return made;
    }();
    (void)app;
}

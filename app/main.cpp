// The main program: one instance per user, crash reports, the application
// object, and an orderly shutdown also on SIGTERM and SIGINT.
#include <QCoreApplication>
#include <memory>

#include "qml/qmlresources.h"
#include "shell/crashhandler.h"
#include "shell/logrouter.h"
#include "top/quitsignals.h"
#include "top/velmoraapp.h"
#include "upgrade/startrunthread.h"
#include "widgetkit/runguard.h"

int main(int argc, char** argv) {
    auto guard = std::make_unique<RunGuard>(QStringLiteral("{EAC91550-EB06-462d-81B9-456F13FBDDA3}"));
    if (!guard->tryToRun()) return 0;

    installCrashHandler();
    // Info lines go to the log file only; warnings also to the terminal.
    // Debug lines are off unless asked for (shell/logcategories.h); the debug
    // switch turns on those of every library (not the hot paths' trace) and
    // sends them to the terminal too. QT_LOGGING_RULES still overrides it.
    const bool debugOutput = qEnvironmentVariableIsSet("VELMORA_DEBUG_OUTPUT");
    if (debugOutput) LogRouter::enableDebugLines();
    LogRouter::install(LogRouter::traceLogSink(), LogRouter::stderrSink(), debugOutput);
    // Web pages share GL contexts with the windows; this must precede the
    // application object. The web engine itself is loaded only with the
    // first page that needs it.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts, true);
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);

    initQmlResources();
    auto startThread = std::make_unique<StartRunThread>();
    auto app = std::make_unique<VelmoraApp>(argc, argv);
    startThread->start(QThread::InheritPriority);
    QuitSignals::watch(app.get());

    int rc = -1;
    if (app->init()) rc = QApplication::exec();
    startThread->wait();
    uninstallCrashHandler();
    app.reset();
    startThread.reset();
    guard.reset();
    LogRouter::uninstall();
    return rc;
}

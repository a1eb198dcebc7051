// The main program: one instance per user, crash reports, the application
// object, and an orderly shutdown also on SIGTERM and SIGINT.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <memory>

#include "shell/crashhandler.h"
#include "shell/qmlresources.h"
#include "shell/velmoraapp.h"
#include "shell/vlsignaler.h"
#include "upgrade/startrunthread.h"
#include "widgetkit/runguard.h"

namespace {

int g_quitPipe[2] = {-1, -1};

void onQuitSignal(int) {
    const char byte = 1;
    const ssize_t ignored = write(g_quitPipe[1], &byte, 1);
    (void)ignored;
}

// SIGTERM and SIGINT become the user's quit request on the UI thread, so the
// configuration is saved and everything is released in order.
void watchQuitSignals(QObject* owner) {
    if (pipe2(g_quitPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    auto* notifier = new QSocketNotifier(g_quitPipe[0], QSocketNotifier::Read, owner);
    QObject::connect(notifier, &QSocketNotifier::activated, owner, [] {
        char buf[16];
        while (read(g_quitPipe[0], buf, sizeof buf) > 0) {
        }
        emit VLSignaler::getInstance()->sig_system_userQuitApp();
    });
    struct sigaction action {};
    action.sa_handler = &onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    auto guard = std::make_unique<RunGuard>(QStringLiteral("{EAC91550-EB06-462d-81B9-456F13FBDDA3}"));
    if (!guard->tryToRun()) return 0;

    installCrashHandler();
    // Web pages share GL contexts with the windows; this must precede the
    // application object. The web engine itself is loaded only with the
    // first page that needs it.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts, true);
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);

    initQmlResources();
    auto startThread = std::make_unique<StartRunThread>();
    auto app = std::make_unique<VelmoraApp>(argc, argv);
    startThread->start(QThread::InheritPriority);
    watchQuitSignals(app.get());

    int rc = -1;
    if (app->init()) rc = QApplication::exec();
    startThread->wait();
    uninstallCrashHandler();
    app.reset();
    startThread.reset();
    guard.reset();
    return rc;
}

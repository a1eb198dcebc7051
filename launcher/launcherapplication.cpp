/*
 * Connects the start step to the real services and ends the process after it. The constructor
 * stores the argument and sets a timer; once exec() runs the event loop, start() fills the hooks,
 * runs LauncherStart to its end and quits. callClient() serves as the hand-over hook.
 */
#include "launcherapplication.h"

#include <QDebug>
#include <QFile>
#include <QProcess>
#include <QTimer>

#include "cinstallertrailer.h"
#include "cupdateclientthread.h"
#include "launcherlog.h"
#include "launcherstart.h"
#include "linkhandover.h"
#include "widgetkit/runguard.h"

LauncherApplication::LauncherApplication(int& argc, char** argv, int argumentIndex, RunGuard* guard)
    : QCoreApplication(argc, argv), m_guard(guard) {
    // The index may lie past the end: started without arguments, argc is 1, index 1 fails the test
    // and the argument stays empty.
    if (argumentIndex >= 0 && argumentIndex < argc) m_startArgument = QByteArray(argv[argumentIndex]);
    // Through the timer, start() runs inside the event loop, where its quit() takes effect; before
    // exec() it would be lost.
    QTimer::singleShot(50, this, &LauncherApplication::start);
}

void LauncherApplication::start() {
    LauncherStart::Hooks hooks;
    hooks.isAnotherRunning = [this] { return m_guard != nullptr && m_guard->isAnotherRunning(); };
    hooks.completeUpdates = [](const QString& folder) {
        CUpdateClientThread thread;
        thread.setSearchPath(folder);
        thread.start(QThread::InheritPriority);
        // Blocks until the update has ended, since the local thread object must not be destroyed
        // while it runs; its result is not asked for.
        thread.wait();
    };
    hooks.readTrailer = [](const QString& path, QByteArray& value) {
        std::string out;
        if (!CInstallerTrailer().getStartArgument(QFile::encodeName(path).toStdString(), out)) return false;
        value = QByteArray(out.data(), static_cast<int>(out.size()));
        return true;
    };
    hooks.handOver = [this](const QByteArray& startArgument) { callClient(startArgument); };
    hooks.startClient = [](const QString& program, const QByteArray& startArgument) {
        if (!QProcess::startDetached(program, {QString::fromLocal8Bit(startArgument)}))
            qCWarning(lcLauncher) << "the main program could not be started";
    };
    // Without a guard the main program counts as not running, but staged
    // files are only touched when a guard says it is stopped.
    if (m_guard == nullptr) hooks.completeUpdates = [](const QString&) {};
    LauncherStart(QCoreApplication::applicationDirPath(), hooks).run(m_startArgument);
    quit();
}

void LauncherApplication::callClient(const QByteArray& startArgument) { LinkHandOver().handOver(startArgument); }

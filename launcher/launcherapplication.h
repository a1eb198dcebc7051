// LauncherApplication: the launcher's application object. It keeps the
// start argument (the program argument at the given index, as bytes) and,
// 50 ms after it was made, runs the start step and quits. It has no window
// (a core application: it also runs where no display is reachable) and links
// arrive as program arguments.
//
// Thread: the main thread.
#pragma once

#include <QByteArray>
#include <QCoreApplication>

class RunGuard;

class LauncherApplication : public QCoreApplication {
    Q_OBJECT
public:
    LauncherApplication(int& argc, char** argv, int argumentIndex, RunGuard* guard);

    QByteArray startArgument() const { return m_startArgument; }
    void start();
    // Hands the running main program the start argument (see LinkHandOver).
    void callClient(const QByteArray& startArgument);

private:
    RunGuard* m_guard;
    QByteArray m_startArgument;
};

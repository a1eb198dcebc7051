// LauncherStart: the launcher's one start step, over hooks so that each
// branch can be driven alone. In order: staged updates are completed while
// the main program is not running; the start argument is taken from an
// installer's trailer when it holds "InstalledRun <path>"; then the running
// main program is handed the argument, or the main program is started with it
// as its one argument. The guard is asked before the update and again after
// it; the second answer decides.
//
// Thread: the launcher's main thread.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

class LauncherStart {
public:
    static constexpr const char* kInstalledRunMarker = "InstalledRun ";
    static constexpr const char* kClientName = "Velmora";

    struct Hooks {
        std::function<bool()> isAnotherRunning;
        // Completes the staged updates under the folder; returns when done.
        std::function<void(const QString& folder)> completeUpdates;
        // The trailer's value of an installer file; false when it has none.
        std::function<bool(const QString& path, QByteArray& value)> readTrailer;
        std::function<void(const QByteArray& startArgument)> handOver;
        std::function<void(const QString& program, const QByteArray& startArgument)> startClient;
    };

    // folder: the launcher's own folder (absolute).
    LauncherStart(QString folder, Hooks hooks) : m_folder(std::move(folder)), m_hooks(std::move(hooks)) {}

    // The start argument an argument gives: unchanged, or, after the marker,
    // the named installer's trailer value (empty when it has none).
    QByteArray startArgumentOf(const QByteArray& argument) const;
    void run(const QByteArray& argument);

private:
    QString m_folder;
    Hooks m_hooks;
};

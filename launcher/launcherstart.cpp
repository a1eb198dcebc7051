/*
 * Decides what one launch does, acting on the outside through the hooks. run() lets staged updates
 * complete if the main program is stopped, has startArgumentOf() turn the raw argument into the
 * real one, then hands it over or starts the main program. The update and the trailer read both
 * come before the second question, so its answer is fresh when acted on.
 */
#include "launcherstart.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "launcherlog.h"

QByteArray LauncherStart::startArgumentOf(const QByteArray& argument) const {
    const int marker = argument.indexOf(kInstalledRunMarker);
    if (marker < 0) return argument;
    // For "InstalledRun /tmp/a" the marker is at 0 and 13 bytes long, so the path is "/tmp/a";
    // text ahead of a later marker is dropped.
    const QByteArray path = argument.mid(marker + static_cast<int>(qstrlen(kInstalledRunMarker)));
    if (path.isEmpty()) return QByteArray();
    // Made absolute against the folder the launcher was started in.
    const QString absolute = QFileInfo(QFile::decodeName(path)).absoluteFilePath();
    QByteArray value;
    if (!m_hooks.readTrailer(absolute, value)) {
        qCDebug(lcLauncher) << "the installer file holds no start argument";
        return QByteArray();
    }
    return value;
}

void LauncherStart::run(const QByteArray& argument) {
    qCInfo(lcLauncher) << "application start";
    qCDebug(lcLauncher) << "client thread search path :" << m_folder;
    if (!m_hooks.isAnotherRunning()) {
        m_hooks.completeUpdates(m_folder);
    } else {
        qCDebug(lcLauncher) << "the main program runs: staged updates wait for a later start";
    }
    const QByteArray startArgument = startArgumentOf(argument);
    if (m_hooks.isAnotherRunning()) {
        qCDebug(lcLauncher) << "call client.";
        // An empty argument is not sent, though startClient below gets it as it is.
        if (!startArgument.isEmpty()) m_hooks.handOver(startArgument);
        qCDebug(lcLauncher) << "quit.";
        return;
    }
    // The main program beside the launcher, never one found on PATH.
    m_hooks.startClient(QDir(m_folder).filePath(QString::fromLatin1(kClientName)), startArgument);
}

/*
 * Clears old installers out of one folder in a single pass, away from the caller's thread.
 */
#include "upgrade/startrunthread.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

StartRunThread::StartRunThread(QObject* parent) : QThread(parent) {}

void StartRunThread::run() {
    const QString folder =
        m_folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) : m_folder;
    // An empty path would make QDir stand for the working directory, whose files would then be
    // deleted.
    if (folder.isEmpty()) return;
    QDir dir(folder);
    if (!dir.exists()) return;
    // Name filters ignore case unless QDir::CaseSensitive is given.
    const QFileInfoList files =
        dir.entryInfoList({"*.run", "*.exe", "*.dmg"}, QDir::Files | QDir::NoSymLinks, QDir::Unsorted);
    // A file that cannot be removed is skipped without notice.
    for (const QFileInfo& f : files) QFile::remove(f.absoluteFilePath());
}

#include "upgrade/startrunthread.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

StartRunThread::StartRunThread(QObject* parent) : QThread(parent) {}

void StartRunThread::run() {
    const QString folder =
        m_folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) : m_folder;
    if (folder.isEmpty()) return;
    QDir dir(folder);
    // Plain files only: a link or folder named like an installer is left alone.
    const QFileInfoList files = dir.entryInfoList({"*.exe", "*.dmg"}, QDir::Files | QDir::NoSymLinks | QDir::Hidden);
    for (const QFileInfo& f : files) QFile::remove(f.absoluteFilePath());
}

#include "actions/admanager.h"

#include <QDir>
#include <QStandardPaths>

CADManager::~CADManager() = default;

int CADManager::Init() {
    QString base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (base.isEmpty()) base = QDir::homePath();
    const QString folder = QDir(base).filePath(QStringLiteral("AD"));
    QDir().mkpath(folder);
    m_folder = folder.toStdString();
    m_listPath = QDir(folder).filePath(QStringLiteral("LocalADList.xml")).toStdString();
    return 1;
}

void CADManager::ReleaseForNoWait() { m_items.clear(); }

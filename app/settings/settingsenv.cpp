#include "settings/settingsenv.h"

#include "shell/velmoraapp.h"

namespace {
IConfDataContainer* g_container = nullptr;
}

IConfDataContainer* SettingsEnv::container() {
    return g_container != nullptr ? g_container : VelmoraApp::dataContainer();
}

void SettingsEnv::setContainer(IConfDataContainer* container) { g_container = container; }

QString SettingsEnv::localPath(const QUrl& url) { return url.isLocalFile() ? url.toLocalFile() : QString(); }

QUrl SettingsEnv::folderUrl(const QString& path) { return path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path); }

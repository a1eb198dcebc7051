#include "settings/settingsenv.h"

#include "shell/appservices.h"

namespace {
IConfDataContainer* g_container = nullptr;
CMeetingManager* g_manager = nullptr;
}  // namespace

IConfDataContainer* SettingsEnv::container() {
    return g_container != nullptr ? g_container : AppServices::dataContainer();
}

void SettingsEnv::setContainer(IConfDataContainer* container) { g_container = container; }

CMeetingManager* SettingsEnv::meetingManager() {
    return g_manager != nullptr ? g_manager : AppServices::meetingManager();
}

void SettingsEnv::setMeetingManager(CMeetingManager* manager) { g_manager = manager; }

QString SettingsEnv::localPath(const QUrl& url) { return url.isLocalFile() ? url.toLocalFile() : QString(); }

QUrl SettingsEnv::folderUrl(const QString& path) { return path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path); }

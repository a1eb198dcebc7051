/*
 * Hands out the test override when one is set and otherwise asks the application on every call, so
 * callers see a container or controller that appears or goes away later.
 */
#include "settings/settingsenv.h"

#include "shell/coreservices.h"
#include "shell/meetingside.h"

namespace {
// Neither pointer is owned; whoever sets one must clear it before destroying the object.
IConfDataContainer* g_container = nullptr;
MeetingController* g_manager = nullptr;
}  // namespace

IConfDataContainer* SettingsEnv::container() {
    return g_container != nullptr ? g_container : CoreServices::dataContainer();
}

void SettingsEnv::setContainer(IConfDataContainer* container) { g_container = container; }

MeetingController* SettingsEnv::meetingManager() {
    return g_manager != nullptr ? g_manager : MeetingSide::meetingManager();
}

void SettingsEnv::setMeetingManager(MeetingController* manager) { g_manager = manager; }

QString SettingsEnv::localPath(const QUrl& url) { return url.isLocalFile() ? url.toLocalFile() : QString(); }

// An empty path gives an empty URL instead of a file URL without a path.
QUrl SettingsEnv::folderUrl(const QString& path) { return path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path); }

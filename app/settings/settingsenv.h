// SettingsEnv: what the settings objects take from the application: the
// conference data container (configuration, user right, local user, message
// writer, screen-share host) and the meeting controller. Tests put their own
// in place.
//
// Thread: the UI thread.
#pragma once

#include <QString>
#include <QUrl>

class IConfDataContainer;
class MeetingController;

class SettingsEnv {
public:
    // The override, else the application's container (null without one).
    static IConfDataContainer* container();
    // Null restores the application's own.
    static void setContainer(IConfDataContainer* container);
    // The override, else the application's meeting controller (null
    // without one).
    static MeetingController* meetingManager();
    // Null restores the application's own.
    static void setMeetingManager(MeetingController* manager);

    // A folder dialog's answer as a local path (empty for anything but a
    // local file URL), and a local path as the URL a folder dialog starts in.
    static QString localPath(const QUrl& url);
    static QUrl folderUrl(const QString& path);
};

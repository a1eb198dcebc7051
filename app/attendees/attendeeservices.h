// AttendeeServices: what the attendee widgets reach outside themselves - the
// meeting container, the object whose signals carry the participants'
// changes (the meeting controller), texts, and the Bramble meeting flag.
// Tests put a container and a signal source of their own in place.
//
// Thread: the UI thread.
#pragma once

#include <QString>
#include <string>

#include "platform/wintypes.h"

class IConfDataContainer;
class QObject;
struct RoomUserInfo;

class AttendeeServices {
public:
    // The test's container when one is set, else the application's; may be null.
    static IConfDataContainer* container();
    static void setContainer(IConfDataContainer* container);
    // The test's signal source when one is set, else the meeting controller.
    static QObject* meetingSignals();
    static void setMeetingSignals(QObject* source);

    // Connects source's signal to receiver's slot (SIGNAL()/SLOT() texts); the
    // source is handed out as a bare QObject, so the names are checked only
    // here. A source without that signal logs a warning naming the signal and
    // the source and gives false; the widget still works without the signal.
    static bool connectIfPresent(QObject* source, const char* signal, QObject* receiver, const char* slot);

    static QString text(const char* key, const QString& defaultText);
    // The whole text, however long (no byte limit).
    static QString fromWide(const std::u16string& text);
    // A name for a button or check box: '&' shown as itself, not as a shortcut.
    static QString plainButtonText(const QString& text);

    static bool isR7Meeting();
    // Records of the local user / of userId; false when there is no container
    // or no such user.
    static bool localUser(RoomUserInfo& out);
    static bool user(DWORD userId, RoomUserInfo& out);
    static bool localIsHost();
};

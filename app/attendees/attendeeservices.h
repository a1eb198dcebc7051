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
class MeetingController;
struct RoomUserInfo;

class AttendeeServices {
public:
    // The test's container when one is set, else the application's; may be null.
    static IConfDataContainer* container();
    static void setContainer(IConfDataContainer* container);
    // The test's signal source when one is set, else the meeting controller;
    // may be null.
    static MeetingController* meetingSignals();
    static void setMeetingSignals(MeetingController* source);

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

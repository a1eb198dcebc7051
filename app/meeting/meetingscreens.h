// MeetingScreens: the screen geometry the meeting window sizes itself by:
// the primary screen and the available desktop area. Tests set their own.
//
// Thread: the UI thread.
#pragma once

#include <QRect>

class MeetingScreens {
public:
    static QRect primaryGeometry();
    static QRect availableGeometry();
    // Null rectangles restore the desktop's own.
    static void setOverride(const QRect& primary, const QRect& available);
};

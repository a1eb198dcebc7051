// MeetingScreens: the desktop's screens as the meeting sees them: their
// count, full geometries and the primary one, and the primary screen's
// available area the meeting window sizes itself by. Tests set their own.
//
// Thread: the UI thread.
#pragma once

#include <QRect>
#include <QVector>

class MeetingScreens {
public:
    static QRect primaryGeometry();
    static QRect availableGeometry();
    // Null rectangles restore the desktop's own.
    static void setOverride(const QRect& primary, const QRect& available);

    // The screens, 0 to count() - 1, and the index of the primary one.
    static int count();
    static QRect geometry(int index);
    static int primaryIndex();
    // A list of screens (full geometries) and the primary's index; an empty
    // list restores the desktop's own.
    static void setScreensOverride(const QVector<QRect>& screens, int primary);
    // Screen `index`'s device pixel ratio (1 for an index naming no screen).
    static qreal devicePixelRatio(int index);
    // Ratios for the overriding list, by index; missing ones read 1.
    static void setRatiosOverride(const QVector<qreal>& ratios);
};

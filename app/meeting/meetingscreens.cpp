/*
 * Each query takes the override rectangle when one is set, then the primary screen, and last a
 * fixed 1024 by 768 rectangle, so callers get a usable size even with no screen attached.
 */
#include "meeting/meetingscreens.h"

#include <QGuiApplication>
#include <QScreen>

namespace {
QRect g_primary;
QRect g_available;
}  // namespace

QRect MeetingScreens::primaryGeometry() {
    if (!g_primary.isNull()) return g_primary;
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

QRect MeetingScreens::availableGeometry() {
    if (!g_available.isNull()) return g_available;
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

void MeetingScreens::setOverride(const QRect& primary, const QRect& available) {
    g_primary = primary;
    g_available = available;
}

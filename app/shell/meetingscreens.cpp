/*
 * Answers questions about screens from override values when they are set and otherwise asks Qt
 * afresh on each call, so nothing about the real desktop is cached. The overrides are independent
 * globals: one pair of rectangles, one screen list with its primary index, and one list of ratios.
 */
#include "shell/meetingscreens.h"

#include <QGuiApplication>
#include <QScreen>

namespace {
QRect g_primary;
QRect g_available;
QVector<QRect> g_screens;
int g_primaryIndex = 0;
QVector<qreal> g_ratios;
}  // namespace

QRect MeetingScreens::primaryGeometry() {
    // The explicit rectangle wins over the screen list, and the list over the desktop.
    if (!g_primary.isNull()) return g_primary;
    if (!g_screens.isEmpty()) return geometry(primaryIndex());
    QScreen* screen = QGuiApplication::primaryScreen();
    // Without any screen a 1024 by 768 area stands in, so callers still get a usable size.
    return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

QRect MeetingScreens::availableGeometry() {
    // The overriding screen list plays no part here; only setOverride() changes this answer.
    if (!g_available.isNull()) return g_available;
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

void MeetingScreens::setOverride(const QRect& primary, const QRect& available) {
    g_primary = primary;
    g_available = available;
}

int MeetingScreens::count() {
    if (!g_screens.isEmpty()) return g_screens.size();
    return QGuiApplication::screens().size();
}

QRect MeetingScreens::geometry(int index) {
    if (!g_screens.isEmpty()) return index >= 0 && index < g_screens.size() ? g_screens[index] : QRect();
    const QList<QScreen*> screens = QGuiApplication::screens();
    return index >= 0 && index < screens.size() ? screens[index]->geometry() : QRect();
}

int MeetingScreens::primaryIndex() {
    if (!g_screens.isEmpty()) return g_primaryIndex;
    const int index = QGuiApplication::screens().indexOf(QGuiApplication::primaryScreen());
    // indexOf() gives -1 when there is no primary screen; 0 is then returned, which geometry()
    // still checks against the list.
    return index < 0 ? 0 : index;
}

void MeetingScreens::setScreensOverride(const QVector<QRect>& screens, int primary) {
    g_screens = screens;
    g_primaryIndex = primary;
}

qreal MeetingScreens::devicePixelRatio(int index) {
    // The ratios count only while a screen list is set. With two screens and the single ratio 2.0,
    // index 0 reads 2.0 and index 1 reads 1.0.
    if (!g_screens.isEmpty()) return index >= 0 && index < g_ratios.size() ? g_ratios[index] : 1.0;
    const QList<QScreen*> screens = QGuiApplication::screens();
    return index >= 0 && index < screens.size() ? screens[index]->devicePixelRatio() : 1.0;
}

void MeetingScreens::setRatiosOverride(const QVector<qreal>& ratios) { g_ratios = ratios; }

/*
 * Keeps one unowned pointer to the current meeting window; clearCurrent ignores a window that
 * another has already replaced.
 */
#include "shell/imeetingwindow.h"

namespace {
IMeetingWindow* g_currentMeetingWindow = nullptr;
}

IMeetingWindow* IMeetingWindow::current() { return g_currentMeetingWindow; }

void IMeetingWindow::setCurrent(IMeetingWindow* window) { g_currentMeetingWindow = window; }

void IMeetingWindow::clearCurrent(IMeetingWindow* window) {
    if (g_currentMeetingWindow == window) g_currentMeetingWindow = nullptr;
}

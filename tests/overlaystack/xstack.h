// What the X server shows at a point: the viewable top-level window that is
// highest in the stacking order there (shapes respected), and whether a
// window of ours is that window or inside it (a window manager's frame).
// Asked on a connection of its own, so it sees what the server sees.
#pragma once

#include <QPoint>
#include <QString>
#include <initializer_list>

class QWidget;

namespace xstack {

// Opens the display of $DISPLAY; false without one.
bool open();
void close();

// The top-level window (a child of the root) that receives a click at p.
unsigned long topAt(const QPoint& p);
// True when the widget's window is `top` or lies inside it.
bool contains(unsigned long top, const QWidget* widget);
// The widget that a click at p reaches, among `candidates`: its name for a
// failure message, "another window" otherwise.
QString nameAt(const QPoint& p, std::initializer_list<const QWidget*> candidates);

// Whether a window manager runs (it names itself on the root window).
bool windowManagerRuns();

// Names the widget's window (not shown yet) a desktop for the window manager:
// kept in the bottom layer whatever its size or focus.
void markDesktop(QWidget* widget);

// A real click (XTEST through xdotool), seen by the window manager too.
bool click(const QPoint& p);
// A real press, move and release: a stroke.
bool drag(const QPoint& from, const QPoint& to);

}  // namespace xstack

// Whether windows can be see-through. A translucent frameless window needs a
// compositing manager; on an X display without one (Xvfb, a bare window
// manager) its clear pixels show black, over whatever lies beneath. There
// such windows paint opaque instead: every translucent window, widget or QML,
// asks here.
//
// Thread: the UI thread.
#pragma once

#include <QColor>
#include <functional>
#include <optional>

class QPainter;
class QWidget;

namespace VlTranslucency {

// True where clear pixels show what lies beneath: on X11 while a compositing
// manager runs, on every other platform (offscreen included).
bool available();
// Replaces the answer of available() (tests); an empty value restores it.
void setAvailableForTest(std::optional<bool> value);

// Makes `window` (a top-level widget) translucent where that works, else
// opaque, filled with `opaque`.
void apply(QWidget* window, const QColor& opaque);

// For a window that draws only lines on a clear background (an outline, a
// frame): where translucency does not work, the window is cut down to what
// `draw` paints (drawn in colour 1 on a bitmap of the window's size), so
// what lies beneath still shows; where it works, any such cut is removed.
void shapeToDrawing(QWidget* window, const std::function<void(QPainter&)>& draw);

// The colour a window's clear background takes: `translucent` where that
// works, else `opaque`.
QColor backgroundColor(const QColor& translucent, const QColor& opaque);

}  // namespace VlTranslucency

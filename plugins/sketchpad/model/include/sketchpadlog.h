// The whiteboard plug-in's log category, "velmora.sketchpad": warnings and
// info lines on, debug lines off unless asked for
// (QT_LOGGING_RULES="velmora.sketchpad.debug=true"). Its layers are static
// libraries linked into the one module, so the category lives here, where
// each of them finds it.
#pragma once

#include <QLoggingCategory>

inline const QLoggingCategory& lcSketchpad() {
    static const QLoggingCategory category("velmora.sketchpad", QtInfoMsg);
    return category;
}

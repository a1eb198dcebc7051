// The log category of the starter, "velmora.launcher": warnings and info
// lines on, debug lines off unless asked for
// (QT_LOGGING_RULES="velmora.launcher.debug=true").
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcLauncher)

/*
 * Defines the log category that the launcher's other sources write to.
 */
#include "launcherlog.h"

Q_LOGGING_CATEGORY(lcLauncher, "velmora.launcher", QtInfoMsg)

// The category of the per-operation progress lines ("call sort", a list
// refresh, the device-meeting probe) that hot paths write many times a
// second. Off by default, so they are neither formatted nor written; turn
// them on with QT_LOGGING_RULES="velmora.trace.debug=true". Other lines go
// to their library's category (shell/logcategories.h).
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(velmoraTrace)

// The category of the per-operation progress lines ("call sort", a list
// refresh, the device-meeting probe) that hot paths write many times a
// second. Off by default, so they are neither formatted nor written; turn
// them on with QT_LOGGING_RULES="velmora.trace.debug=true". Misuse and error
// lines stay on the default debug output.
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(velmoraTrace)

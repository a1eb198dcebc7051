// The log category of velmoraqml (see shell/logcategories.h).
#include "shell/logcategories.h"

Q_LOGGING_CATEGORY(lcQml, "velmora.qml", QtInfoMsg)

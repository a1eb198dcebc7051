// The log category of velmorashell (see shell/logcategories.h).
#include "shell/logcategories.h"

Q_LOGGING_CATEGORY(lcShell, "velmora.shell", QtInfoMsg)

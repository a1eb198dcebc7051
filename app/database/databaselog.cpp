// The log category of velmoradatabase (see shell/logcategories.h).
#include "shell/logcategories.h"

Q_LOGGING_CATEGORY(lcDatabase, "velmora.database", QtInfoMsg)

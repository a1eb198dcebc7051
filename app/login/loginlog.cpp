// The log category of velmoralogin (see shell/logcategories.h).
#include "shell/logcategories.h"

Q_LOGGING_CATEGORY(lcLogin, "velmora.login", QtInfoMsg)

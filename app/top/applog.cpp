// The log category of velmoraapp (see shell/logcategories.h).
#include "shell/logcategories.h"

Q_LOGGING_CATEGORY(lcApp, "velmora.app", QtInfoMsg)

// The log category of velmorahome (see shell/logcategories.h).
#include "shell/logcategories.h"

Q_LOGGING_CATEGORY(lcHome, "velmora.home", QtInfoMsg)

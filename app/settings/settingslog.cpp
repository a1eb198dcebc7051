// The log category of velmorasettings (see shell/logcategories.h).
#include "shell/logcategories.h"

Q_LOGGING_CATEGORY(lcSettings, "velmora.settings", QtInfoMsg)

// The log category of velmoraupgrade (see shell/logcategories.h).
#include "shell/logcategories.h"

Q_LOGGING_CATEGORY(lcUpgrade, "velmora.upgrade", QtInfoMsg)

// The log category of velmoraim (see shell/logcategories.h).
#include "shell/logcategories.h"

Q_LOGGING_CATEGORY(lcIm, "velmora.im", QtInfoMsg)

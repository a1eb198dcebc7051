// The log category of velmoravideo (see shell/logcategories.h).
#include "shell/logcategories.h"

Q_LOGGING_CATEGORY(lcVideo, "velmora.video", QtInfoMsg)

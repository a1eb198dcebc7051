// The log category of velmorameeting (see shell/logcategories.h).
#include "shell/logcategories.h"

Q_LOGGING_CATEGORY(lcMeeting, "velmora.meeting", QtInfoMsg)

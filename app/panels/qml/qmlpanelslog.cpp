// The log category of velmoraqmlpanels (see shell/logcategories.h).
#include "shell/logcategories.h"

Q_LOGGING_CATEGORY(lcQmlPanels, "velmora.qmlpanels", QtInfoMsg)

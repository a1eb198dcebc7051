// The log category of velmorawidgets (see shell/logcategories.h).
#include "shell/logcategories.h"

Q_LOGGING_CATEGORY(lcWidgets, "velmora.widgets", QtInfoMsg)

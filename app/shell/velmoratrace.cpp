/*
 * Defines the velmora.trace category, with info as its default lowest level.
 */
#include "shell/velmoratrace.h"

Q_LOGGING_CATEGORY(velmoraTrace, "velmora.trace", QtInfoMsg)

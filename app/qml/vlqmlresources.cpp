#include "qml/vlqmlresources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initControlsResource() { Q_INIT_RESOURCE(controls); }

void initVlQmlResources() { initControlsResource(); }

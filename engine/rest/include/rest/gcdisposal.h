// How the collector frees what it was handed: a QObject (a REST action among
// them) is deleted on the thread that owns it, by its event loop, since its
// destructor must not run beside the owner's use of it; anything else is
// deleted at once. Called from the collector thread; ownership passes here.
#pragma once

#include "config/velmoragcdata.h"

void DisposeGcData(VelmoraGcData* object);

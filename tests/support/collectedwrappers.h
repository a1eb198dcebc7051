// Frees the wrappers a test collector took in place of the application's.
// QObject wrappers go through deleteLater, so the deferred deletions are run
// here: after the last event loop of a suite nothing else would run them.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <vector>

#include "config/velmoragcdata.h"
#include "rest/gcdisposal.h"

namespace testgc {

inline void DisposeCollected(std::vector<VelmoraGcData*>& collected) {
    for (VelmoraGcData* data : collected) DisposeGcData(data);
    collected.clear();
    if (QCoreApplication::instance() != nullptr) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace testgc

/*
 * Destroys an object by the route its type needs: QObjects through deleteLater(), others at once.
 */
#include "rest/gcdisposal.h"

#include <QObject>
#include <memory>

void DisposeGcData(VelmoraGcData* object) {
    if (object == nullptr) return;
    if (QObject* qobject = dynamic_cast<QObject*>(object)) {
        qobject->deleteLater();
        return;
    }
    std::unique_ptr<VelmoraGcData> owned(object);
}

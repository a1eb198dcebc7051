#include "widgets/widgetsqml.h"

#include "shell/qmlregistry.h"
#include "widgets/vltranslucency.h"

void registerWidgetsQml(QmlRegistry& registry) {
    // Whether clear window pixels show what lies beneath (see VlWindow).
    registry.value("O_vlTranslucent", [] { return QVariant(VlTranslucency::available()); });
}

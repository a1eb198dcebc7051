/*
 * Registers two compiled-in resource collections so that their ":/" paths resolve.
 */
#include "shell/qmlresources.h"

#include <QtGlobal>

// Must stay outside namespaces: the macro declares a global function.
void initQmlResources() {
    Q_INIT_RESOURCE(controls);
    Q_INIT_RESOURCE(windows);
}

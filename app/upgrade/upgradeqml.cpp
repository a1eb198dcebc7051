/*
 * Publishes VlIntercomWinMgr to the QML registry twice, as a singleton and as a property.
 */
#include "upgrade/upgradeqml.h"

#include "shell/qmlregistry.h"
#include "upgrade/vlintercomwinmgr.h"

void registerUpgradeQml(QmlRegistry& registry) {
    registry.singleton<VlIntercomWinMgr>("VlIntercomWinMgr");
    registry.property<VlIntercomWinMgr>("O_vlIntercomWinMgr");
}

/*
 * Registers the screen picker with the QML registry: its view-model as a type, its manager as a
 * singleton and a property.
 */
#include "tools/toolsqml.h"

#include "shell/qmlregistry.h"
#include "tools/chosesharingscreenimpl.h"
#include "tools/vlchosesharingscreenmgr.h"

void registerToolsQml(QmlRegistry& registry) {
    registry.type<ChoseSharingScreenImpl>("ChoseSharingScreenImpl");
    registry.singleton<VlChoseSharingScreenMgr>("VlChoseSharingScreenMgr");
    registry.property<VlChoseSharingScreenMgr>("O_ChoseShringScreenMgr");
}

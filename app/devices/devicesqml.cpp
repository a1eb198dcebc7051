/*
 * Enters the device windows' classes in the QML registry: four as types, three managers as
 * singletons, and the same three managers again as properties under names starting with O_. QML
 * finds them by these strings, so a changed name must be changed in the QML that uses it too.
 */
#include "devices/devicesqml.h"

#include "devices/addbrambledeviceimpl.h"
#include "devices/brambledeviceimpl.h"
#include "devices/brambledevicemgr.h"
#include "devices/bramblemodel.h"
#include "devices/bramblemodeldata.h"
#include "devices/vladdbrambledevicewinmgr.h"
#include "devices/vlbrambledevicewinmgr.h"
#include "shell/qmlregistry.h"

void registerDevicesQml(QmlRegistry& registry) {
    registry.type<AddBrambleDeviceImpl>("AddBrambleDeviceImpl");
    registry.type<BrambleDeviceImpl>("BrambleDeviceImpl");
    registry.type<BrambleModel>("BrambleModel");
    registry.type<BrambleModelData>("BrambleModelData");
    registry.singleton<VlAddBrambleDeviceWinMgr>("VlAddBrambleDeviceWinMgr");
    registry.singleton<VlBrambleDeviceWinMgr>("VlBrambleDeviceWinMgr");
    registry.singleton<BrambleDeviceMgr>("BrambleDeviceMgr");
    registry.property<BrambleDeviceMgr>("O_BrambleDeviceMgr");
    registry.property<VlAddBrambleDeviceWinMgr>("O_vlAddBrambleDeviceWinMgr");
    registry.property<VlBrambleDeviceWinMgr>("O_vlBrambleDeviceWinMgr");
}

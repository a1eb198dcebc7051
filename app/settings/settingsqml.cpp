/*
 * Hands the settings classes to the QML registry in one pass, together with the names QML
 * documents use for them. Page objects and list models go in as types, while the system settings
 * manager goes in as a singleton and as a property.
 */
#include "settings/settingsqml.h"

#include "settings/audiosettingimpl.h"
#include "settings/devinfomodel.h"
#include "settings/meetingsettingimpl.h"
#include "settings/messagesettingimpl.h"
#include "settings/normalsettingimpl.h"
#include "settings/phonecallcountrymodel.h"
#include "settings/phonecallcountrymodeldata.h"
#include "settings/phonecallimpl.h"
#include "settings/phonecallphonenummodel.h"
#include "settings/r7zoomimpl.h"
#include "settings/recordsettingimpl.h"
#include "settings/sharesettingimpl.h"
#include "settings/systemnavigationmodel.h"
#include "settings/systemsettingimpl.h"
#include "settings/videosettingimpl.h"
#include "settings/vlsystemsettingmgr.h"
#include "settings/vlvideopreviewimpl.h"
#include "shell/qmlregistry.h"

// The registry is used only during the call and no pointer to it is kept. The header only declares
// QmlRegistry, so callers do not pull in the settings headers included here.
void registerSettingsQml(QmlRegistry& registry) {
    // The strings are separate from the C++ class names: renaming a class leaves QML working,
    // while changing a string breaks the documents that use it.
    registry.type<SystemNavigationModel>("SystemNavigationModel");
    registry.type<AudioSettingImpl>("AudioSettingImpl");
    registry.type<RecordSettingImpl>("RecordSettingImpl");
    registry.type<MessageSettingImpl>("MessageSettingImpl");
    registry.type<ShareSettingImpl>("ShareSettingImpl");
    registry.type<NormalSettingImpl>("NormalSettingImpl");
    registry.type<SystemSettingImpl>("SystemSettingImpl");
    registry.type<VideoSettingImpl>("VideoSettingImpl");
    registry.type<DevInfoModel>("DevInfoModel");
    registry.type<R7ZoomImpl>("R7ZoomImpl");
    registry.type<VlVideoPreviewImpl>("VlVideoPreviewImpl");
    registry.type<MeetingSettingImpl>("MeetingSettingImpl");
    registry.type<PhoneCallCountryModel>("PhoneCallCountryModel");
    registry.type<PhoneCallCountryModelData>("PhoneCallCountryModelData");
    registry.type<PhoneCallImpl>("PhoneCallImpl");
    registry.type<PhoneCallPhoneNumModel>("PhoneCallPhoneNumModel");
    // One class under two names, so QML can reach it in either way.
    registry.singleton<VlSystemSettingMgr>("VlSystemSettingMgr");
    registry.property<VlSystemSettingMgr>("O_SystemSettingMgr");
}

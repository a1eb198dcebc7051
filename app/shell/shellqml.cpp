/*
 * Lists the base kit's types, managers and context properties in the registry. Nothing is created
 * here: the registry keeps callbacks and runs them later.
 */
#include "shell/shellqml.h"

#include "shell/clientconfig.h"
#include "shell/configmgr.h"
#include "shell/loginuser.h"
#include "shell/loginusermgr.h"
#include "shell/qmlcontrolsstyle.h"
#include "shell/qmlregistry.h"
#include "shell/systeminfoabout.h"
#include "shell/thirdcalendarconfig.h"
#include "shell/thirdcontactsconfig.h"
#include "shell/vllanguage.h"
#include "shell/vlscreen.h"

void registerShellQml(QmlRegistry& registry) {
    registry.type<ClientConfig>("ClientConfig");
    registry.type<ThirdContactsConfig>("ThirdContactsConfig");
    registry.type<ThirdCalendarConfig>("ThirdCalendarConfig");
    registry.type<LoginUser>("LoginUser");
    // The text is the key matched against the engine's creation and deletion orders. A name that
    // differs from those lists raises no error; the manager just moves behind the named ones.
    registry.singleton<qmlControlsStyle>("qmlControlsStyle");
    registry.singleton<VlLanguage>("VlLanguage");
    registry.singleton<VlScreen>("VlScreen");
    registry.singleton<SystemInfoAbout>("SystemInfoAbout");
    registry.singleton<ConfigMgr>("ConfigMgr");
    registry.singleton<LoginUserMgr>("LoginUserMgr");
    // Each property fetches its manager through getInstance, so it needs the matching singleton
    // entry above.
    registry.property<qmlControlsStyle>("O_Style");
    registry.property<VlLanguage>("O_VlLan");
    registry.property<SystemInfoAbout>("O_SysInfo");
    registry.property<VlScreen>("O_vlScreen");
    registry.property<ConfigMgr>("O_ConfigMgr");
    registry.property<LoginUserMgr>("O_LoginUserMgr");
}

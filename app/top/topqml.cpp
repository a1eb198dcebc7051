/*
 * Publishes the main window and About window classes to QML: two as creatable types, and the two
 * window managers both as singletons and as O_ properties.
 */
#include "top/topqml.h"

#include "shell/qmlregistry.h"
#include "top/vlaboutwinmgr.h"
#include "top/vlmainhomeimpl.h"
#include "top/vlmainwinimpl.h"
#include "top/vlmainwinmgr.h"

void registerTopQml(QmlRegistry& registry) {
    registry.type<VlMainWinImpl>("VlMainWinImpl");
    registry.type<VlMainHomeImpl>("VlMainHomeImpl");
    registry.singleton<VlMainWinMgr>("VlMainWinMgr");
    registry.singleton<VlAboutWinMgr>("VlAboutWinMgr");
    registry.property<VlMainWinMgr>("O_vlMainWinMgr");
    registry.property<VlAboutWinMgr>("O_vlAboutWinMgr");
}

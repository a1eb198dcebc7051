// What every QML test program gives its files: the shell's style, language,
// screen and system-info objects as the client's context properties, and the
// shared import folders, each file starting on the default style and the
// 24-hour clock.
#pragma once

#include <QQmlContext>
#include <QQmlEngine>
#include <QString>
#include <initializer_list>

#include "qml/qmlresources.h"
#include "shell/qmlcontrolsstyle.h"
#include "shell/systeminfoabout.h"
#include "shell/vllanguage.h"
#include "shell/vlscreen.h"

namespace qmltest {

inline void CreateShell() {
    qmlControlsStyle::createInstance();
    VlLanguage::createInstance();
    VlScreen::createInstance();
    SystemInfoAbout::createInstance();
}

// `folders`: the program's own import folders after Styles, Controls and Globle.
inline QQmlContext* ExposeShell(QQmlEngine* engine, std::initializer_list<const char*> folders = {}) {
    initQmlResources();
    for (const char* path : {"qrc:/VlQml/VlQml/Styles", "qrc:/VlQml/VlQml/Controls", "qrc:/VlQml/VlQml/Globle"})
        engine->addImportPath(QString::fromLatin1(path));
    for (const char* path : folders) engine->addImportPath(QString::fromLatin1(path));
    QQmlContext* root = engine->rootContext();
    root->setContextProperty("O_Style", qmlControlsStyle::getInstance());
    root->setContextProperty("O_VlLan", VlLanguage::getInstance());
    root->setContextProperty("O_SysInfo", SystemInfoAbout::getInstance());
    root->setContextProperty("O_vlScreen", VlScreen::getInstance());
    qmlControlsStyle::getInstance()->resetStyle();
    SystemInfoAbout::getInstance()->setTimeMode(true);
    return root;
}

inline void DestroyShell() {
    SystemInfoAbout::destroyInstance();
    VlScreen::destroyInstance();
    VlLanguage::destroyInstance();
    qmlControlsStyle::destroyInstance();
}

}  // namespace qmltest

// Switching the language manager to the English or Chinese tables shipped in
// the source tree (testpaths::LanguagesDir), so texts are checked against what
// users really read.
#pragma once

#include <QString>

#include "shell/cvllanguagemanager.h"
#include "velmora_test_paths.h"

// 1 English, 2 Simplified Chinese; listeners are told.
inline void SwitchToShippedLanguage(int type) {
    CVLLanguageManager* manager = CVLLanguageManager::getInstance();
    manager->addLanguageFile(QStringLiteral("en"),
                             QString::fromStdString(testpaths::LanguagesDir("/win_mac_en.strings")), true);
    manager->addLanguageFile(QStringLiteral("zht"),
                             QString::fromStdString(testpaths::LanguagesDir("/win_mac_zht.strings")), true);
    manager->switchLanguage(CVLLanguageManager::languageCode(type), type);
}

// What the application tests read of the shell's windows: the message box on
// screen, and a text as the shell's language manager gives it.
#pragma once

#include <QApplication>
#include <QString>
#include <QWidget>

#include "shell/cvllanguagemanager.h"
#include "widgets/meessageboxcell.h"

inline MeessageBoxCell* ShownBox() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<MeessageBoxCell*>(w);
        if (box && box->isVisible()) return box;
    }
    return nullptr;
}

inline QString Tr(const char* key, const char* text) {
    return CVLLanguageManager::getInstance()->text(QString::fromLatin1(key), QString::fromUtf8(text));
}

// A text of the current language by its key, or the fallback, as the
// windows show it.
#pragma once

#include <QString>

#include "shell/cvllanguagemanager.h"

namespace testsupport {

inline QString text(const char* key, const char* fallback) {
    return CVLLanguageManager::getInstance()->text(QString::fromLatin1(key), QString::fromUtf8(fallback));
}

}  // namespace testsupport

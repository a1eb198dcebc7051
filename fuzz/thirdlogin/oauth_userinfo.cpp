// The provider's user-information reply, in both shapes.
#include <QByteArray>
#include <cstddef>
#include <cstdint>

#include "login/vlthirdloginwidgetprivate.h"

// Reads the same bytes as type 0, then as type 1, and traps if an accepted reply has a blank
// email.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
    for (int type : {0, 1}) {
        // Made anew for each type, so an email from the first reading cannot satisfy the second's
        // check.
        ThirdLoginInfo info;
        QString error;
        if (VLThirdLoginWidgetPrivate::readUserInfo(bytes, type, &info, &error) && info.email.trimmed().isEmpty())
            __builtin_trap();
    }
    return 0;
}

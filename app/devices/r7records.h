// Records of the Bramble device service as the signal hub carries them. The
// device service issue fills them from its messages.
#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <cstdint>

namespace R7 {
namespace Base {
enum R7StateType : int { R7StateUnknown = 0, R7StateOnline = 1, R7StateOffline = 2, R7StateInMeeting = 3 };
}  // namespace Base

struct R7DeviceInfo {
    uint64_t id = 0;
    QString name;
    Base::R7StateType state = Base::R7StateUnknown;
};
using R7DeviceInfoList = QList<R7DeviceInfo>;
}  // namespace R7

Q_DECLARE_METATYPE(R7::Base::R7StateType)
Q_DECLARE_METATYPE(R7::R7DeviceInfo)
Q_DECLARE_METATYPE(R7::R7DeviceInfoList)

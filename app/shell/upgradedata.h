// UpgradeData: the record of the last successful version reply, carried by
// the upgrade relay and in queued signals. checksum is the installer's
// expected MD5 in hexadecimal; the version reply has no such field, so it is
// empty unless a test or a later source fills it.
#pragma once

#include <QMetaType>
#include <QString>

struct UpgradeData {
    QString code;
    QString versionNum;
    QString adress;
    QString upgrade;  // "0" advised, "1" mandatory
    QString explains;
    QString checksum;
};

Q_DECLARE_METATYPE(UpgradeData)

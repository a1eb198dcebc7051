// SystemNavigationInfo: one row of the settings window's page list (page
// document name, text key, default text), passed by value.
#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>

struct SystemNavigationInfo {
    Q_GADGET
    Q_PROPERTY(QString pageKey MEMBER pageKey)
    Q_PROPERTY(QString lanKey MEMBER lanKey)
    Q_PROPERTY(QString lanDefault MEMBER lanDefault)
public:
    QString pageKey;
    QString lanKey;
    QString lanDefault;
};

Q_DECLARE_METATYPE(SystemNavigationInfo)

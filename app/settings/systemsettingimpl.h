// SystemSettingImpl: the object of QML type SystemSettingImpl; no members until the settings issue
// fills it.
//
// Thread: the UI thread.
#pragma once

#include <QObject>

class SystemSettingImpl : public QObject {
    Q_OBJECT
public:
    explicit SystemSettingImpl(QObject* parent = nullptr);
    ~SystemSettingImpl() override;
};

// NormalSettingImpl: the object of QML type NormalSettingImpl; no members until the settings issue
// fills it.
//
// Thread: the UI thread.
#pragma once

#include <QObject>

class NormalSettingImpl : public QObject {
    Q_OBJECT
public:
    explicit NormalSettingImpl(QObject* parent = nullptr);
    ~NormalSettingImpl() override;
};

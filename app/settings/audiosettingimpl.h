// AudioSettingImpl: the object of QML type AudioSettingImpl; no members until the settings issue
// fills it.
//
// Thread: the UI thread.
#pragma once

#include <QObject>

class AudioSettingImpl : public QObject {
    Q_OBJECT
public:
    explicit AudioSettingImpl(QObject* parent = nullptr);
    ~AudioSettingImpl() override;
};

// VideoSettingImpl: the object of QML type VideoSettingImpl; no members until the settings issue
// fills it.
//
// Thread: the UI thread.
#pragma once

#include <QObject>

class VideoSettingImpl : public QObject {
    Q_OBJECT
public:
    explicit VideoSettingImpl(QObject* parent = nullptr);
    ~VideoSettingImpl() override;
};

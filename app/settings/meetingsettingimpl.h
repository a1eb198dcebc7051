// MeetingSettingImpl: the object of QML type MeetingSettingImpl; no members until the settings issue
// fills it.
//
// Thread: the UI thread.
#pragma once

#include <QObject>

class MeetingSettingImpl : public QObject {
    Q_OBJECT
public:
    explicit MeetingSettingImpl(QObject* parent = nullptr);
    ~MeetingSettingImpl() override;
};

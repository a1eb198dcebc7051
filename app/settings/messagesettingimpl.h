// MessageSettingImpl: the object of QML type MessageSettingImpl; no members until the settings issue
// fills it.
//
// Thread: the UI thread.
#pragma once

#include <QObject>

class MessageSettingImpl : public QObject {
    Q_OBJECT
public:
    explicit MessageSettingImpl(QObject* parent = nullptr);
    ~MessageSettingImpl() override;
};

// ShareSettingImpl: the object of QML type ShareSettingImpl; no members until the settings issue
// fills it.
//
// Thread: the UI thread.
#pragma once

#include <QObject>

class ShareSettingImpl : public QObject {
    Q_OBJECT
public:
    explicit ShareSettingImpl(QObject* parent = nullptr);
    ~ShareSettingImpl() override;
};

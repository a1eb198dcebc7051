// RecordSettingImpl: the object of QML type RecordSettingImpl; no members until the settings issue
// fills it.
//
// Thread: the UI thread.
#pragma once

#include <QObject>

class RecordSettingImpl : public QObject {
    Q_OBJECT
public:
    explicit RecordSettingImpl(QObject* parent = nullptr);
    ~RecordSettingImpl() override;
};

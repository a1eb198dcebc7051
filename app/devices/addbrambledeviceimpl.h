// AddBrambleDeviceImpl: the object of QML type AddBrambleDeviceImpl; no members until the device management issue
// fills it.
//
// Thread: the UI thread.
#pragma once

#include <QObject>

class AddBrambleDeviceImpl : public QObject {
    Q_OBJECT
public:
    explicit AddBrambleDeviceImpl(QObject* parent = nullptr);
    ~AddBrambleDeviceImpl() override;
};

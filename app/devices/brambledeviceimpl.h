// BrambleDeviceImpl: the object of QML type BrambleDeviceImpl; no members until the device management issue
// fills it.
//
// Thread: the UI thread.
#pragma once

#include <QObject>

class BrambleDeviceImpl : public QObject {
    Q_OBJECT
public:
    explicit BrambleDeviceImpl(QObject* parent = nullptr);
    ~BrambleDeviceImpl() override;
};

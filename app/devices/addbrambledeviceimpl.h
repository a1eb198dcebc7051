// AddBrambleDeviceImpl: the logic object of the add-device dialog's content
// (QML type of VlImpl 1.0). It asks the device service whether an id names a
// device, then for its record, and hands a confirmed device to the device
// manager. Failures come as toast texts; a success closes the dialog.
//
// Thread: the UI thread.
#pragma once

#include <QMetaObject>
#include <QObject>
#include <QSet>
#include <QString>

#include "devices/r7records.h"

class AddBrambleDeviceImpl : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool loading READ loading WRITE setLoading NOTIFY loadingChanged)
public:
    explicit AddBrambleDeviceImpl(QObject* parent = nullptr);
    ~AddBrambleDeviceImpl() override;

    bool loading() const { return m_loading; }
    void setLoading(bool loading);

signals:
    void loadingChanged(bool loading);
    // A text to show (none when empty) and whether the dialog closes.
    void sigToastMsg(bool needCloseWin, QString toastMsg);

public slots:
    void slotAddDeviceResult(qlonglong nBrambleId, bool bState, bool bValid);
    void slotDeviceInfo(bool bState, R7::R7DeviceInfo deviceInfo);

public:
    // Starts the add flow for an id given as decimal digits.
    Q_INVOKABLE void addDevice(const QString& strBrambleID);

private:
    bool m_loading = false;
    // Ids the device service refused or called not valid in this dialog's life.
    QSet<int> m_rejectedIds;
    // The id of the current attempt.
    int m_currentId = 0;
    QMetaObject::Connection m_connections[2];
};

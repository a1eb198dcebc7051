// MeetingStator: which Bramble device this client controls, whether the
// running meeting is held on it, the user's device records as last reported,
// and the controlled device's audio device list. Ids are kept as their low
// 32 bits; a 64-bit id is the current device when it equals the kept id
// widened with its sign.
//
// Thread: the UI thread.
#pragma once

#include <QMap>
#include <QObject>
#include <QVector>
#include <cstdint>

#include "devices/r7records.h"

class MeetingStator : public QObject {
    Q_OBJECT
public:
    static MeetingStator* getInstance();

    int32_t currentR7Id() const { return m_currentR7Id; }
    // The kept id widened with its sign, as the device service takes it.
    uint64_t currentR7Id64() const { return widen(m_currentR7Id); }
    bool hasR7Control() const { return m_hasR7Control; }
    bool isR7Meeting() const;
    R7::R7DeviceInfo currentR7DeviceInfo() const;
    void setCurrentR7DeviceInfo(const R7::R7DeviceInfo& info);
    R7::R7DeviceInfoList r7DeviceInfoList() const { return m_deviceList; }
    void setR7DeviceInfos(const QVector<R7::R7DeviceInfo>& devices);
    void setR7Control(uint64_t id);
    void setR7Meeting(uint64_t id);
    void clearR7();
    void reset();

    static uint64_t widen(int32_t id) { return static_cast<uint64_t>(static_cast<int64_t>(id)); }

signals:
    // The device's answer to a list request: the meeting window stops its
    // loading spinner.
    void sig_r7DeviceListReceived();
    void sig_flushR7DeviceInfo();

public slots:
    void slot_getR7DeviceInfoList(R7::R7DeviceInfoList deviceList);
    void slot_syncR7DeviceList(uint64_t id, R7::R7DeviceInfoList& deviceList);

private:
    MeetingStator();
    void clear();
    void takeDeviceList(const R7::R7DeviceInfoList& deviceList);

    QMap<int32_t, R7::R7DeviceInfo> m_devices;
    R7::R7DeviceInfo m_defaultDevice;
    R7::R7DeviceInfoList m_deviceList;
    int32_t m_currentR7Id = 0;
    bool m_hasR7Control = false;
    bool m_isR7Meeting = false;
};

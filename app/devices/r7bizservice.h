// R7::R7BizService: client of the Bramble device service. Requests go to the
// connection's channel (IR7BizChannel); answers are this object's signals.
//
// Thread: the UI thread (the service has no thread of its own).
#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVector>
#include <cstdint>

#include "devices/r7records.h"

namespace R7 {

class IR7BizChannel;

class R7BizService : public QObject {
    Q_OBJECT
public:
    static R7BizService* getInstance();
    void init() { ++m_inits; }
    int initCount() const { return m_inits; }
    // Without a channel the service is down and meetings run on this
    // computer; a caller without a channel (tests) may say otherwise.
    void setConnected(bool connected) { m_connected = connected; }

    // Not owned; null detaches.
    void setChannel(IR7BizChannel* channel) { m_pChannel = channel; }

    bool isConnected() const;
    bool getLocalFreeR7Device(bool isStartMeeting);
    // False for the all-ones id (no device) or when nothing went out.
    bool getR7Control(uint64_t r7id, bool exitAfterControl, const QString& checkCode, uint64_t userId);
    bool r7exitMeeting(uint64_t r7id, uint32_t roomNo);
    bool r7joinMeeting(uint64_t r7id, uint64_t userId, uint32_t roomNo);
    bool r7SyncTimeZone(const QString& timeZone, uint64_t r7id);

signals:
    void signal_getR7Control(uint64_t r7id, bool sucess, R7::User::GetR7ControlRsp rsp);
    void signal_localFreeR7Device(QVector<R7::R7DeviceInfo> devices, bool isStartMeeting);
    void signal_localR7Device(QVariant var);
    void signal_deviceNameSeted(uint64_t r7id, QString name, bool succuess);
    void signal_getR7DeviceInfoList(R7::R7DeviceInfoList deviceList);
    void signal_r7SwitchVideoLayout(bool success);
    void signal_r7SyncTimeZoon(bool success);
    void signal_setR7Resolution(bool success);
    void signal_setR7ZoomCamera(bool success);
    void signal_setR7audioDevice(bool sucess, R7::R7DeviceInfoList deviceList);
    void signal_setVolumn(bool sucess, int vol);
    void signal_r7exitMeeting(bool success);
    void signal_r7joinMeeting(bool succuess, uint64_t r7id);

private:
    R7BizService() = default;
    IR7BizChannel* m_pChannel = nullptr;
    int m_inits = 0;
    bool m_connected = false;
};

}  // namespace R7

Q_DECLARE_METATYPE(QVector<R7::R7DeviceInfo>)

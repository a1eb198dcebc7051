// R7::R7BizService: the one object through which the program uses Bramble
// room devices. Each operation names its device, hands one request to the
// device service connection and returns at once whether it went out; the
// answer comes back later as one of the signals below, for most operations
// only when it concerns the device this client controls (or none).
//
// Thread: the UI thread (the service has no thread of its own).
#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVector>
#include <cstdint>
#include <functional>
#include <memory>

#include "devices/r7microservice.h"
#include "devices/r7records.h"

namespace R7 {

class R7BizServicePrivate;

class R7BizService : public QObject {
    Q_OBJECT
public:
    static R7BizService* getInstance();
    ~R7BizService() override;

    // Reads the configured address (host:port), connects and logs in.
    void init();
    // Starts the connection to `host`:`port` and logs in (init's second half;
    // also how tests point the service at a local device server).
    bool start(const QString& host, int port);
    // Whether the connection to the device service is up (as the connection
    // last reported it through setR7ConnectedState).
    bool isConnected() const;
    // The connection (tests move its timers and read its state).
    R7MicroService* microservice();

    // Control and meeting.
    bool getR7Control(uint64_t r7id, bool leaveAfterwards, const QString& checkCode, uint64_t userId);
    bool dropR7Control(uint64_t r7id);
    bool r7joinMeeting(uint64_t r7id, uint64_t userId, uint32_t meetingId);
    bool r7exitMeeting(uint64_t r7id, uint32_t meetingId);

    // Device settings, chat and tests.
    bool setR7DeviceName(uint64_t r7id, const QString& name);
    bool openR7Camera(uint64_t r7id, bool open);
    bool openR7Microphone(uint64_t r7id, bool open);
    bool r7SyncMessage(uint64_t r7id, qint64 time, const QString& content, const QString& fromName,
                       const QString& toName);
    bool r7SyncWindow(uint64_t r7id, qint64 time);
    bool r7SwitchVideoNormalLayout(uint64_t r7id);
    bool r7SwitchVideoTileLayout(uint64_t r7id);
    bool r7SyncTimeZone(const QString& timeZone, uint64_t r7id);
    bool setR7ResolutionReq(uint64_t r7id, const QString& resolution);
    bool setR7ZoomCamera(uint64_t r7id, int scaling, int x, int y, int width, int height);
    bool testR7deviceAudio(uint64_t r7id, R7::R7MediaType type);
    bool setR7audioDevice(uint64_t r7id, int curMic, int curSpeaker);
    // Asks the controlled device; false when no device is controlled.
    bool getR7DeviceInfoList();
    bool setVolumn(uint64_t r7id, int volume);
    bool setShowAllVideoInfo(uint64_t r7id, bool show);

    // The user's local devices.
    QVector<int> localR7DeviceIds() const;
    bool deleteLocalR7Device(uint64_t r7id);
    bool getLocalR7Device();
    bool getLocalFreeR7Device(bool isStartMeeting);
    // Asks the device's state (signal_deviceAdded); its information follows
    // once signal_deviceAddedCheck is emitted, or 30 s after the state answer.
    bool addR7Device(uint64_t r7id);

signals:
    void signal_deviceAddedCheck();
    void signal_deviceAdded(qlonglong r7id, bool state, bool isValid);
    void signal_deviceInfo(bool state, R7::R7DeviceInfo deviceInfo);
    void signal_deviceNameSeted(uint64_t r7id, QString name, bool succuess);
    void signal_localR7Device(QVariant var);
    void signal_localFreeR7Device(QVector<R7::R7DeviceInfo> devices, bool isStartMeeting = false);
    void signal_getR7Control(uint64_t r7id, bool sucess, R7::User::GetR7ControlRsp rsp);
    void signal_r7joinMeeting(bool succuess, uint64_t r7id);
    void signal_r7exitMeeting(bool success);
    void signal_openR7Camera(uint64_t r7id, bool success);
    void signal_openR7Microphone(bool success);
    void signal_r7SyncMessage(bool success);
    void signal_r7SyncWindow(bool success);
    void signal_r7SwitchVideoLayout(bool success);
    void signal_r7SyncTimeZoon(bool success);
    void signal_setR7Resolution(bool success);
    void signal_setR7ZoomCamera(bool success);
    void signal_testR7deviceAudio(bool sucess, R7::R7MediaType deviceType);
    void signal_setR7audioDevice(bool sucess, R7::R7DeviceInfoList deviceList);
    void signal_getR7DeviceInfoList(R7::R7DeviceInfoList deviceList);
    void signal_setVolumn(bool sucess, int vol);
    void signal_setShowAllVideoInfo(bool bResult, bool bShow);
    void signal_server_lostR7Control(uint64_t r7id);
    void signal_server_inviteR7Control(uint64_t r7id);

private:
    R7BizService();
    // The connection's report of its socket state; only it writes the flag.
    void setR7ConnectedState(bool state);
    friend class R7BizServicePrivate;
    std::unique_ptr<R7BizServicePrivate> d;
};

}  // namespace R7

Q_DECLARE_METATYPE(QVector<R7::R7DeviceInfo>)
Q_DECLARE_METATYPE(R7::R7MediaType)

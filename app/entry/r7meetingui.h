// R7MeetingUI: the PC's page while the meeting is held on a Bramble device:
// the device's picture, name and address, and the way back to the PC. It
// follows the device service's answers to the settings sent to the device.
//
// Thread: the UI thread.
#pragma once

#include <QVariant>
#include <QWidget>
#include <cstdint>

#include "devices/r7records.h"
#include "shell/ilanguagechangelistener.h"
#include "shell/vlsignalerguard.h"

class QLabel;
class QPushButton;
class VLLabel;

class R7MeetingUI : public QWidget, public ILanguageChangeListener {
    Q_OBJECT
public:
    explicit R7MeetingUI(QWidget* parent = nullptr);
    ~R7MeetingUI() override;

    void setDeviceId(uint64_t id) { m_deviceId = id; }
    uint64_t deviceId() const { return m_deviceId; }
    void setDeviceName(const QString& name);
    void setDeviceIp(const QString& ip);
    void setVideoLayout(int layout);
    // 1 presenter view, 2 tiled view; other values are ignored.
    void setLayoutIndicator(int layout) { setVideoLayout(layout); }
    int signalerConnections() const { return int(m_guard.count()); }

    void onLanguageChanged() override;

public slots:
    void slot_localR7Device(QVariant var);
    void slot_deviceNameSeted(uint64_t r7id, QString name, bool success);
    void onReturnPCBtnClicked();
    void onR7SwitchVideoLayout(bool success);
    void slot_r7DeviceNameChanged(QString name);
    void slot_r7SyncTimeZone(bool success);
    void slot_setR7Resolution(bool success);
    void slot_setR7ZoomCamera(bool success);
    void slot_setR7audioDevice(bool success, R7::R7DeviceInfoList deviceList);
    void slot_setVolumn(bool sucess, int vol);
    void slot_r7StateChanged(uint64_t id, R7::Base::R7StateType type);

private:
    void showSettingFailed();

    VLSignalerGuard m_guard;
    uint64_t m_deviceId = UINT64_MAX;
    VLLabel* m_pR7Logo = nullptr;
    QLabel* m_pR7DeviceNamelabel = nullptr;
    QLabel* m_pR7IPLabel = nullptr;
    QPushButton* m_pReturnPCBtn = nullptr;
};

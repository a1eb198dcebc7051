// VLSignaler: the process-wide signal hub. Windows, controllers and services
// that do not know each other emit and connect here; the hub has no logic.
//
// Thread: lives on the UI thread; signals emitted elsewhere reach receivers
// queued (their argument types are registered at start-up).
#pragma once

#include <QObject>
#include <QString>
#include <cstdint>

#include "platform/wintypes.h"
#include "shell/meetingrecords.h"
#include "shell/statuschange.h"

// The device service's types travel by reference or as the generated
// enumeration (its underlying type fixed), so the hub needs neither the
// devices' records nor the protocol headers.
namespace R7 {
struct R7DeviceInfoList;
namespace Base {
enum R7StateType : int;
}  // namespace Base
}  // namespace R7

class VLSignaler : public QObject {
    Q_OBJECT
public:
    static VLSignaler* getInstance();

signals:
    void sig_system_userQuitApp();
    void sig_setting_messageChanged();
    void sig_loginResponse(bool success, QString message, bool third);
    void sig_logoutResponse(bool success, bool autoLogin);
    void sig_r7DeviceShowed(bool bShow);
    void sig_systemSettingShowed(bool bShow);
    void sig_r7DeviceNameChanged(QString name);
    void sig_r7StateChanged(uint64_t r7Id, R7::Base::R7StateType type);
    void sig_syncR7DeviceList(uint64_t r7id, R7::R7DeviceInfoList& rsp);
    void sig_microphoneSoundDigital(uint64_t r7id, uint32_t digital);
    void sig_r7DeviceDeleted(uint64_t a3Id);
    void sig_r7_servicelost();
    void sig_freeR7Count_change(int count);
    void sig_r7StartMeetingUIClosed();
    void sig_systemTrayMenuShow(bool);
    void sig_r7lostConnect();
    void sig_meeting_begin();
    void sig_meeting_end();
    void sig_meeting_roomIsLocked();
    void sig_meeting_loginInRoom();
    void sig_meeting_frontUserLogining();
    void sig_meeting_cancelStart();
    void sig_meeting_startRequest(MeetingRequest request);
    void sig_meeting_startResponse(MeetingResponse response);
    void sig_meeting_reconnectRequest();
    void sig_meeting_reconnectResponse(MeetingResponse response);
    void sig_meeting_joinRequest(MeetingRequest request);
    void sig_meeting_joinResponse(MeetingResponse response);
    void sig_meeting_scheduleRequest(ScheduleRequest request);
    void sig_meeting_scheduleResponse(bool success, bool reEdit, QString message, uint roomId, bool bRepeat);
    void sig_meeting_listRefreshRequest();
    void sig_meeting_listRefreshResponse(MeetingResponse response);
    void sig_meeting_deleteRequest(MeetingRequest request);
    void sig_meeting_deleteResponse(MeetingResponse response);
    void sig_meeting_closeRequest();
    void sig_shareContrl_state_change(DWORD dwDstUserID, BYTE bState);
    void sig_hostReleaseControl(DWORD dwSrcUserID, DWORD dwDstUserID, BYTE bState);
    void sig_flustRecordTip();
    void sig_ui_statusChange(StatusChange data);
    void sig_extralscreen_countChange(int count);
    void sig_meeting_stopResponse(MeetingStopResponse resp);
    void sig_userAboutQuickWinClose();
    void sig_contactsDelete(qulonglong contactsId);

private:
    VLSignaler() = default;
};

// MeetingProcess: the controller between the signal hub and the meeting. It
// lets the user choose where a meeting runs, shows the loading screen, drives
// MeetingImpl, builds the meeting (and the core's in-meeting action) on
// success or returns to the home or welcome window, and handles reconnects,
// closes and failed schedules.
//
// Thread: the UI thread.
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

#include "entry/meetingimpl.h"
#include "shell/meetingrecords.h"

class CConfEventSink;
class CConfMainAction;
class CMeetingManager;
class MeetingController;
class CThreadPool;
class IConfDataContainer;
class RoomPasswordDialog;
class VLSignalerGuard;

class MeetingProcess : public QObject {
    Q_OBJECT
public:
    static constexpr int kStopReportDelayMs = 1000;

    explicit MeetingProcess(QObject* parent = nullptr);
    ~MeetingProcess() override;
    // The core objects; the application hands them over once they exist.
    void init(IConfDataContainer* container, CConfEventSink* sink, CThreadPool* pool);
    void initMeetingImpl();
    CMeetingManager* getMeetingManager() const { return m_pMeetingManager; }
    // The same controller as the rest of the program holds it.
    MeetingController* controller() const;
    MeetingImpl* meetingImpl() { return &m_meetingImpl; }
    void setUiStatus(int status) { m_uiStatus = status; }
    int uiStatus() const { return m_uiStatus; }
    bool isInitialised() const { return m_pContainer != nullptr; }
    CConfMainAction* confMainAction() const { return m_pConfMainAction; }

    // The device choice, run while the device service is connected; true goes
    // on. The device dialog installs it; without one the meeting runs here.
    void setDeviceChooser(std::function<bool()> chooser) { m_deviceChooser = std::move(chooser); }
    // Runs `call(ms)` for the delayed stop report; tests run it at once.
    void setDelayRunner(std::function<void(int, std::function<void()>)> runner) { m_delayRunner = std::move(runner); }
    bool isEntryBusy() const { return m_entryBusy; }

public slots:
    void slot_r7exitMeeting(bool success);
    void slot_meetingEnd();
    void slot_meetingJoinRequest(MeetingRequest request);
    void slot_meetingJoinResponse(MeetingResponse response);
    void slot_meetingCacelStart();
    void slot_meetingStartRequest(MeetingRequest request);
    void slot_meetingStartResponse(MeetingResponse response);
    void slot_meetingReconnectRequest();
    void slot_meetingReconnectResponse(MeetingResponse response);
    void slot_meetingScheduleResponse(bool success, bool reEdit, QString message, uint roomId, bool bRepeat);
    void slot_meetingListRefreshRequest();
    void slot_meetingCloseRequest();

private:
    bool beginMeetingEntry(int loadingMode);
    bool chooseR7();
    bool deviceChoiceClosedByOther() const;
    void showMeetingLoading(int loadingMode);
    void meetingResponse(const MeetingResponse& response);
    void applyResponseStatus(const MeetingResponse& response);
    void createMeetingUI();
    void finishMeetingLoading();
    void leaveMeeting();
    void showRoomPasswordPrompt(int attempt);
    void closeRoomPasswordPrompt();
    void runLater(int ms, std::function<void()> call);

    IConfDataContainer* m_pContainer = nullptr;
    CConfEventSink* m_pSink = nullptr;
    CThreadPool* m_pPool = nullptr;
    MeetingImpl m_meetingImpl;
    CMeetingManager* m_pMeetingManager = nullptr;
    CConfMainAction* m_pConfMainAction = nullptr;
    int m_uiStatus = 8;
    int m_savedShareMode = 0;
    // Set from the device choice until the driver has the request: a second
    // start or join that the nested choice loop lets through is refused.
    bool m_entryBusy = false;
    std::function<bool()> m_deviceChooser;
    std::function<void(int, std::function<void()>)> m_delayRunner;
    VLSignalerGuard* m_pGuard = nullptr;
    QPointer<RoomPasswordDialog> m_pPasswordDialog;
};

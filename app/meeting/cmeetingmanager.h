// CMeetingManager: the in-meeting controller. The meeting-window issue gives
// it its windows and the core's in-meeting notifications; until then it keeps
// the entry flow's state (entry mode, loading screen, share mode, the running
// in-meeting action) so that the controller around it works.
//
// Thread: the UI thread.
#pragma once

#include <QObject>

class IConfMainAction;
class IConfMainNotify;
class QWidget;

class CMeetingManager : public QObject {
    Q_OBJECT
public:
    explicit CMeetingManager(QObject* parent = nullptr);
    QWidget* getMeetingUi() const { return m_pMeetingUi; }
    QWidget* getR7StartMeetingUi() const { return m_pR7StartMeetingUi; }
    void setQuitAfterClose(bool quit) { m_quitAfterClose = quit; }
    bool quitAfterClose() const { return m_quitAfterClose; }
    bool isQuitAfterClose() const { return m_quitAfterClose; }
    void setSystemTray(QObject* tray) { m_pSystemTray = tray; }
    void setR7StartMeetingUi(QWidget* ui) { m_pR7StartMeetingUi = ui; }
    void setMeetingUi(QWidget* ui) { m_pMeetingUi = ui; }
    // How the current meeting was entered: 0 none, 1 started here, 2 joined.
    int entryMode() const { return m_entryMode; }
    void setEntryMode(int mode) { m_entryMode = mode; }
    // The PC leaves the Bramble device mode: forgets the controlled device
    // and says so; nothing is sent to the device.
    void R7Exit();
    void createMeetingUi() { m_meetingUiCreated = true; }
    void releaseMeetingUi() { m_meetingUiCreated = false; }
    bool isMeetingUiCreated() const { return m_meetingUiCreated; }
    void initMeeting() { m_meetingInited = true; }
    void releaseMeeting() { m_meetingInited = false; }
    bool isMeetingInited() const { return m_meetingInited; }
    void setCloseRequested(bool requested) { m_closeRequested = requested; }
    bool isCloseRequested() const { return m_closeRequested; }
    void setCreatingMeetingUi(bool creating) { m_creatingMeetingUi = creating; }
    bool isCreatingMeetingUi() const { return m_creatingMeetingUi; }
    // 0 none, 1 whiteboard, 2 screen.
    int getShareMode() const { return m_shareMode; }
    void switchToShareMode(bool on, bool whiteboard) { m_shareMode = on ? (whiteboard ? 1 : 2) : 0; }
    void setConfMainAction(IConfMainAction* action) { m_pConfMainAction = action; }
    IConfMainAction* getConfMainAction() const { return m_pConfMainAction; }
    // The receiver of the core's in-meeting notifications.
    IConfMainNotify* mainNotify() const { return m_pMainNotify; }
    void setMainNotify(IConfMainNotify* notify) { m_pMainNotify = notify; }
    // The meeting window's loading screen: 0 starting, 1 joining, 2
    // reconnecting, 4 on a Bramble device; -1 when not shown.
    void setLoadingMode(int mode) { m_loadingMode = mode; }
    int loadingMode() const { return m_loadingMode; }

signals:
    void sgl_r7Exit();

private:
    QWidget* m_pMeetingUi = nullptr;
    QWidget* m_pR7StartMeetingUi = nullptr;
    QObject* m_pSystemTray = nullptr;
    IConfMainAction* m_pConfMainAction = nullptr;
    IConfMainNotify* m_pMainNotify = nullptr;
    bool m_quitAfterClose = false;
    int m_entryMode = 0;
    bool m_meetingUiCreated = false;
    bool m_meetingInited = false;
    bool m_closeRequested = false;
    bool m_creatingMeetingUi = false;
    int m_shareMode = 0;
    int m_loadingMode = -1;
};

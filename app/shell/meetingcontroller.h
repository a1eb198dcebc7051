// MeetingController: the in-meeting controller as the meeting side's widgets,
// the settings pages and the top see it: the signals that carry the meeting's
// changes and what those callers ask of it. The controller (CMeetingManager)
// is the one implementation; everything outside its folder holds it as this.
//
// Thread: the UI thread.
#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QString>
#include <QVector>
#include <vector>

#include "conference/confrecords.h"
#include "platform/wintypes.h"
#include "shell/imeetinguihost.h"

class CMultiVideoUI;
class FloatingWindow;
class IConfMainAction;
class MeetingFunction;
class IMeetingWindow;
class QWidget;

// What an extended display shows.
enum EN_EXTRAL_SCREEN_DISPLAY_TYPE {
    EXTRAL_SCREEN_DISPLAY_VIDEO = 0,  // chosen participants' video
    EXTRAL_SCREEN_DISPLAY_SHARE = 1,  // the shared content
};

class MeetingController : public QObject, public IMeetingUiHost {
    Q_OBJECT
public:
    using QObject::QObject;
    // The room's window state (the host's question) shares its name with the
    // signal that carries it.
    using IMeetingUiHost::wndState;

    // The meeting window; null outside a meeting.
    virtual IMeetingWindow* meetingWindow() const = 0;
    // The window that chooses where a meeting starts (this PC or a Bramble
    // device), set by the top.
    virtual QWidget* getR7StartMeetingUi() const = 0;
    virtual void setR7StartMeetingUi(QWidget* ui) = 0;
    // A click on the tray icon: the meeting window, while there is one,
    // comes to the front.
    virtual void showFromTray() = 0;
    // How the current meeting was entered: 0 none, 1 started here, 2 joined.
    virtual int entryMode() const = 0;
    virtual void setCloseRequested(bool requested) = 0;
    virtual void toggleCloseRequested() = 0;
    // The program ends once the meeting window has closed.
    virtual void setQuitAfterClose(bool quit) = 0;
    virtual bool isQuitAfterClose() const = 0;
    virtual IConfMainAction* getConfMainAction() const = 0;
    // The main video area and the extra screens' areas.
    virtual CMultiVideoUI* getMainVideoUi() const = 0;
    virtual const std::vector<CMultiVideoUI*>& getExtraScreenVideoUis() const = 0;
    // The floating share toolbar; null outside a meeting.
    virtual FloatingWindow* getFloatingWindow() const = 0;
    // Whether the toolbar's screen host runs, and the screen its share frame
    // stands on (-1 on none or without a toolbar).
    virtual bool isScreenHostRunning() const = 0;
    virtual int shareFrameScreen() const = 0;
    // The checks before recording or sharing a screen.
    virtual MeetingFunction* getMeetingFunction() const = 0;
    // Enters or leaves share mode (the whiteboard with bWBstate, else the
    // screen).
    virtual void switchToShareMode(bool bSwitch, bool bWBstate) = 0;
    // The PC leaves the Bramble device mode.
    virtual void R7Exit() = 0;
    // The extended displays: who is shown on a screen and what it shows.
    virtual void onScreenCountChanged(int count) = 0;
    virtual bool onExtraScreenDisplayChange(int screenId, bool bVisible, EN_EXTRAL_SCREEN_DISPLAY_TYPE type,
                                            QVector<long> userIds) = 0;
    virtual QVector<long> getUserByScreenID(int id) = 0;
    virtual EN_EXTRAL_SCREEN_DISPLAY_TYPE getDisplayTypeBy(int screenId) = 0;

signals:
    void userEnter(RoomUserInfo& userInfo);
    void userOnline(RoomUserInfo& userInfo);
    void userLeave(RoomUserInfo userInfo);
    void userAudioState(DWORD dwStateUserID, BYTE bAudioState);
    void userDataState(DWORD dwStateUserID, BYTE bDataState);
    void userVideoState(DWORD dwStateUserID, BYTE bState, BYTE bID);
    void chatMsg(int srcUserID, int dstUserID, QColor color, QString text, long nSrcLiveUserID,
                 QString strSrcLiveUserName, long nDstLiveUserID, QString strDstLiveUserName, QFont font);
    void liveUser(DWORD dwVirtualUserID, DWORD dwUserID, QString strDisplayName);
    void knockUserNotify(DWORD dwUserID, const char16_t* szDisplayName, BOOL bInLine);
    void userKicked(DWORD dwKickUserID);
    void userVNCState(DWORD dwStateUserID, BYTE bVNCState);
    void VNCControlState(DWORD dwSrcUserID, DWORD dwDstUserID, BYTE bState);
    void wndState(RoomWndState& state, VideoItemPosList lsVideoPos, BOOL bValidFullMode);
    void hostNotifySignal(DWORD dwStateUserID);
    void userWBMarkState(DWORD dwStateUserID, BYTE bWBMarkState);
    void sgl_r7Exit();
    // The room's own lock byte and allow-all-marking value, for the attendee
    // panel's lock and marking buttons.
    void setRoomLock(BYTE lock);
    void allowAllWBMarkState(int allow);
};

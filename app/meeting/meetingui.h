// MeetingUI: the one in-meeting main window. This is the least the meeting
// controller drives: every operation it calls, doing nothing yet; the window
// itself (form, modes, loading screen, buttons) replaces it.
//
// Thread: the UI thread.
#pragma once

#include <QWidget>

#include "conference/confrecords.h"
#include "platform/wintypes.h"

class VLPushButton;

class MeetingUI : public QWidget {
    Q_OBJECT
public:
    explicit MeetingUI(QWidget* parent = nullptr);
    ~MeetingUI() override;
    // The one meeting window; null when none exists.
    static MeetingUI* share();

    void clearVideoBackground() {}
    void showDeviceLoading() {}
    void closeQuickWindows() {}
    void removeLayout() {}
    void bringToFront() {}
    RoomWndState lastWndState() const { return RoomWndState(); }
    void startVncHost() {}
    void restorePresenterViewForShare() {}
    void qssShow() {}
    void showWidgets() {}
    bool isFullScreen() const { return false; }
    int localAudioBtnState() const { return 0; }
    void setAudioBtnState(int) {}
    VLPushButton* getAudioBtn() const { return nullptr; }
    VLPushButton* getAudioArrowBtn() const { return nullptr; }
    void placeShareView() {}
    void placeWhiteboardPage() {}
    void setMeetingTitle(const QString&) {}
    int shareScreenIndex() const { return 0xFFFF; }
    void setShareScreenIndex(int) {}
    void setPreferredShareScreen(int) {}

signals:
    void sgl_resetMarkTool2Pencil();

public slots:
    void activiceShow() {}
    void onFullScreenBtnClicked() {}
    void loadMeetingId() {}
    void initLocalDevice() {}
    void OnUserDataState(DWORD, BYTE) {}
    void OnUserAudioState(DWORD, BYTE) {}
    void OnUserVideoState(DWORD, BYTE, BYTE) {}
    void OnUserKicked(DWORD) {}
    void OnUserVNCState(DWORD, BYTE) {}
    void OnVNCControlState(DWORD, DWORD, BYTE) {}
    void OnWndState(RoomWndState&, std::list<RECORD_VIDEOITEMPOS>, BOOL) {}
    void OnUserWBMarkState(DWORD, BYTE) {}
    void switchUserToolBar() {}
    void flustRecordTip() {}
};

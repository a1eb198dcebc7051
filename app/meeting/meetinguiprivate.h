// MeetingUIPrivate: the meeting window's state and the widgets its
// constructor adds, with the window-mode and loading-screen operations.
// The window reaches every field directly; nothing else does.
//
// Thread: the UI thread.
#pragma once

#include <QMenu>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <array>

#include "conference/confrecords.h"
#include "medley/mediainterfaces.h"
#include "platform/wintypes.h"
#include "shell/vlsignalerguard.h"
#include "tools/moremenu.h"

class CameraChooseUI;
class CMultiVideoUI;
class CSketchpadUI;
class MarkToolBar;
class MeetingToolbar;
class MeetingUI;
class MicrophoneChooseUI;
class PresentRequestUI;
class MeetingDocsUI;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class R7MeetingUI;
class ShareControlToolUi;
class VLDelayTimer;
class VLLabel;
class VLLoadingWidget;
class VLPushButton;

// The QPointer fields turn null by themselves when their widget is destroyed elsewhere, so test
// them before use. The raw pointers give no such sign.
class MeetingUIPrivate {
public:
    explicit MeetingUIPrivate(MeetingUI* q);
    ~MeetingUIPrivate();
    // The destructor deletes the two choosers made here, so a copy would free them a second time.
    MeetingUIPrivate(const MeetingUIPrivate&) = delete;
    MeetingUIPrivate& operator=(const MeetingUIPrivate&) = delete;

    // Window modes: 0 normal, 1 maximised, 2 minimised, 3 full screen.
    void showNormalMode();
    void showMaximizedMode();
    void showMinimizedMode();
    void showFullScreenMode();
    bool isFullScreen() const { return m_windowMode == 3; }
    // Call this before setWindowMode. Going from maximised to full screen saves 1 and then sets 3;
    // the other way round both fields would hold 3.
    void saveWindowMode() { m_lastWindowMode = m_windowMode; }
    void setWindowMode(int mode) { m_windowMode = mode; }

    void buildRecordSavedTip();
    void updateTileBtnVisible();
    void cancelStart();
    void cancelJoin();
    void cancelClose();
    // left, top, right, bottom of the remote-screen canvas.
    std::array<int, 4> shareCanvasRect() const;

    MeetingUI* q_ptr;
    // The area showMaximizedMode fills. Until it is set it is empty, and maximising would give a
    // window of size 0.
    QRect m_availableGeometry;
    int m_lastWindowMode = 0;
    int m_windowMode = 0;
    int m_titleWidthNormal = 300;
    int m_titleWidthMaximized = 450;
    int m_titleLabelExtraWidth = 300;
    VLLabel* m_recordeTipLabel = nullptr;
    // The label and its timer stay null until buildRecordSavedTip has run, and flustRecordTip uses
    // both without a test.
    VLLabel* m_recordSavedTip = nullptr;
    VLDelayTimer* m_recordSavedTipTimer = nullptr;
    VLLoadingWidget* m_loadingWidget = nullptr;
    QPointer<QTimer> m_entryTimer;
    VLSignalerGuard m_signalerGuard;
    int m_loadingMode = 5;
    int m_cameraState = 0;
    bool m_audioTestShown = false;
    QPointer<CameraChooseUI> m_cameraChooseUi;
    QPointer<MicrophoneChooseUI> m_microphoneChooseUi;
    PresentRequestUI* m_presentRequestUi = nullptr;
    MeetingDocsUI* m_docsUi = nullptr;  // owned; made with the child widgets
    QPointer<MeetingToolbar> m_meetingToolbar;
    // 0 is no screen share, 1 is this client sharing its own screen and 2 is viewing another
    // participant's.
    int m_vncState = 0;
    // Counts as sharing together with m_vncState 2, for the tile button and for the recording
    // mark's look.
    bool m_dataShared = false;
    // True while this client may work the screen it views, so it goes with m_vncState 2.
    bool m_controlling = false;
    // The participant whose screen is viewed, or 0.
    DWORD m_vncUserId = 0;
    // The opposite direction to m_controlling: the viewer allowed to work this client's screen, or
    // 0. Call tellHostController after changing it.
    DWORD m_controllerUserId = 0;
    QWidget* m_shareView = nullptr;
    QVBoxLayout* m_shareViewLayout = nullptr;
    // Has to exist before room events arrive, since forgetScreenShare uses it without a test.
    ShareControlToolUi* m_shareControlBar = nullptr;
    QWidget* m_shareCanvas = nullptr;
    // Kept between calls: startVncView fills it in, and startControl and releaseControl change
    // single fields and send it again.
    VNCViewConfig m_vncViewParam;
    QPointer<CMultiVideoUI> m_multiVideoUi;
    QVBoxLayout* m_videoPageLayout = nullptr;
    // Held by value, so it must be destroyed before any Qt parent it is given. A parent deletes
    // its children, and this one is not on the heap.
    QWidget m_videoPage;
    QWidget* m_whiteboardPage = nullptr;
    QVBoxLayout* m_whiteboardPageLayout = nullptr;
    QPointer<QWidget> m_sketchpadUi;
    QPushButton* m_clientSaveWBBtn = nullptr;
    QLabel* m_wbSavedTip = nullptr;
    QTimer* m_wbSavedTipTimer = nullptr;
    QPointer<MarkToolBar> m_markToolBar;
    QString m_savedWbFilePath;
    MoreMenu m_moreMenu;
    QTimer m_mouseSleepTimer;
    VLPushButton* m_fullScreenBtn = nullptr;
    VLPushButton* m_tiledBtn = nullptr;
    QWidget* m_toolBtnBar = nullptr;
    QHBoxLayout* m_toolBtnBarLayout = nullptr;
    QWidget* m_r7Page = nullptr;
    QVBoxLayout* m_r7PageLayout = nullptr;
    R7MeetingUI* m_r7MeetingUi = nullptr;
    // 0xFFFF stands for no screen.
    int m_shareScreenId = 0xFFFF;
    int m_preferredShareScreenId = 0;
    QString m_meetingTitle = QStringLiteral("New Meeting");
    RoomWndState m_wndState;
    // The choosers made here until the controller hands in its own; they
    // are released then.
    CameraChooseUI* m_ownCameraChooseUi = nullptr;
    MicrophoneChooseUI* m_ownMicrophoneChooseUi = nullptr;
};
